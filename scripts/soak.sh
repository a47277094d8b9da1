#!/usr/bin/env bash
# Drives the player at random, as a restless user would, and prints its
# resident memory over time: taps and drags all over the panel, hotkeys,
# console commands, the three 3D scenes, Tetris, track changes and seeks, on
# a library of generated audio and video.
#
#   scripts/soak.sh [program] [minutes] [seed]
#
# program defaults to build/quorbel (make build), minutes to 20, seed to the
# time. Every 30 s a line gives the elapsed time and the resident size; at the
# end the last value is set beside the one after the first minute, and the
# script fails when it is over 1.5 times that, or when the player died.
# The player runs on a private Xvfb with a copy of the skin in a temporary
# folder, so neither the desktop nor the repository's settings are touched.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
prog=$(realpath "${1:-$here/build/quorbel}")
minutes=${2:-20}
seed=${3:-$(date +%s)}
[ -x "$prog" ] || { echo "no program at $prog (make build first)" >&2; exit 1; }
for tool in Xvfb xdotool sox ffmpeg; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quorbel-soak-XXXXXX)
xvfb=""
player=""
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$here/scripts/private-xvfb.sh"
start_private_xvfb "$work"
cp -r "$here/qrbskin" "$work/"
rm -f "$work/qrbskin/data/config.cfg" "$work/qrbskin/data/resume.cfg"
export QUORBEL_HOME="$work" QUORBEL_RUNTIME_DIR="$work/runtime" QUORBEL_VLC_ARGS="--aout=adummy"
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"

# Media: tones of a few seconds and two short clips, in two folders.
mkdir -p "$work/media/tones" "$work/media/clips"
for i in 1 2 3 4 5 6; do
  sox -n -r 44100 -c 2 "$work/media/tones/tone$i.ogg" synth $((3 + i)) sine $((200 * i)) 2>/dev/null
done
ffmpeg -loglevel error -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=f=440 \
  -t 6 -c:v mpeg4 -c:a mp3 -shortest "$work/media/clips/test.mp4"
ffmpeg -loglevel error -f lavfi -i mandelbrot=size=320x240:rate=25 -t 5 -c:v mpeg4 \
  "$work/media/clips/mandel.avi"
printf '#EXTM3U\n#EXTPYL:soak\n' >"$work/qrbplaylist.m3u8"
find "$work/media" -type f | sort >>"$work/qrbplaylist.m3u8"

"$prog" >"$work/out.txt" 2>"$work/err.txt" &
player=$!
for _ in $(seq 200); do grep -q "running on" "$work/out.txt" 2>/dev/null && break; sleep 0.05; done
window=""
for _ in $(seq 100); do
  window=$(xdotool search --classname '^quorbel$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the player's window did not appear:" >&2; cat "$work/err.txt" >&2; exit 1; }
zoom=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, g, "x"); print int(g[1] / 320) }')
[ "$zoom" -ge 1 ] 2>/dev/null || zoom=2

RANDOM=$seed
pick() { echo $((RANDOM % $1)); }
at() { xdotool mousemove --window "$window" $(($1 * zoom)) $(($2 * zoom)); }
# The launcher's exit icon (the fifth of its first row) and the exit
# question's yes (left of the panel's centre) are left alone: they would end
# the run.
tap() {
  if [ "$1" -ge 248 ] && [ "$2" -le 70 ]; then return; fi
  if [ "$1" -ge 60 ] && [ "$1" -le 132 ] && [ "$2" -ge 116 ] && [ "$2" -le 172 ]; then return; fi
  at "$1" "$2"; xdotool click 1
}
drag() {
  at "$1" "$2"; xdotool mousedown 1
  at $((($1 + $3) / 2)) $((($2 + $4) / 2)); at "$3" "$4"
  xdotool mouseup 1
}
console() {
  xdotool key ctrl+shift+l; sleep 0.1
  xdotool type --delay 5 "$1"; xdotool key Return; sleep 0.1
  xdotool key Escape
}
commands=("#next" "#back" "#pause" "#play" "#stop" "#ff 10" "#rw 5" "#particles" "#rc"
          "#lorenz" "#tetris" "#clock" "#meta" "#shelf" "#album" "#cfg" "#es" "#random"
          "#playing" "#vol 40" "#vol 80" "#list" "#fps on" "#fps off" "#getmeta"
          "#find tone" "#pl" "#plm")
hotkeys=(ctrl+XF86AudioNext ctrl+XF86AudioPrev ctrl+XF86AudioPlay ctrl+XF86AudioStop
         ctrl+XF86AudioRaiseVolume ctrl+XF86AudioLowerVolume)

resident_kb() { awk '/^VmRSS/ { print $2 }' /proc/"$player"/status 2>/dev/null || echo 0; }

echo "soak of $prog for $minutes min, seed $seed; resident memory (MB):"
start=$(date +%s)
# The first minute opens every kind of page once (a 3D scene keeps its
# renderer while the program runs, by design), so that what follows shows
# growth with use, not the first use of a page.
for c in "#play" "#particles" "#rc" "#lorenz" "#tetris" "#shelf" "#album" "#meta" "#cfg" \
         "#es" "#clock" "#next"; do
  console "$c"
  sleep 2
done
end=$((start + minutes * 60))
next_sample=$start
first_minute=""
last=0
while :; do
  now=$(date +%s)
  if ! kill -0 "$player" 2>/dev/null; then
    code=0
    wait "$player" || code=$?
    player=""
    cp "$work/err.txt" "/tmp/quorbel-soak-$seed.err"
    cat "$work/out.txt" >>"/tmp/quorbel-soak-$seed.err"
    echo "the player ended with code $code after $((now - start)) s; its messages:" \
         "/tmp/quorbel-soak-$seed.err" >&2
    grep -v "main input error" "$work/err.txt" | tail -15 >&2
    exit 1
  fi
  if [ "$now" -ge "$next_sample" ]; then
    last=$(resident_kb)
    printf '%6d s  %7.1f MB\n' $((now - start)) "$(awk -v k="$last" 'BEGIN { print k / 1024 }')"
    [ -z "$first_minute" ] && [ $((now - start)) -ge 60 ] && first_minute=$last
    next_sample=$((next_sample + 30))
  fi
  [ "$now" -ge "$end" ] && break
  case $(pick 10) in
    0|1|2|3) tap "$(pick 320)" "$(pick 240)" ;;
    4) drag "$(pick 320)" "$(pick 240)" "$(pick 320)" "$(pick 240)" ;;
    5) xdotool key "${hotkeys[$(pick ${#hotkeys[@]})]}" ;;
    6|7) console "${commands[$(pick ${#commands[@]})]}" ;;
    8) tap 300 220; tap 20 220 ;;  # the corners where the pages keep Back and their menus
    9) sleep 1 ;;
  esac
  sleep 0.$((2 + $(pick 6)))
done

last=$(resident_kb)
[ -n "$first_minute" ] || first_minute=$last
awk -v a="$first_minute" -v b="$last" 'BEGIN {
  printf "after the first minute %.1f MB, at the end %.1f MB: %.2fx\n", a / 1024, b / 1024, b / a
  exit (b > 1.5 * a) ? 1 : 0
}'
