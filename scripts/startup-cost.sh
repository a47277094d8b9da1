#!/usr/bin/env bash
# What a start with a big library costs: a library of a million tracks is
# written, the player is started on it and the script prints
#   first frame: how long until the first frame was drawn (s)
#   loaded: how long until the whole library was read (s)
#   peak memory: the process's peak resident memory during the start (MB)
#   resident memory: its resident memory once loaded and settled (MB)
#   peak/resident: the ratio of the two
# one line each, as "name: value".
#
#   scripts/startup-cost.sh [program] [tracks]
#
# program defaults to build/quorbel (make build), tracks to 1000000. The
# player runs on a private Xvfb with a copy of the skin in a temporary
# folder, so neither the desktop nor the repository's library is touched.
# Times are taken from the script's start of the program to the moment its
# "first frame" and "started" lines arrive on its standard output. With
# STARTUP_COST_CPU=n the player alone runs on core n (taskset), while the X
# server and the script's helpers run where the system puts them.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
prog=$(realpath "${1:-$here/build/quorbel}")
tracks=${2:-1000000}
[ -x "$prog" ] || { echo "no program at $prog (make build first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/quorbel-startup-XXXXXX)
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
rm -f "$work/qrbskin/data/config.cfg"
export QUORBEL_HOME="$work" QUORBEL_RUNTIME_DIR="$work/runtime" QUORBEL_VLC_ARGS="--aout=adummy"

# The library as the player writes it: album, length, artist and title, path.
awk -v n="$tracks" 'BEGIN {
  printf "\xEF\xBB\xBF#EXTM3U\r\n#EXTPYL:qrbplaylist\r\n"
  for (i = 0; i < n; i++) {
    a = int(i / 120); b = int(i / 12)
    printf "#EXTALB:Album number %d of the artist called %d\r\n", b, a
    printf "#EXTINF:%d,The artist called %d - Title of the track numbered %d\r\n", 120 + i % 300, a, i
    printf "/home/listener/Music/The artist called %d/Album number %d of the artist called %d/%02d Title of the track numbered %d.mp3\r\n", a, b, a, i % 12 + 1, i
  }
}' >"$work/qrbplaylist.m3u8"

# Each output line of the player, stamped with the seconds since the start.
start=$(date +%s.%N)
pin=()
[ -n "${STARTUP_COST_CPU:-}" ] && pin=(taskset -c "$STARTUP_COST_CPU")
"${pin[@]}" "$prog" > >(perl -MTime::HiRes=time -ne \
  'BEGIN { $| = 1 } printf "%.3f %s", time - '"$start"', $_' >"$work/out.txt") \
  2>"$work/err.txt" &
player=$!

peak=0
resident=0
# The figures of /proc/PID/status in kB.
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' /proc/"$1"/status 2>/dev/null || true; }
for _ in $(seq 1200); do
  grep -q " quorbel: started" "$work/out.txt" 2>/dev/null && break
  kill -0 "$player" 2>/dev/null || break
  sleep 0.05
done
grep -q " quorbel: started" "$work/out.txt" || {
  echo "the player did not load the library:" >&2
  cat "$work/out.txt" "$work/err.txt" >&2
  exit 1
}
# Settled: what the loaded library keeps once the load's own buffers are gone.
sleep 2
peak=$(status_kb "$player" VmHWM)
resident=$(status_kb "$player" VmRSS)
kill -TERM "$player"
wait "$player" || true
player=""

first=$(awk '/ quorbel: first frame/ { print $1; exit }' "$work/out.txt")
loaded=$(awk '/ quorbel: started/ { print $1; exit }' "$work/out.txt")
restored=$(sed -n 's/.*started: \([0-9]*\) tracks\{0,1\} restored.*/\1/p' "$work/out.txt" | head -1)
[ "$restored" = "$tracks" ] || echo "warning: $restored of $tracks tracks restored" >&2
echo "first frame: ${first:-none} s"
echo "loaded: ${loaded} s"
awk -v p="$peak" -v r="$resident" 'BEGIN {
  printf "peak memory: %.0f MB\nresident memory: %.0f MB\npeak/resident: %.2f\n",
         p / 1024, r / 1024, p / r }'
