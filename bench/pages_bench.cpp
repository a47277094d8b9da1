// A full render turn of the page launcher (with the hover shadow under the
// cursor) and of the clock page on the default skin, 320 x 240.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>

#include "core/actions.h"
#include "core/frame_background.h"
#include "core/pages.h"
#include "pages/clock_page.h"
#include "ui/image_cache.h"

namespace {

// The program's pages opened on the default skin, every page of the
// launcher's grid counted as there, so that all twelve icons are drawn.
struct PagesState {
    AppState* state = nullptr;
    bool ok = false;
    char savedDir[4096] = {};
    PagesState() {
        if (getcwd(savedDir, sizeof savedDir) == nullptr || chdir(QUORBEL_SOURCE_DIR) != 0) return;
        state = appStateNew();
        if (state == nullptr) return;
        state->displayHandle = lOpen("qrbskin/data/", "qrbskin/data/");
        if (state->displayHandle == nullptr) return;
        state->mainFrame = lNewFrame(state->displayHandle, 320, 240, kPixFormatArgb);
        state->player = &state->session;
        playerSessionReset(state->player);
        if (state->mainFrame == nullptr || !uiStart(state)) return;
        pagesRegisterAll(state, state->mainFrame);
        for (PageRecord& rec : state->pages) {
            if (rec.open != nullptr) continue;
            rec.open = [](AppState*, Frame*, void*) -> int32_t { return 1; };
        }
        actionsInstall(state);
        state->running.store(1);
        pagesOpenAll(state);
        markActivity(state);
        ok = true;
    }
    ~PagesState() {
        if (state != nullptr) {
            state->running.store(0);
            pagesCloseAll(state);
            uiStop(state);
            lDeleteFrame(state->mainFrame);
            lClose(state->displayHandle);
            appStateFree(state);
        }
        if (savedDir[0] != '\0' && chdir(savedDir) != 0) perror("chdir");
    }
    void renderTurn() {
        Frame* frame = state->mainFrame;
        frameDrawBackground(state, frame);
        for (PageId id : {currentPage(state), currentOverlay(state)}) {
            for (PageRecord& rec : state->pages) {
                if (id != kPageNone && rec.inUse && rec.id == id && rec.render != nullptr &&
                    (rec.renderFlags.load() & kCbCallable))
                    rec.render(state, frame, rec.renderData);
            }
        }
        frameDrawFigures(state, frame);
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
    pages.state->cursorMode = 1;
    pages.state->cursorX = 80 + 20;
    pages.state->cursorY = 8 + 20;
    for (auto _ : bench) {
        pages.renderTurn();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LauncherRender)->Name("BM_LauncherRender/ours")->Unit(benchmark::kMicrosecond);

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
