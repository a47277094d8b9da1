// A full render turn of the Browser page (background, page, figures) on the
// default skin over a folder of 1000 files scrolled to its middle ("ours")
// and over one of 10 from its top ("short"). The two must cost nearly the same: a frame
// draws the rows shown, and the folder was read once when it was opened.
// The file names are alike in both folders (only their numbers differ).
// "video" is "ours" over a picture that changes every frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_pages.h"
#include "pages/browser_page.h"
#include "playlist/fs_model.h"

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

struct BrowserPageState : BenchPages {
    std::string folder;

    BrowserPageState(int files, int firstRow) {
        char name[] = "/tmp/quorbel-bench-browser-XXXXXX";
        if (mkdtemp(name) == nullptr) return;
        folder = name;
        for (int i = 0; i < files; ++i) {
            char path[512];
            std::snprintf(path, sizeof path, "%s/%04d Harbour Lights - Morning Tide.mp3", name, i);
            const int fd = ::open(path, O_CREAT | O_WRONLY, 0644);
            if (fd < 0) return;
            if (ftruncate(fd, 4000000 + i) != 0) std::perror("ftruncate");
            ::close(fd);
        }
        open(false, [](BenchPages*) { return true; });
        if (!ok || state->library.browser == nullptr) {
            ok = false;
            return;
        }
        ok = navigateTo(state->library.browser, folder.c_str()) >= 1 &&
             static_cast<int>(state->library.browser->current->files.size()) == files;
        state->library.browser->current->firstRow = firstRow;
        showPage(state, kPageBrowser);
    }
    ~BrowserPageState() {
        if (!folder.empty()) nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
};

// With `moving`, the picture behind changes every frame (video), so the
// softened copy of it cannot be reused.
void runPage(benchmark::State& bench, int files, int firstRow, bool moving = false) {
    BrowserPageState page(files, firstRow);
    if (!page.ok) {
        bench.SkipWithError("the browser page could not be opened on its folder");
        return;
    }
    page.renderTurn();
    Frame* frame = page.state->display.mainFrame;
    uint32_t tick = 0;
    for (auto _ : bench) {
        frameDrawBackground(page.state, frame);
        if (moving) frameRow(frame, 120)[160] = ++tick;
        browserPageRender(page.state, frame, browserPageData(page.state));
        frameDrawFigures(page.state, frame);
        benchmark::DoNotOptimize(frame->pixels);
    }
}

void BM_BrowserRender_ours(benchmark::State& bench) {
    runPage(bench, 1000, 500);
}
void BM_BrowserRender_short(benchmark::State& bench) {
    runPage(bench, 10, 0);
}
void BM_BrowserRender_video(benchmark::State& bench) {
    runPage(bench, 1000, 500, true);
}

}  // namespace

BENCHMARK(BM_BrowserRender_ours)->Name("BM_BrowserRender/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowserRender_short)->Name("BM_BrowserRender/short")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowserRender_video)->Name("BM_BrowserRender/video")->Unit(benchmark::kMicrosecond);
