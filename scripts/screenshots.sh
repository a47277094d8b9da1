#!/usr/bin/env bash
# Makes the README's pictures: every page of the real player, started on a
# private Xvfb with media generated here (a test-card video with chapters and
# a subtitle, six tagged songs with cover art in two albums, two pictures),
# driven with xdotool as a user drives it (taps on the virtual panel, console
# commands typed on the keyboard) and saved with the snapshot hotkey.
#
#   scripts/screenshots.sh [program] [output folder]    (make screenshots)
#
# Defaults: build/quorbel and docs/pages/. Needs Xvfb, xdotool, ffmpeg and
# ImageMagick (scripts/install-deps.sh installs them). Only pages whose
# names are given in PAGES are made when it is set (PAGES="clock exit").
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$repo/build/quorbel}")
out=$(realpath -m "${2:-$repo/docs/pages}")
[ -x "$bin" ] || { echo "screenshots: $bin is not built (make build)" >&2; exit 1; }
for tool in Xvfb xdotool ffmpeg convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done
mkdir -p "$out"

work=$(mktemp -d /tmp/quorbel-shots-XXXXXX)
xvfb_pid=""
player_pid=""
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# --- media -------------------------------------------------------------------
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
media=$work/media
mkdir -p "$media/music" "$media/video" "$media/pictures"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }

printf ';FFMETADATA1\ntitle=Test card\n' >"$work/chapters.txt"
start=0
for name in Opening Middle Ending; do
  printf '[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=%s\n' $start $((start + 40000)) \
    "$name" >>"$work/chapters.txt"
  start=$((start + 40000))
done
printf '1\n00:00:00,500 --> 00:02:00,000\nA subtitle line on the panel\n' >"$work/subs.srt"
ff -f lavfi -i "testsrc2=size=320x180:rate=25:duration=120" -f lavfi -i "sine=frequency=330:duration=120" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$work/card.mp4"
video="$media/video/Test card.mkv"
ff -i "$work/card.mp4" -i "$work/chapters.txt" -i "$work/subs.srt" -map 0 -map 2 -map_metadata 1 \
  -map_chapters 1 -c copy -c:s srt -metadata:s:s:0 language=eng "$video"

convert -size 300x300 gradient:'#1674a8-#0c1119' -font "$font" -gravity center -fill '#eef6ff' \
  -pointsize 40 -annotate 0 'Glass\nHarbour' "$media/music/glass.png"
convert -size 300x300 radial-gradient:'#ffc45c-#5a3303' -font "$font" -gravity center \
  -fill '#0c1119' -pointsize 40 -annotate 0 'Amber\nHours' "$media/music/amber.png"
convert -size 320x240 -seed 3 plasma:fractal "$media/pictures/plasma.jpg"
convert -size 640x480 gradient:'#3fc3ff-#b79cff' -font "$font" -fill white -pointsize 64 \
  -gravity center -annotate 0 'Quorbel' "$media/pictures/gradient.png"

# The library: the songs of each album in a playlist of its own, the video
# in a third.
library=$work/tree/qrbplaylist.m3u8
mkdir -p "$work/tree/qrbskin/data"
printf '\xEF\xBB\xBF#EXTM3U\r\n' >"$library"
songs=("Glass Harbour|The Panels|glass|Tide|220" "Glass Harbour|The Panels|glass|Lantern|277"
       "Glass Harbour|The Panels|glass|Northbound|330" "Amber Hours|Mira Sol|amber|Copper|262"
       "Amber Hours|Mira Sol|amber|Slow Rain|349" "Amber Hours|Mira Sol|amber|Dune|392")
album_seen=""
track=0
for song in "${songs[@]}"; do
  IFS='|' read -r album artist cover title freq <<<"$song"
  [ "$album" = "$album_seen" ] && track=$((track + 1)) || track=1
  file="$media/music/$artist - $title.mp3"
  ff -f lavfi -i "sine=frequency=$freq:duration=40" -i "$media/music/$cover.png" -map 0 -map 1 \
    -c:a libmp3lame -q:a 6 -c:v png -disposition:v attached_pic -id3v2_version 3 \
    -metadata title="$title" -metadata artist="$artist" -metadata album="$album" \
    -metadata track=$track -metadata genre=Ambient -metadata date=2026 "$file"
  [ "$album" = "$album_seen" ] || printf '#EXTPYL:%s\r\n' "$album" >>"$library"
  album_seen=$album
  printf '#EXTALB:%s\r\n#EXTART:%s\r\n#EXTINF:40,%s - %s\r\n%s\r\n' "$album" \
    "$media/music/$cover.png" "$artist" "$title" "$file" >>"$library"
done
printf '#EXTPYL:Videos\r\n#EXTINF:120,Test card\r\n%s\r\n' "$video" >>"$library"

# --- the player's tree and display -------------------------------------------
tree=$work/tree
ln -s "$repo/qrbskin/GlassLite320" "$tree/qrbskin/GlassLite320"
cp "$repo/qrbskin/data/rc.def" "$tree/qrbskin/data/"
printf '[general]\nidletimeout = 3600\n\n[browser]\nfilterby = media\nshortcut1 = %s<|>Media\n' \
  "$media" >"$tree/qrbskin/data/config.cfg"
cp "$library" "$work/library.m3u8"
mkdir -m 700 "$work/runtime"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# --- driving the player --------------------------------------------------------
log=$work/player.log
window=""

wait_log() {  # text [seconds]
  for _ in $(seq $((${2:-20} * 10))); do
    grep -q -- "$1" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "screenshots: the player did not say '$1':" >&2
  cat "$log" >&2
  return 1
}

# Starts the player on a fresh copy of the library, with the arguments given.
start_player() {
  cp "$work/library.m3u8" "$library"
  rm -f "$tree/qrbskin/data/resume.cfg"
  QUORBEL_HOME=$tree QUORBEL_RUNTIME_DIR=$work/runtime QUORBEL_ZOOM=1 \
    QUORBEL_VLC_ARGS="--aout=adummy" "$bin" "$@" >"$log" 2>&1 &
  player_pid=$!
  wait_log "quorbel: started:"
  window=$(xdotool search --sync --onlyvisible --limit 1 --class '^quorbel$')
  xdotool windowmove "$window" 0 0
  sleep 1
}

stop_player() {
  kill -TERM "$player_pid"
  wait "$player_pid" || true
  player_pid=""
}

# A touch at panel coordinates (the window shows the panel at zoom 1).
tap() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  sleep 0.08
  xdotool mouseup 1
  sleep "${3:-1}"
}

# A console command, typed as a user types it: Ctrl+Shift+L opens the
# console, the line is typed and sent, and ";" closes the console again.
console() {
  xdotool key ctrl+shift+l
  sleep 0.3
  xdotool type --delay 30 "$1"
  xdotool key Return
  sleep 0.3
  xdotool type ";"
  xdotool key Return
  sleep "${2:-1.5}"
}

# Saves the panel with the snapshot hotkey and keeps it as <name>.png. The
# player says "snapshot saved" for ten seconds over every page, so a picture
# is taken only once the last one's message is gone.
shots=0
last_snap=0
ready() {
  local wait=$((last_snap + 11 - $(date +%s)))
  if [ "$wait" -gt 0 ]; then sleep "$wait"; fi
}
snap() {
  ready
  rm -f "$tree/qrb_snapshot.png"
  xdotool key ctrl+alt+s
  last_snap=$(date +%s)
  for _ in $(seq 50); do [ -s "$tree/qrb_snapshot.png" ] && break; sleep 0.1; done
  sleep 0.3
  [ -s "$tree/qrb_snapshot.png" ] || { echo "screenshots: no snapshot for $1" >&2; return 1; }
  cp "$tree/qrb_snapshot.png" "$out/$1.png"
  shots=$((shots + 1))
  echo "  $1.png"
}

# The launcher, from any page: the video page, a tap that brings up the
# media controls over it, and their home button.
launcher() {
  console "#close" 1
  tap 160 120 1
  tap 301 17 1.5
}

wanted() {
  [ -z "${PAGES:-}" ] && return 0
  case " $PAGES " in *" $1 "*) return 0 ;; esac
  return 1
}

# --- the pages -----------------------------------------------------------------
# Launcher grid (58 px steps from 46, 32): the first two rows are always the
# same; the third starts with the Meta page and holds the chapters,
# subtitles and stream pages while the video plays.
col() { echo $((46 + 58 * $1)); }
row() { echo $((32 + 58 * $1)); }

# Each page waits for the last snapshot's message to go first (ready), as
# the media controls hide again after six seconds.
echo "screenshots: the video"
start_player
console "#plm last"
console "#play 1" 3
if wanted video; then ready; console "#close"; snap video; fi
if wanted media-control; then ready; console "#close"; tap 160 120 1.5; snap media-control; fi
if wanted chapters; then ready; launcher; tap "$(col 1)" "$(row 2)" 1.5; snap chapters; fi
if wanted subtitles; then ready; console "#close"; console "#subs"; snap subtitles; fi
if wanted codec-info; then ready; launcher; tap "$(col 3)" "$(row 2)" 1.5; snap codec-info; fi
if wanted secondary-control; then
  ready; launcher; tap "$(col 4)" "$(row 1)" 1.5; snap secondary-control
fi
if wanted program-guide; then ready; console "#dvb"; snap program-guide; fi
if wanted config; then ready; console "#cfg"; snap config; fi
stop_player

echo "screenshots: the music"
start_player
console "#plm first"
console "#play 1" 3
if wanted launcher; then ready; launcher; snap launcher; fi
if wanted console; then
  # The console over the launcher, a command typed and not yet sent.
  ready
  launcher
  xdotool key ctrl+shift+l
  sleep 0.3
  xdotool type --delay 30 "#vol 40"
  sleep 1
  snap console
  xdotool key --repeat 8 BackSpace
  xdotool type ";"
  xdotool key Return
  sleep 1
fi
if wanted playlist; then ready; launcher; tap "$(col 3)" "$(row 1)" 1.5; snap playlist; fi
if wanted playlists; then ready; launcher; tap "$(col 2)" "$(row 1)" 1.5; snap playlists; fi
if wanted playlists-shelf; then ready; console "#shelf" 2; snap playlists-shelf; fi
if wanted album-shelf; then ready; console "#album" 2; snap album-shelf; fi
if wanted meta; then ready; console "#meta" 2; snap meta; fi
if wanted clock; then ready; console "#close"; console "#clock"; snap clock; fi
if wanted browser || wanted image-viewer; then
  # The browser starts at its list of places: the "Media" shortcut (its
  # second row), then music/ (the first row of media/).
  ready
  console "#close"
  console "#open"
  tap 90 64 1
  tap 90 47 1.5
  if wanted browser; then snap browser; fi
  # Up to media/, into pictures/ (its second row), the filter stepped from
  # audio to images, the first picture selected and viewed.
  ready
  tap 38 7 1
  tap 90 64 1
  for _ in 1 2 3; do tap 290 153 0.6; done
  tap 90 47 1
  tap 290 57 2
  if wanted image-viewer; then snap image-viewer; fi
fi
if wanted lorenz; then ready; console "#lorenz" 6; snap lorenz; fi
if wanted particles; then ready; console "#particles" 6; snap particles; fi
if wanted ride; then ready; console "#rc" 14; snap ride; fi
if wanted tetris; then ready; launcher; tap "$(col 0)" "$(row 3)" 2; snap tetris; fi
if wanted exit; then ready; launcher; tap "$(col 4)" "$(row 0)" 1.5; snap exit; fi
stop_player

echo "screenshots: $shots pictures in $out"
