#!/usr/bin/env bash
# Line coverage of the fuzz targets: builds them once more with clang's source
# coverage in their own folder, runs each over its corpora (the seeds and what
# fuzzing found) without fuzzing, and prints, per target, the share of lines
# run in the files that target is meant to reach.
#   scripts/fuzz-coverage.sh BUILD_DIR CORPUS_DIR [JOBS]
# CORPUS_DIR is where scripts/fuzz.sh keeps the inputs it found
# (BUILD_DIR of fuzz.sh plus /corpus); missing folders are skipped.
set -euo pipefail

build=${1:?build folder}
# Absolute: the console target works in a folder of its own.
found=$(realpath -m "${2:?corpus folder}")
jobs=${3:-4}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata || true)
cov=$(command -v llvm-cov-14 || command -v llvm-cov || true)
if [ -z "$profdata" ] || [ -z "$cov" ]; then
  echo "llvm-profdata or llvm-cov missing (package llvm-14): no coverage printed" >&2
  exit 0
fi

# target : seed corpus : the files it targets
targets=(
  "m3u-parse:m3u:playlist/m3u_write.cpp"
  "m3u-follow:m3u_follow:playlist/m3u_parse.cpp playlist/playlist_load.cpp playlist/m3u_file.cpp"
  "settings:settings:config/settings_file.cpp config/settings_read.cpp config/settings_write.cpp"
  "console-line:console:console/console_args.cpp console/playlist_commands.cpp console/playlist_manager_commands.cpp"
  "hand-off:hand_off:input/hand_off_receive.cpp"
  "web-message:web_message:pixlane/web/web_wire.cpp"
)
names=()
for t in "${targets[@]}"; do names+=("fuzz-${t%%:*}"); done

cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBEL_FUZZ=ON -DQUORBEL_FUZZ_COVERAGE=ON \
  -DQUORBEL_TESTS=OFF -DQUORBEL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${names[@]}" >/dev/null

echo "line coverage of the files each target reaches (its corpora run once):"
status=0
for t in "${targets[@]}"; do
  name=${t%%:*} rest=${t#*:}
  seeds=${rest%%:*} files=${rest#*:}
  dirs=("$here/fuzz/corpus/$seeds")
  [ -d "$found/$seeds" ] && dirs+=("$found/$seeds")
  rm -f "$build"/"$name"-*.profraw
  LLVM_PROFILE_FILE="$build/$name-%p.profraw" ASAN_OPTIONS=detect_leaks=0 \
    "$build/fuzz/fuzz-$name" -runs=0 -close_fd_mask=3 "${dirs[@]}" >/dev/null 2>&1 || status=1
  "$profdata" merge -sparse "$build"/"$name"-*.profraw -o "$build/$name.profdata"
  sources=()
  for f in $files; do sources+=("$here/$f"); done
  "$cov" report "$build/fuzz/fuzz-$name" -instr-profile="$build/$name.profdata" "${sources[@]}" \
    >"$build/$name-coverage.txt"
  # The TOTAL row's line columns: lines, missed, cover.
  awk -v n="fuzz-$name" '
    /^[^ ]/ && $1 != "TOTAL" && $1 != "Filename" && $NF ~ /%$/ {
      f = $1; sub(".*/", "", f); per = per sprintf(" %s %s", f, $(NF - 3)) }
    $1 == "TOTAL" { printf "%-18s %6s of %5d lines  (%s)\n", n, $(NF - 3), $(NF - 5), substr(per, 2) }
  ' "$build/$name-coverage.txt"
done
exit $status
