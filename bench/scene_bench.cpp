// What one frame of each 3D scene costs the main loop: the scene's step, its
// drawing on Mesa's software renderer and the read-back into the panel frame,
// beside the least any read-back costs, a bare clear and glReadPixels of the
// same size (/peer). Without an X display the surfaceless EGL context serves.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_pages.h"
#include "scenes/offscreen.h"
#include "scenes/scene_pages.h"
#include "support/pixel_frame.h"

namespace {
double gBenchTime = 0.0;
double benchClock() {
    return gBenchTime;
}

void sceneFrame(benchmark::State& bench, PageId id) {
    offscreenChooseRendererThreads();
    BenchPages pages;
    if (!pages.open(false, [](BenchPages* p) {
            static_cast<ParticlesPageData*>(pageData(p->state, kPageParticles))->clock = benchClock;
            for (PageId scene : {kPageLorenz, kPageParticles, kPageRide})
                static_cast<ScenePage*>(pageData(p->state, scene))->seed = 7;
            return true;
        })) {
        bench.SkipWithError("pages did not open");
        return;
    }
    showPage(pages.state, id);
    gBenchTime = 0.0;
    pages.renderTurn();
    if (!offscreenHasContext()) {
        bench.SkipWithError("no OpenGL context");
        return;
    }
    // Nine seconds in, at 30 turns a second as the panel runs: the fountain
    // is full (particles live eight seconds), so every iteration draws as
    // many as the scene ever has, however many iterations there are; the
    // ride is under way.
    for (int i = 0; i < 9 * 30; ++i) {
        gBenchTime += 1.0 / 30;
        pages.renderTurn();
    }
    for (auto _ : bench) {
        gBenchTime += 1.0 / 30;
        pages.renderTurn();
        benchmark::DoNotOptimize(pages.state->display.mainFrame->pixels[0]);
    }
    bench.SetLabel(offscreenBackendName());
}

void BM_SceneFrame_lorenz(benchmark::State& bench) {
    sceneFrame(bench, kPageLorenz);
}
void BM_SceneFrame_particles(benchmark::State& bench) {
    sceneFrame(bench, kPageParticles);
}
void BM_SceneFrame_rc(benchmark::State& bench) {
    sceneFrame(bench, kPageRide);
}

void BM_SceneFrame_peer(benchmark::State& bench) {
    offscreenChooseRendererThreads();
    std::vector<uint32_t> pixels;
    Frame frame = frameOver(&pixels, 320, 240);
    offscreenStart(&frame, kOffscreenCreateContext);
    if (!offscreenHasContext()) {
        bench.SkipWithError("no OpenGL context");
        offscreenStop();
        return;
    }
    std::vector<uint8_t> rgb(offscreenReadBufferSize(320, 240));
    glViewport(0, 0, 320, 240);
    for (auto _ : bench) {
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        benchmark::DoNotOptimize(rgb[0]);
    }
    bench.SetLabel(offscreenBackendName());
    offscreenStop();
}
}  // namespace

BENCHMARK(BM_SceneFrame_lorenz)->Name("BM_SceneFrame/ours/lorenz")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrame_particles)
    ->Name("BM_SceneFrame/ours/particles")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrame_rc)->Name("BM_SceneFrame/ours/rc")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrame_peer)->Name("BM_SceneFrame/peer")->Unit(benchmark::kMicrosecond);
