// A full render turn (background, page, figures) of the playlists shelf
// with seven covers in view, and of the Playlists page over a library of
// 1000 playlists scrolled to its end ("ours") and of 10 ("short"). The
// Playlists page must cost the same for both: a frame depends on the rows
// shown, never on the size of the library.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_pages.h"
#include "pages/playlists_page.h"
#include "pages/shelf_page.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

namespace {

constexpr int kTracksEach = 12;
constexpr int kWithArt = 10;

struct LibraryState : BenchPages {
    LibraryState(int playlists, PageId page) {
        open(true, [playlists](BenchPages* pages) {
            return static_cast<LibraryState*>(pages)->fill(playlists);
        });
        if (!ok) return;
        showPage(state, page);
    }

    // Playlists of titled tracks whose metadata counts as retrieved (names of
    // one width, so that both libraries draw the same text); the
    // first track of each of the last ten (all that are ever in view) has
    // artwork, so every playlist shown has a cover.
    bool fill(int playlists) {
        char name[64];
        char path[96];
        for (int p = 1; p < playlists; ++p) {  // the root playlist is the first
            std::snprintf(name, sizeof name, "Playlist number %04d", p);
            if (playlistManagerCreate(state->library.playlists, name) == nullptr) return false;
        }
        for (int p = 0; p < playlists; ++p) {
            Playlist* list = playlistManagerGet(state->library.playlists, p);
            for (int i = 0; i < kTracksEach; ++i) {
                std::snprintf(path, sizeof path, "/music/list %d/track %02d.mp3", p, i);
                if (playlistAdd(list, path) < 0) return false;
                playlistSetTitle(list, i, "Harbour Lights - Morning Tide", true);
                tagAdd(state->library.tagStore, path, kTagFileName, "x.mp3", true);
                if (i == 0 && p >= playlists - kWithArt && !attachArt(path, 248, p)) return false;
            }
        }
        return true;
    }
};

void BM_ShelfRender_ours(benchmark::State& bench) {
    LibraryState shelf(7, kPagePlaylistsShelf);
    if (!shelf.ok) {
        bench.SkipWithError("the shelf could not be opened");
        return;
    }
    shelfMoveTo(shelf.state, kPagePlaylistsShelf, 3);  // three covers on each side
    shelf.renderTurn();
    for (auto _ : bench) {
        shelf.renderTurn();
        benchmark::DoNotOptimize(shelf.state->display.mainFrame->pixels);
    }
}

void runPlaylists(benchmark::State& bench, int playlists) {
    LibraryState page(playlists, kPagePlaylists);
    if (!page.ok) {
        bench.SkipWithError("the playlists page could not be opened");
        return;
    }
    playlistsPageMoveTo(page.state, playlists - 4);
    page.renderTurn();  // thumbnails are made once, as the first frame shows them
    for (auto _ : bench) {
        page.renderTurn();
        benchmark::DoNotOptimize(page.state->display.mainFrame->pixels);
    }
}

void BM_PlaylistsPageRender_ours(benchmark::State& bench) {
    runPlaylists(bench, 1000);
}
void BM_PlaylistsPageRender_short(benchmark::State& bench) {
    runPlaylists(bench, 10);
}

}  // namespace

BENCHMARK(BM_ShelfRender_ours)->Name("BM_ShelfRender/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaylistsPageRender_ours)
    ->Name("BM_PlaylistsPageRender/ours")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaylistsPageRender_short)
    ->Name("BM_PlaylistsPageRender/short")
    ->Unit(benchmark::kMicrosecond);
