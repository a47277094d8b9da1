#!/usr/bin/env bash
# What playing a film costs, measured from /proc: the share of one core the
# player uses while it plays a generated 720 x 576, 25 fps H.264 clip with
# AAC sound, once on the virtual panel's window and once on a framebuffer
# stand-in, beside cvlc playing the same clip with its dummy video output
# (it decodes every picture and shows none). Sound goes to libvlc's dummy
# output in all three.
#
#   scripts/video-cost.sh [program] [seconds]
#
# program defaults to build/quorbel, seconds (each measuring window) to 20.
# Prints "name: value" lines. The player runs on a private Xvfb with a copy
# of the skin in a temporary folder.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
prog=$(realpath "${1:-$here/build/quorbel}")
secs=${2:-20}
warm=3
[ -x "$prog" ] || { echo "no program at $prog (make build first)" >&2; exit 1; }
for tool in Xvfb ffmpeg cvlc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quorbel-video-XXXXXX)
xvfb=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

clip="$work/film.mp4"
length=$((warm + secs + 5))
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=720x576:rate=25" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" -t "$length" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k "$clip"

. "$here/scripts/private-xvfb.sh"
start_private_xvfb "$work"
cp -r "$here/qrbskin" "$work/"
export QUORBEL_HOME="$work" QUORBEL_RUNTIME_DIR="$work/runtime" QUORBEL_VLC_ARGS="--aout=adummy"

# Nanoseconds the process's threads have run, from their schedstat lines.
run_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}
now_ns() { date +%s%N; }

# Share of one core, in percent, that process $1 uses over $secs seconds.
core_share() {
  local t0 c0 t1 c1
  t0=$(now_ns); c0=$(run_ns "$1")
  sleep "$secs"
  t1=$(now_ns); c1=$(run_ns "$1")
  awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * c / t }'
}

die() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  echo "$@" >&2
  exit 1
}

stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# The player playing the clip from its command line; $1 names the device.
player_share() {
  rm -f "$work/qrbplaylist.m3u8"
  "$prog" "$clip" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  for _ in $(seq 200); do grep -q "running on" "$work/out.txt" 2>/dev/null && break; sleep 0.05; done
  grep -q "running on" "$work/out.txt" || die "the player did not start: $(cat "$work/err.txt")"
  grep -q "($1)" "$work/out.txt" || die "the player did not open $1: $(cat "$work/out.txt")"
  sleep "$warm"
  core_share "$pid"
  stop
}

# VLC refuses to run as root: then cvlc runs as nobody, in a folder of its
# own that nobody may read (setpriv execs, so the process measured is VLC).
cvlc_share() {
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chmod 644 "$clip"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/cvlc-home")
  fi
  "${as[@]}" cvlc --no-dbus --quiet --vout=dummy --aout=adummy --play-and-exit "$clip" \
    >/dev/null 2>"$work/cvlc.txt" &
  pid=$!
  sleep "$warm"
  core_share "$pid"
  stop
}

window=$(player_share DDRAW)
fb="$work/fb0"
: >"$fb"
framebuffer=$(QUORBEL_FB_DEVICE="$fb" player_share G19)
peer=$(cvlc_share)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo "video 720x576 25 fps, player on the window: ${window} % of a core"
echo "video 720x576 25 fps, player on the framebuffer: ${framebuffer} % of a core"
echo "video 720x576 25 fps, cvlc --vout=dummy: ${peer} % of a core"
echo "video window / cvlc: $(ratio "$window" "$peer")"
echo "video framebuffer / cvlc: $(ratio "$framebuffer" "$peer")"
