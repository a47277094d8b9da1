#!/usr/bin/env bash
# What an idle player costs, measured from /proc: the share of one core the
# process uses while it shows the page launcher, then while it shows the idle
# clock, each beside a stand-in that only sleeps and wakes at the same rate;
# then how long it takes to quit on SIGTERM with an empty library.
#
#   scripts/idle-cost.sh [program] [seconds]
#
# program defaults to build/quorbel, seconds (each measuring window) to 30.
# The player runs on a private Xvfb with a copy of the skin in a temporary
# folder, so neither the desktop nor the repository's settings are touched.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
prog=$(realpath "${1:-$here/build/quorbel}")
secs=${2:-30}
[ -x "$prog" ] || { echo "no program at $prog (make build first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/quorbel-idle-XXXXXX)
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
  awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.3f", 100 * c / t }'
}

# A process that does nothing but wake every $1 seconds.
stand_in_share() {
  perl -e "select(undef, undef, undef, $1) while 1" &
  local pid=$!
  sleep 1
  core_share "$pid"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# Starts the player with the given idle timeout (seconds) and waits for it.
start_player() {
  printf '[general]\nidletimeout=%s\n' "$1" >"$work/qrbskin/data/config.cfg"
  rm -f "$work/qrbplaylist.m3u8"
  "$prog" >"$work/out.txt" 2>"$work/err.txt" &
  player=$!
  for _ in $(seq 200); do grep -q "running on" "$work/out.txt" 2>/dev/null && return; sleep 0.05; done
  echo "the player did not start:" >&2
  cat "$work/err.txt" >&2
  exit 1
}

# Milliseconds from SIGTERM to the player's exit.
quit_ms() {
  local t0 t1
  t0=$(now_ns)
  kill -TERM "$player"
  wait "$player" || true
  t1=$(now_ns)
  player=""
  awk -v t=$((t1 - t0)) 'BEGIN { printf "%.1f", t / 1e6 }'
}

# One idle page: the player started with idle timeout $2, measured after $3
# seconds, beside a stand-in waking every $4 seconds ($5 says how often).
measure() {
  local share quit peer
  start_player "$2"
  sleep "$3"
  share=$(core_share "$player")
  quit=$(quit_ms)
  peer=$(stand_in_share "$4")
  echo "idle $1: ${share} %   (stand-in waking $5: ${peer} %)"
  echo "quit from the idle $1 with an empty library: ${quit} ms"
}

echo "measuring ${secs}s windows on one core's share (percent)"
measure launcher 3600 2 0.04 "at 25 Hz"
measure clock 1 4 10 "every 10 s"
