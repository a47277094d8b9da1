// One main-loop turn with nothing to draw, and what an idle program costs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <thread>

#include "app/handlers.h"
#include "app/page_table.h"
#include "core/actions.h"
#include "core/main_loop.h"
#include "core/pages.h"
#include "display/display.h"
#include "media/player_session.h"
#include "platform/platform.h"
#include "ui/image_cache.h"

namespace {

// Sets up a program that can turn its main loop, and takes it down again. ok becomes true only at
// the end, so a case must check it before using state.
struct LoopState {
    AppState* state = nullptr;
    bool ok = false;
    LoopState() {
        state = appStateNew();
        if (state == nullptr || !displayOpenLibrary(state)) return;
        PixRegion region{{0, 239, 0, 319, 0, 0, 0, 0}};
        // The region's 239 and 319 are the last row and column of the 320 x 240 display.
        state->display.deviceId =
            lSelectDevice(state->display.handle, "NULL", "NULL", 320, 240, 7, 0, &region);
        state->player = playerSessionNew();
        playerSessionReset(state->player);
        if (!uiStart(&state->ui)) return;
        pagesRegisterAll(state, state->display.mainFrame);
        appInstallHandlers(state);
        state->loop.running.store(1);
        pagesOpenAll(state);
        state->timing.idleDisabled = 1;
        ok = state->display.deviceId != 0;
    }
    ~LoopState() {
        if (state == nullptr) return;
        // Undone roughly in reverse: the timer stops before the pages close, the device closes
        // before its library, and state goes last because the other steps reach their objects
        // through it.
        state->loop.running.store(0);
        killFrameTimer(state);
        pagesCloseAll(state);
        uiStop(&state->ui);
        if (state->display.deviceId != 0)
            lCloseDevice(state->display.handle, state->display.deviceId);
        displayCloseLibrary(state);
        playerSessionFree(state->player);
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
        // Set anew for each turn, so the measured time includes setting the event.
        eventSet(loop.state->loop.tickEvent);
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
        startFrameTimerPeriod(loop.state, 9999);
        timespec a{}, b{};
        // This clock counts only the calling thread's CPU time: sleeping adds nothing, and neither
        // does work on other threads.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        // Two seconds in nanoseconds. The end is checked between turns, so the last turn may run
        // past it.
        const uint64_t end = platMonotonicNs() + 2000000000ull;
        while (platMonotonicNs() < end) mainLoopTurn(loop.state, 1500);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        killFrameTimer(loop.state);
        // The nanosecond part may be negative and still come out right: from 1.9 s to 2.1 s it is
        // 1000 - 800 = 200 ms.
        cpuMs = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
    }
    bench.counters["cpu_ms_per_2s"] = cpuMs;
}
// One iteration is fixed because each takes two seconds and cpuMs keeps only the last result.
BENCHMARK(BM_IdleLoopCpu)
    ->Name("BM_IdleLoopCpu/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
