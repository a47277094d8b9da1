// Render turns of the Config page, the image viewer showing a 4000 x 3000
// photo already decoded, and Tetris mid-game, 320 x 240 on the default skin;
// and decoding that photo with the display library's loader beside
// libjpeg-turbo's own decoder.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_pages.h"
#include "pages/image_viewer_page.h"
#include "pages/tetris_page.h"

#ifdef QUORBEL_HAVE_TURBOJPEG
#include <turbojpeg.h>
#endif

namespace {

// Opens the pages with a setup step that prepares nothing and accepts at once. A failed open shows
// in ok, which each benchmark tests before it uses state.
struct UtilityPages : BenchPages {
    UtilityPages() {
        open(false, [](BenchPages*) { return true; });
    }
};

// A 4000 x 3000 photo-like JPEG (smooth gradients with fine texture) in a
// folder of its own, written once per process.
struct Photo {
    std::string dir;
    std::string path;
    // Set only once the whole JPEG is on disk. It stays false when libjpeg-turbo is not built in,
    // and the benchmarks that need the photo then skip themselves.
    bool ok = false;
    // The file goes first because rmdir removes only an empty folder. Both names stay empty if no
    // folder was made, so nothing is removed then.
    ~Photo() {
        if (!path.empty()) unlink(path.c_str());
        if (!dir.empty()) rmdir(dir.c_str());
    }
    Photo() {
        // A writable array, since mkdtemp puts the chosen name in place of the X's.
        char name[] = "/tmp/quorbel-bench-XXXXXX";
        if (mkdtemp(name) == nullptr) return;
        dir = name;
        path = dir + "/photo.jpg";
        const int w = 4000, h = 3000;
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                // Red rises from left to right and green from top to bottom, each from 0 to 254:
                // at x = 3999, 3999 * 255 / 4000 gives 254.
                p[0] = static_cast<unsigned char>(x * 255 / w);
                p[1] = static_cast<unsigned char>(y * 255 / h);
                // Blue carries the texture, in steps of 4 from 64 to 188: x = 5 and y = 3 give 5 ^
                // 3 = 6, hence 88.
                p[2] = static_cast<unsigned char>(((x ^ y) & 31) * 4 + 64);
            }
        }
#ifdef QUORBEL_HAVE_TURBOJPEG
        tjhandle tj = tjInitCompress();
        // Null here makes tjCompress2 allocate the output itself, so the buffer must go back
        // through tjFree.
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tj != nullptr &&
            tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0) == 0) {
            FILE* f = std::fopen(path.c_str(), "wb");
            ok = f != nullptr && std::fwrite(jpeg, 1, size, f) == size;
            if (f != nullptr) std::fclose(f);
        }
        tjFree(jpeg);
        if (tj != nullptr) tjDestroy(tj);
#endif
    }
};

// The photo is made on the first call, which the benchmarks make before their timed loops, and its
// file is removed when the process exits normally.
Photo& photo() {
    static Photo p;
    return p;
}

void BM_ConfigRender(benchmark::State& bench) {
    UtilityPages pages;
    if (!pages.ok) {
        bench.SkipWithError("pages could not be opened");
        return;
    }
    showPage(pages.state, kPageConfig);
    for (auto _ : bench) {
        pages.renderTurn();
        // Makes the compiler treat the drawn pixels as read, so the writes of a turn cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConfigRender)->Name("BM_ConfigRender/ours")->Unit(benchmark::kMicrosecond);

void BM_ViewerRender(benchmark::State& bench) {
    UtilityPages pages;
    // The pages are tested first, so no photo is encoded when they did not open.
    if (!pages.ok || !photo().ok) {
        bench.SkipWithError("pages or the photo could not be made");
        return;
    }
    if (!imageViewerShowFile(pages.state, photo().path.c_str())) {
        bench.SkipWithError("the viewer did not show the photo");
        return;
    }
    for (auto _ : bench) {
        pages.renderTurn();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewerRender)->Name("BM_ViewerRender/ours")->Unit(benchmark::kMicrosecond);

void BM_TetrisRender(benchmark::State& bench) {
    UtilityPages pages;
    if (!pages.ok) {
        bench.SkipWithError("pages could not be opened");
        return;
    }
    showPage(pages.state, kPageTetris);
    TetrisGame* game = static_cast<TetrisPageData*>(pageData(pages.state, kPageTetris))->game;
    // The new game must come before the fill below, which writes straight into its board. A cell
    // whose column and row add up to a multiple of five stays 0; the others get 1 to 7 by column,
    // so column 3 gets 4.
    tetrisNewGame(game, nowMs(pages.state), 1);
    // Half the board filled, a row in five with a gap so none clears.
    for (int r = kTetrisRows / 2; r < kTetrisRows; ++r)
        for (int c = 0; c < kTetrisColumns; ++c) game->board[c][r] = (c + r) % 5 ? 1 + c % 7 : 0;
    for (auto _ : bench) {
        pages.renderTurn();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TetrisRender)->Name("BM_TetrisRender/ours")->Unit(benchmark::kMicrosecond);

void BM_ViewerDecodeOurs(benchmark::State& bench) {
    PixLib* lib = lOpen("qrbskin/data/", "qrbskin/data/");
    if (lib == nullptr || !photo().ok) {
        bench.SkipWithError("no library or photo");
        // The library may have opened while the photo is missing, so it is closed on this path
        // too.
        if (lib != nullptr) lClose(lib);
        return;
    }
    for (auto _ : bench) {
        Frame* f = lNewImage(lib, photo().path.c_str(), kPixFormatArgb);
        if (f == nullptr) {
            bench.SkipWithError("the photo did not load");
            // Leaves the loop rather than the function, so that the library is still closed below.
            break;
        }
        benchmark::DoNotOptimize(f->pixels);
        // Freed in every iteration, so memory does not grow with the iteration count; the time of
        // freeing is part of the result.
        lDeleteFrame(f);
    }
    lClose(lib);
}
BENCHMARK(BM_ViewerDecodeOurs)->Name("BM_ViewerDecode/ours")->Unit(benchmark::kMillisecond);

#ifdef QUORBEL_HAVE_TURBOJPEG
// The same file read and decoded by libjpeg-turbo into 32-bit pixels, into
// a new buffer each time as a viewer showing a new picture needs one.
void BM_ViewerDecodePeer(benchmark::State& bench) {
    if (!photo().ok) {
        bench.SkipWithError("no photo");
        return;
    }
    tjhandle tj = tjInitDecompress();
    for (auto _ : bench) {
        // Plain new[] leaves the 48,000,000 bytes unset; std::make_unique would zero them first
        // and add that to the measured time.
        std::unique_ptr<unsigned char[]> out(new unsigned char[4000u * 3000u * 4u]);
        FILE* f = std::fopen(photo().path.c_str(), "rb");
        std::vector<unsigned char> jpeg;
        if (f != nullptr) {
            std::fseek(f, 0, SEEK_END);
            jpeg.resize(static_cast<size_t>(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            // A short read empties the buffer, so that the single test below covers a file that
            // did not open, a partial read and a failed decode.
            if (std::fread(jpeg.data(), 1, jpeg.size(), f) != jpeg.size()) jpeg.clear();
            std::fclose(f);
        }
        // The 0 between width and height is the row pitch and means packed rows, here 4000 * 4 =
        // 16000 bytes, which matches the size of the buffer.
        if (jpeg.empty() || tjDecompress2(tj, jpeg.data(), jpeg.size(), out.get(), 4000, 0, 3000,
                                          TJPF_BGRA, 0) != 0) {
            bench.SkipWithError("libjpeg-turbo could not decode the photo");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    tjDestroy(tj);
}
BENCHMARK(BM_ViewerDecodePeer)->Name("BM_ViewerDecode/peer")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
