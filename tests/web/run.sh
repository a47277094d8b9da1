#!/usr/bin/env bash
# The browser test of the web panel, as ctest runs it:
#   tests/web/run.sh QUORBEL_BINARY
# Installs puppeteer-core from the lockfile (never a browser: Debian's
# chromium is used), then drives chromium against the real program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:?the quorbel binary}
for tool in node npm Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found: run scripts/install-deps.sh; the browser test is skipped"
    exit 77
  fi
done
if [ ! -x "${QUORBEL_CHROMIUM:-/usr/bin/chromium}" ]; then
  echo "chromium not found: run scripts/install-deps.sh; the browser test is skipped"
  exit 77
fi
# One install at a time, also when ctest runs tests side by side.
(
  flock 9
  if [ ! -f "$here/node_modules/.package-lock.json" ] ||
     ! cmp -s "$here/package-lock.json" "$here/node_modules/.lock-copy"; then
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$here" --no-audit --no-fund --loglevel=error
    cp "$here/package-lock.json" "$here/node_modules/.lock-copy"
  fi
) 9>"$here/.npm-lock"
exec node "$here/panel_test.mjs" "$binary" "$(cd "$here/../.." && pwd)"
