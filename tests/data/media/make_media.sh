#!/usr/bin/env bash
# Makes the small media files the media tests play. Run from anywhere; the
# files land beside this script. Needs ffmpeg and sox.
#
# Pictures: four solid quadrants, top-left red, top-right green, bottom-left
# blue, bottom-right white, so tests can tell position, orientation and the
# red/blue order of a decoded picture. Sounds: steady tones (WAV, FLAC) and a
# sweep (OGG).
set -euo pipefail
cd "$(dirname "$0")"

quadrants() {  # width height seconds output [sound]
  local hw=$(($1 / 2)) hh=$(($2 / 2)) s=$3 out=$4
  local audio_in=() audio_out=(-an)
  if [ "${5:-}" = sound ]; then
    audio_in=(-f lavfi -i "sine=frequency=440:sample_rate=8000:duration=${s}")
    audio_out=(-c:a aac -b:a 8k -ac 1)
  fi
  ffmpeg -loglevel error -y \
    -f lavfi -i "color=c=red:s=${hw}x${hh}:r=10:d=${s}" \
    -f lavfi -i "color=c=lime:s=${hw}x${hh}:r=10:d=${s}" \
    -f lavfi -i "color=c=blue:s=${hw}x${hh}:r=10:d=${s}" \
    -f lavfi -i "color=c=white:s=${hw}x${hh}:r=10:d=${s}" \
    "${audio_in[@]}" \
    -filter_complex "[0][1]hstack[top];[2][3]hstack[bottom];[top][bottom]vstack,format=yuv420p[v]" \
    -map "[v]" $([ ${#audio_in[@]} -gt 0 ] && echo "-map 4:a") \
    -c:v libx264 -preset veryslow -crf 30 -g 50 -bf 0 "${audio_out[@]}" "$out"
}

quadrants 320 240 2 quad320.mp4
quadrants 720 576 2 quad720.mp4
# Long enough to pause, resume and seek while it plays; with a sound, so
# that it has a volume.
quadrants 160 120 8 long.mp4 sound
sox -n -r 8000 -b 8 -c 1 tone.wav synth 1 sine 440 vol 0.5
sox -n -r 8000 -c 1 tone.flac synth 1 sine 660 vol 0.5
# A rising, pulsing sweep, so that visualisations of it keep moving.
sox -n -r 8000 -c 1 sweep.wav synth 2 sine 150-3000 tremolo 6 90 vol 0.7
ffmpeg -loglevel error -y -i sweep.wav -c:a libvorbis -q:a 0 tone.ogg
rm sweep.wav
