// A full render turn of the page launcher (with the hover shadow under the
// cursor), of the exit question over it and of the clock page on the
// default skin, 320 x 240.
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench_pages.h"
#include "pages/clock_page.h"
#include "pages/exit_page.h"
#include "ui/controls.h"

namespace {

// Every page of the launcher's grid counts as there, so that all twelve
// icons are drawn.
struct PagesState : BenchPages {
    PagesState() {
        open(false, [](BenchPages* pages) {
            for (PageRecord& rec : pages->state->pages) {
                if (rec.open != nullptr) continue;
                rec.open = [](AppState*, Frame*, void*) -> int32_t { return 1; };
            }
            return true;
        });
    }
};

void BM_LauncherRender(benchmark::State& bench) {
    PagesState pages;
    if (!pages.ok) {
        bench.SkipWithError("pages could not be opened");
        return;
    }
    showPage(pages.state, kPageAccess);
    // The cursor rests on the browser icon, the second of the grid.
    pages.state->cursor.mode = 1;
    pages.state->cursor.x = 80 + 20;
    pages.state->cursor.y = 8 + 20;
    for (auto _ : bench) {
        pages.renderTurn();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LauncherRender)->Name("BM_LauncherRender/ours")->Unit(benchmark::kMicrosecond);

void BM_ExitRender(benchmark::State& bench) {
    PagesState pages;
    if (!pages.ok) {
        bench.SkipWithError("pages could not be opened");
        return;
    }
    showPage(pages.state, kPageAccess);
    setOverlay(pages.state, kPageExit);
    // The cursor rests on the "yes" button.
    const Control* yes = controlAt(&pages.state->ui, kPageExit, kExitYes);
    pages.state->cursor.mode = 1;
    pages.state->cursor.x = controlX(yes) + 10;
    pages.state->cursor.y = controlY(yes) + 10;
    for (auto _ : bench) {
        pages.renderTurn();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExitRender)->Name("BM_ExitRender/ours")->Unit(benchmark::kMicrosecond);

void BM_ClockRender(benchmark::State& bench) {
    PagesState pages;
    if (!pages.ok) {
        bench.SkipWithError("pages could not be opened");
        return;
    }
    showPage(pages.state, kPageClock);
    for (auto _ : bench) {
        pages.renderTurn();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClockRender)->Name("BM_ClockRender/ours")->Unit(benchmark::kMicrosecond);

}  // namespace
