#!/usr/bin/env bash
# The performance table of the README, measured again: the benchmarks beside
# their peers pinned to one core with repetitions (medians), the 3D scenes in
# rounds on both OpenGL backends (unpinned: the renderer draws on threads of
# its own; each round's ratio comes from one run), and the whole-process
# scripts (idle, video, start-up). Prints the date, the CPU and the commit,
# then the table in Markdown.
#
#   scripts/bench-report.sh [build-dir] [cpu]
#
# build-dir defaults to build-bench (built as Release when missing), cpu (the
# core the pinned runs use) to 2. REPS (default 5), SCENE_ROUNDS (3) and
# SECS (the whole-process windows, 20 s) change how long it measures.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-bench}")
cpu=${2:-2}
reps=${REPS:-5}
rounds=${SCENE_ROUNDS:-3}
secs=${SECS:-20}
bench="$build/bench/quorbel-bench"
prog="$build/quorbel"

if [ ! -x "$bench" ] || [ ! -x "$prog" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF >/dev/null
  cmake --build "$build" -j 4 --target quorbel quorbel-bench >/dev/null
fi
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d /tmp/quorbel-report-XXXXXX)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(cat "$work/display")"

run_bench() {  # output file, filter, repetitions, then any prefix command
  local out=$1 filter=$2 n=$3
  shift 3
  "$@" "$bench" --benchmark_filter="$filter" --benchmark_repetitions="$n" \
    --benchmark_report_aggregates_only=true --benchmark_out="$out" \
    --benchmark_out_format=json >/dev/null 2>"$out.log" || { cat "$out.log" >&2; exit 1; }
}

echo "measuring: pinned benchmarks on core $cpu, $reps repetitions ..." >&2
run_bench "$work/pinned.json" \
  '^(BM_M3uLoad100k/|BM_LibraryMemory100k/|BM_ScaleBilinear(Art|Frame)/|BM_CopyFrame/ours|BM_LauncherRender/|BM_ExitRender/|BM_VideoConvert/)' \
  "$reps" taskset -c "$cpu" env -u DISPLAY
run_bench "$work/present.json" '^BM_PresentZoom2/' "$reps" taskset -c "$cpu" env DISPLAY="$display"

echo "measuring: $rounds scene rounds on EGL and GLX ..." >&2
for r in $(seq "$rounds"); do
  run_bench "$work/scene-egl-$r.json" '^BM_SceneFrame/' 3 env -u DISPLAY
  run_bench "$work/scene-glx-$r.json" '^BM_SceneFrame/' 3 env DISPLAY="$display"
done

echo "measuring: the whole process (idle, video, start-up), ${secs} s windows ..." >&2
bash "$here/scripts/idle-cost.sh" "$prog" "$secs" >"$work/idle.txt"
bash "$here/scripts/video-cost.sh" "$prog" "$secs" >"$work/video.txt"
if [ -x "$here/scripts/startup-cost.sh" ]; then
  bash "$here/scripts/startup-cost.sh" "$prog" >"$work/startup.txt"
else
  : >"$work/startup.txt"
fi

cpu_name=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
commit=$(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)
git -C "$here" diff --quiet HEAD 2>/dev/null || commit="$commit (with changes)"
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $cpu_name ($(nproc) cores), commit $commit;" \
  "Release, pinned runs on core $cpu, medians of $reps; scenes unpinned, wall time, $rounds rounds"

python3 - "$work" "$rounds" <<'EOF'
import json, re, sys, statistics
work, rounds = sys.argv[1], int(sys.argv[2])

# The median of each benchmark's repetitions (a single run has no aggregate),
# by its name without the "/iterations:N" and "/manual_time" it may carry.
# Benchmarks that time themselves or work on other threads (libvlc's
# parser) count in wall time, the rest in the CPU time of the pinned core.
def medians(path):
    out, single = {}, {}
    for b in json.load(open(path))["benchmarks"]:
        name = b.get("run_name", b["name"])
        b["wall"] = "manual_time" in name or "/libvlc" in name
        name = re.sub(r"/(iterations:\d+|manual_time|real_time)", "", name)
        if b.get("aggregate_name") == "median":
            out[name] = b
        elif b.get("run_type") == "iteration":
            single.setdefault(name, b)
    return {**single, **out}

def ns(b, key=None):
    if key is None:
        key = "real_time" if b.get("wall") else "cpu_time"
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b[key] * scale

def show(t):
    for unit, div in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if t >= div:
            return f"{t / div:.3g} {unit}"
    return f"{t:.3g} ns"

pinned = medians(f"{work}/pinned.json")
present = medians(f"{work}/present.json")
rows = []

def pair(figure, ours, peer, goal, inverse=False):
    a, b = pinned.get(ours), pinned.get(peer)
    if a is None or b is None:
        rows.append((figure, "not run", "", "", goal))
        return
    ra, rb = ns(a), ns(b)
    ratio = f"{rb / ra:.2f} x faster" if inverse else f"{ra / rb:.2f} x"
    rows.append((figure, show(ra), show(rb), ratio, goal))

pair("`BM_ScaleBilinearArt` ours / pixman (248 x 219 to 75 x 66)",
     "BM_ScaleBilinearArt/ours", "BM_ScaleBilinearArt/pixman", "≤ 0.9")
pair("`BM_ScaleBilinearFrame` ours / pixman (320 x 240 to 320 x 180)",
     "BM_ScaleBilinearFrame/ours", "BM_ScaleBilinearFrame/pixman", "≤ 0.9")
pair("`BM_VideoConvert` ours / libswscale (720 x 576 I420 to 320 x 240 RGB, area)",
     "BM_VideoConvert/ours", "BM_VideoConvert/swscale", "≤ 0.5")
pair("`BM_LauncherRender` (an unchanged launcher turn) / `BM_CopyFrame`",
     "BM_LauncherRender/ours", "BM_CopyFrame/ours", "≤ 0.2")
pair("`BM_ExitRender` (an unchanged exit question) / `BM_CopyFrame`",
     "BM_ExitRender/ours", "BM_CopyFrame/ours", "")
pair("`BM_M3uLoad100k` ours / floor (read and split into lines)",
     "BM_M3uLoad100k/ours", "BM_M3uLoad100k/floor", "")
pair("`BM_M3uLoad100k` ours / floor, each load in a new process",
     "BM_M3uLoad100k/ours_fresh", "BM_M3uLoad100k/floor_fresh", "")
pair("`BM_M3uLoad100k` libvlc's parse / ours", "BM_M3uLoad100k/ours",
     "BM_M3uLoad100k/libvlc", "≥ 12 x faster", inverse=True)
mem = pinned.get("BM_LibraryMemory100k/ours")
if mem:
    rows.append(("`BM_LibraryMemory100k` heap per track beyond its text",
                 f"{mem['bytes_per_track']:.0f} B", f"text {mem['text_per_track']:.0f} B", "", ""))
po, pp = present.get("BM_PresentZoom2/ours"), present.get("BM_PresentZoom2/peer")
if po and pp:
    cpu_us = po.get("presenter_cpu_us")
    extra = f", presenter CPU {cpu_us:.0f} µs" if cpu_us is not None else ""
    rows.append(("`BM_PresentZoom2` a changed frame on the zoom-2 window (Xvfb) / SDL upload",
                 show(ns(po, "real_time")) + " until shown" + extra,
                 show(ns(pp, "real_time")), "", ""))

for backend in ("egl", "glx"):
    per_scene = {}
    label = backend.upper()
    for r in range(1, rounds + 1):
        m = medians(f"{work}/scene-{backend}-{r}.json")
        peer = m.get("BM_SceneFrame/peer")
        if peer is None:
            continue
        if peer.get("label"):
            label = peer["label"]
        for scene in ("lorenz", "particles", "rc"):
            b = m.get(f"BM_SceneFrame/ours/{scene}")
            if b is not None:
                per_scene.setdefault(scene, []).append(
                    (ns(b, "real_time") / ns(peer, "real_time"), ns(peer, "real_time")))
    for scene, runs in per_scene.items():
        ratios = [x for x, _ in runs]
        peers = [p for _, p in runs]
        rows.append((f"`BM_SceneFrame` {scene} / peer ({label}), {len(runs)} rounds",
                     f"{statistics.median(ratios):.2f} x median, worst {max(ratios):.2f} x",
                     f"peer {show(min(peers))} to {show(max(peers))}",
                     " ".join(f"{x:.2f}" for x in ratios), "≤ 2.5 every round"))

idle = open(f"{work}/idle.txt").read()
for page, goal in (("launcher", "≤ 1.5"), ("clock", "")):
    m = re.search(rf"idle {page}: ([\d.]+) %.*?: ([\d.]+) %", idle)
    if m:
        a, b = float(m.group(1)), float(m.group(2))
        ratio = f"{a / b:.2f} x" if b > 0 else "—"
        rows.append((f"idle {page}, share of a core / its sleep-and-wake stand-in",
                     f"{a:.3f} %", f"{b:.3f} %", ratio, goal))
m = re.search(r"quit from the idle launcher.*?: ([\d.]+) ms", idle)
if m:
    rows.append(("quitting on SIGTERM, empty library", f"{m.group(1)} ms", "", "", ""))

video = dict(l.split(": ", 1) for l in open(f"{work}/video.txt").read().splitlines() if ": " in l)
for where in ("window", "framebuffer"):
    ours = video.get(f"video 720x576 25 fps, player on the {where}")
    peer = video.get("video 720x576 25 fps, cvlc --vout=dummy")
    ratio = video.get(f"video {where} / cvlc")
    if ours:
        rows.append((f"a 720 x 576, 25 fps film on the {where}, the player / cvlc --vout=dummy",
                     ours, peer or "", f"{ratio} x", "≤ 1.3"))

for line in open(f"{work}/startup.txt").read().splitlines():
    if ": " in line:
        name, value = line.split(": ", 1)
        rows.append((name, value, "", "", ""))

print()
print("| figure | ours | peer | ratio | goal |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
EOF
