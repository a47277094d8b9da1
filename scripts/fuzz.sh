#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own folder and runs each
# one for a while, starting from the seed corpus in fuzz/corpus/.
#   scripts/fuzz.sh BUILD_DIR SECONDS [JOBS] [extra libFuzzer flags...]
# New inputs go to BUILD_DIR/corpus/<name> (the seeds in the repository stay
# as they are); a finding is written to BUILD_DIR/findings/ and makes the
# script fail.
set -euo pipefail

build=${1:?build folder}
seconds=${2:?seconds per target}
jobs=${3:-4}
shift $(( $# < 3 ? $# : 3 ))
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)  # the console target works in a folder of its own

cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBEL_FUZZ=ON -DQUORBEL_TESTS=OFF -DQUORBEL_BENCH=OFF >/dev/null
# target name : seed corpus (and dictionary, when fuzz/<corpus>.dict exists)
targets=(m3u-parse:m3u m3u-follow:m3u_follow settings:settings console-line:console hand-off:hand_off
  web-message:web_message)
names=()
for t in "${targets[@]}"; do names+=("fuzz-${t%%:*}"); done
cmake --build "$build" -j "$jobs" --target "${names[@]}" >/dev/null

mkdir -p "$build/findings"
status=0
for t in "${targets[@]}"; do
  name=${t%%:*} seeds=${t#*:}
  corpus="$build/corpus/$seeds"
  mkdir -p "$corpus"
  dict=()
  if [ -f "$here/fuzz/$seeds.dict" ]; then dict=(-dict="$here/fuzz/$seeds.dict"); fi
  echo "fuzz-$name: ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz-$name" -max_total_time="$seconds" \
      "${dict[@]}" -artifact_prefix="$build/findings/$name-" \
      -print_final_stats=1 "$@" "$corpus" "$here/fuzz/corpus/$seeds" \
      >"$build/fuzz-$name.log" 2>&1; then
    echo "fuzz-$name found a fault: see $build/fuzz-$name.log and $build/findings/" >&2
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$build/fuzz-$name.log" | tail -1 || true
done
exit $status
