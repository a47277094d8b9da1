// What a video frame costs the virtual panel at zoom 2, from lRefreshAsync
// until the presenter thread has shown it (changed rows found, zoomed into the
// window, sent to the X server), beside an SDL texture upload of the same
// frame. Run it on an X display (Xvfb) to include the X server's round trip;
// without one SDL's offscreen driver stands in.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pixlane/pixlane.h"

namespace {

// Two pictures that differ in every row, as consecutive video frames do.
void paintVideoLike(Frame* frame, uint32_t seed) {
    for (int y = 0; y < frame->height; ++y) {
        uint32_t* row = frameRow(frame, y);
        for (int x = 0; x < frame->width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
}

// Nanoseconds the presenter thread ("pix-DDRAW") has run so far, from its
// schedstat line; -1 when it is not found.
long long presenterRunNs() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    long long ns = -1;
    while (dirent* e = readdir(tasks)) {
        char path[320];
        char name[32] = "";
        snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
        if (FILE* f = fopen(path, "r")) {
            if (fgets(name, sizeof name, f) == nullptr) name[0] = 0;
            fclose(f);
        }
        if (strncmp(name, "pix-DDRAW", 9) != 0) continue;
        snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", e->d_name);
        if (FILE* f = fopen(path, "r")) {
            if (fscanf(f, "%lld", &ns) != 1) ns = -1;
            fclose(f);
        }
    }
    closedir(tasks);
    return ns;
}

void chooseVideoDriver() {
    if (getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

void BM_PresentZoom2(benchmark::State& state) {
    chooseVideoDriver();
    setenv("QUORBEL_ZOOM", "2", 1);
    PixLib* lib = lOpen("data/", "data/");
    Frame* frames[2] = {lNewFrame(lib, 320, 240, 6), lNewFrame(lib, 320, 240, 6)};
    paintVideoLike(frames[0], 1);
    paintVideoLike(frames[1], 2);
    PixRegion r{{0, 239, 0, 319, 0, 0, 0, 0}};
    const int id = lSelectDevice(lib, "DDRAW", "NULL", 320, 240, 6, 0, &r);
    if (id <= 0) {
        state.SkipWithError("no SDL window");
    } else {
        intptr_t shown = 0;
        lGetDisplayOption(lib, id, kPixOptionFramesShown, &shown);
        int next = 0;
        const long long ran = presenterRunNs();
        for (auto _ : state) {
            lRefreshAsync(frames[next], 1);
            next ^= 1;
            intptr_t now = shown;
            while (now == shown) {
                sched_yield();
                lGetDisplayOption(lib, id, kPixOptionFramesShown, &now);
            }
            shown = now;
        }
        // The presenter's own work per frame, apart from the X server's.
        const long long ranAfter = presenterRunNs();
        if (ran >= 0 && ranAfter >= ran && state.iterations() > 0)
            state.counters["presenter_cpu_us"] =
                static_cast<double>(ranAfter - ran) / 1e3 / static_cast<double>(state.iterations());
        lCloseDevice(lib, id);
    }
    lDeleteFrame(frames[0]);
    lDeleteFrame(frames[1]);
    lClose(lib);
    unsetenv("QUORBEL_ZOOM");
}

void BM_PresentZoom2Peer(benchmark::State& state) {
    chooseVideoDriver();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return state.SkipWithError("no SDL video");
    SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          640, 480, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, 320, 240)
                                    : nullptr;
    PixLib* lib = lOpen("data/", "data/");
    Frame* frames[2] = {lNewFrame(lib, 320, 240, 6), lNewFrame(lib, 320, 240, 6)};
    paintVideoLike(frames[0], 1);
    paintVideoLike(frames[1], 2);
    if (texture == nullptr) {
        state.SkipWithError("no SDL texture");
    } else {
        int next = 0;
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, frames[next]->pixels, frames[next]->pitch);
            next ^= 1;
        }
    }
    lDeleteFrame(frames[0]);
    lDeleteFrame(frames[1]);
    lClose(lib);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK(BM_PresentZoom2)
    ->Name("BM_PresentZoom2/ours")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PresentZoom2Peer)
    ->Name("BM_PresentZoom2/peer")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
