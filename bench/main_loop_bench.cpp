// One main-loop turn with nothing to draw, and what an idle program costs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <thread>

#include "core/actions.h"
#include "core/main_loop.h"
#include "core/pages.h"
#include "display/display.h"
#include "platform/platform.h"
#include "ui/image_cache.h"

namespace {

struct LoopState {
    AppState* state = nullptr;
    bool ok = false;
    LoopState() {
        state = appStateNew();
        if (state == nullptr || !displayOpenLibrary(state)) return;
        PixRegion region{{0, 239, 0, 319, 0, 0, 0, 0}};
        state->deviceId =
            lSelectDevice(state->displayHandle, "NULL", "NULL", 320, 240, 7, 0, &region);
        state->player = &state->session;
        playerSessionReset(state->player);
        if (!uiStart(state)) return;
        pagesRegisterAll(state, state->mainFrame);
        actionsInstall(state);
        state->running.store(1);
        pagesOpenAll(state);
        state->idleDisabled = 1;
        ok = state->deviceId != 0;
    }
    ~LoopState() {
        if (state == nullptr) return;
        state->running.store(0);
        killFrameTimer(state);
        pagesCloseAll(state);
        uiStop(state);
        if (state->deviceId != 0) lCloseDevice(state->displayHandle, state->deviceId);
        displayCloseLibrary(state);
        appStateFree(state);
    }
};

void BM_MainLoopTurn(benchmark::State& bench) {
    LoopState loop;
    if (!loop.ok) {
        bench.SkipWithError("no display library");
        return;
    }
    for (auto _ : bench) {
        eventSet(loop.state->tickEvent);
        benchmark::DoNotOptimize(mainLoopTurn(loop.state, 0));
    }
}
BENCHMARK(BM_MainLoopTurn)->Name("BM_MainLoopTurn/ours")->Unit(benchmark::kMicrosecond);

// CPU time the main thread spends over two seconds of idling on the slow
// timer: the wait must sleep, not spin.
void BM_IdleLoopCpu(benchmark::State& bench) {
    LoopState loop;
    if (!loop.ok) {
        bench.SkipWithError("no display library");
        return;
    }
    double cpuMs = 0;
    for (auto _ : bench) {
        loop.state->frameTimer.store(timerStartPeriodic(
            9999, [](void* user) { eventSet(static_cast<AppState*>(user)->tickEvent); },
            loop.state));
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        const uint64_t end = platMonotonicNs() + 2000000000ull;
        while (platMonotonicNs() < end) mainLoopTurn(loop.state, 1500);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        killFrameTimer(loop.state);
        cpuMs = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
    }
    bench.counters["cpu_ms_per_2s"] = cpuMs;
}
BENCHMARK(BM_IdleLoopCpu)
    ->Name("BM_IdleLoopCpu/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
