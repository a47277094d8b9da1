// The caller's side of lRefreshAsync for a 320 x 240 frame: the copy into a
// device's newest-frame slot. The device shows frames on its own thread, so
// these times must not grow with how slow the device is (the framebuffer
// stand-in writes 300 KB per frame; the window converts and blits).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pixlane/pixlane.h"

namespace {

// One library, one frame and one device for a benchmark case.
struct RefreshRig {
    PixLib* lib = lOpen("data/", "data/");
    Frame* frame = lNewFrame(lib, 320, 240, 7);
    int device = 0;

    bool open(const char* driver) {
        PixRegion r{{0, 239, 0, 319, 0, 0, 0, 0}};
        device = lSelectDevice(lib, driver, "NULL", 320, 240, 7, 0, &r);
        return device > 0 && frame;
    }
    ~RefreshRig() {
        lDeleteFrame(frame);
        lClose(lib);
    }
};

void refreshLoop(benchmark::State& state, RefreshRig& rig) {
    uint32_t colour = 0xFF000000;
    for (auto _ : state) {
        frameRow(rig.frame, 0)[0] = ++colour;  // a different frame each time
        benchmark::DoNotOptimize(lRefreshAsync(rig.frame, 1));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rig.frame->bufferLength));
}

void BM_RefreshNull(benchmark::State& state) {
    RefreshRig rig;
    if (!rig.open("NULL")) return state.SkipWithError("no NULL device");
    refreshLoop(state, rig);
}

void BM_RefreshFbdev(benchmark::State& state) {
    char path[] = "/tmp/quorbel-bench-fb-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return state.SkipWithError("no temporary file");
    close(fd);
    setenv("QUORBEL_FB_DEVICE", path, 1);
    {
        RefreshRig rig;
        if (rig.open("G19")) {
            refreshLoop(state, rig);
        } else {
            state.SkipWithError("no G19 stand-in device");
        }
    }
    unsetenv("QUORBEL_FB_DEVICE");
    unlink(path);
}

void BM_RefreshSdl(benchmark::State& state) {
    // No X display is needed: SDL's offscreen driver unless one is chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RefreshRig rig;
    if (!rig.open("DDRAW")) return state.SkipWithError("no SDL window");
    refreshLoop(state, rig);
}

}  // namespace

BENCHMARK(BM_RefreshNull)->Name("BM_RefreshNull/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshFbdev)->Name("BM_RefreshFbdev/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshSdl)->Name("BM_RefreshSdl/ours")->Unit(benchmark::kMicrosecond);
