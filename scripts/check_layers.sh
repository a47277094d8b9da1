#!/usr/bin/env bash
# Checks the layering of the build in $1 (default build-test): the folder
# include graph has no cycle and no include reaches up a layer, and the tests
# of the toolkit and of the settings file build and link without libvlc.
set -euo pipefail
build=${1:-build-test}
jobs=${2:-6}
here=$(cd "$(dirname "$0")/.." && pwd)
python3 "$here/scripts/include_graph.py" "$here"
cmake --build "$build" -j "$jobs" --target tests-ui tests-config >/dev/null
for t in ui config; do
  bin="$build/tests/tests-$t"
  if ldd "$bin" | grep -q libvlc; then
    echo "check_layers: $bin links libvlc" >&2
    exit 1
  fi
  echo "tests-$t links without libvlc"
done
