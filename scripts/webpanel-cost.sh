#!/usr/bin/env bash
# What one browser watching a film costs the player: the share of one core
# the player uses while it plays a generated film with the web panel open and
# no browser, then while Debian's chromium (headless, driven by puppeteer-core
# from tests/web/) watches it, then again without it, and the rise between
# the watched window and the mean of the two around it (decoding the film
# costs more as it goes on: a window before alone would flatter the rise).
#
#   scripts/webpanel-cost.sh [program] [seconds]
#
# program defaults to build/quorbel, seconds (each measuring window) to 10:
# the three windows must end before the player stops decoding the generated
# film, about 45 s after it starts.
# The player runs without a display in a temporary folder, on a free port.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
prog=$(realpath "${1:-$here/build/quorbel}")
secs=${2:-10}
[ -x "$prog" ] || { echo "no program at $prog (make build first)" >&2; exit 1; }
for tool in ffmpeg node npm /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quorbel-webcost-XXXXXX)
player=""
watcher=""
cleanup() {
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null && wait "$watcher" 2>/dev/null
  [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null
  [ -n "${WEBCOST_KEEP:-}" ] && cp "$work/player.log" /tmp/i33-player.log; rm -rf "$work"
}
trap cleanup EXIT

(cd "$here/tests/web" && [ -d node_modules/puppeteer-core ] ||
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
mkdir -p "$work/qrbskin/data" "$work/runtime"
chmod 700 "$work/runtime"
ln -s "$here/qrbskin/GlassLite320" "$work/qrbskin/GlassLite320"
# A film that changes every pixel of every frame, longer than the measuring.
ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=320x240:rate=25" -t $((secs * 4 + 40)) \
  -pix_fmt yuv420p "$work/film.mp4"

env -u DISPLAY QUORBEL_HOME="$work" QUORBEL_RUNTIME_DIR="$work/runtime" \
  QUORBEL_VLC_ARGS="--aout=adummy" QUORBEL_WEBPANEL=auto "$prog" "$work/film.mp4" \
  >"$work/player.log" 2>&1 &
player=$!
for _ in $(seq 200); do grep -q "quorbel: started" "$work/player.log" && break; sleep 0.05; done
address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/?token=[0-9a-f]*' "$work/player.log" | head -1)
[ -n "$address" ] || { echo "the player printed no web panel address" >&2; cat "$work/player.log" >&2; exit 1; }
sleep 2

run_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}
core_share() {
  local t0 c0 t1 c1
  t0=$(date +%s%N); c0=$(run_ns "$1")
  sleep "$secs"
  t1=$(date +%s%N); c1=$(run_ns "$1")
  awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * c / t }'
}

alone=$(core_share "$player")
cat >"$work/watch.mjs" <<JS
import puppeteer from '$here/tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';
const args = ['--headless=new', '--disable-gpu'];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args,
  env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'disabled:' }, userDataDir: '$work/chromium' });
const page = await browser.newPage();
await page.goto('$address');
process.on('SIGTERM', async () => { await browser.close(); process.exit(0); });
setInterval(async () => {
  const n = await page.evaluate(() => window.quorbelPanel.pictures);
  console.log('pictures', n);
}, 1000);
JS
node "$work/watch.mjs" >"$work/watch.log" 2>&1 &
watcher=$!
for _ in $(seq 200); do grep -q "pictures [1-9]" "$work/watch.log" && break; sleep 0.1; done
first=$(grep -o "pictures [0-9]*" "$work/watch.log" | tail -1 | cut -d' ' -f2)
watched=$(core_share "$player")
last=$(grep -o "pictures [0-9]*" "$work/watch.log" | tail -1 | cut -d' ' -f2)
kill "$watcher" 2>/dev/null && wait "$watcher" 2>/dev/null
watcher=""
for _ in $(seq 100); do grep -q "disconnected" "$work/player.log" && break; sleep 0.1; done
after=$(core_share "$player")
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')  cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')  commit: $(git -C "$here" rev-parse --short HEAD)"
echo "player playing a 320x240 film, share of one core over ${secs} s:"
echo "  web panel open, no browser:   ${alone} %"
echo "  one browser watching:         ${watched} %  ($(( (last - first) / secs )) pictures a second reached it)"
echo "  no browser again:             ${after} %"
awk -v a="$alone" -v w="$watched" -v b="$after" 'BEGIN { m = (a + b) / 2;
  printf "  rise: %.2f points of one core, %.0f %% of the player'"'"'s own\n", w - m, 100 * (w - m) / m }'
# Where it goes, thread by thread, while the browser watches.
if [ -n "${WEBCOST_THREADS:-}" ]; then
  for t in /proc/"$player"/task/*; do
    printf '  %-16s %s ms\n' "$(cat "$t/comm")" "$(awk '{ printf "%d", $1 / 1e6 }' "$t/schedstat")"
  done
fi
