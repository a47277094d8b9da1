// A full render turn of the Playlist page (background, page, figures) on the
// default skin: artwork rows at zoom 0.3 and text rows at zoom 0, on a
// 100,000-track playlist scrolled to its end ("ours") and on a 10-track one
// ("short"). The two must cost the same: a frame depends on the rows shown,
// never on the length of the list. The rows' text is alike in both lists
// (only the track numbers differ), so the figures compare list lengths, not
// titles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_pages.h"
#include "media/player_session.h"
#include "pages/playlist_page.h"
#include "playlist/library.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/draw.h"

namespace {

constexpr int kShown = 10;
constexpr const char* kTitle =
    "Harbour Lights - Morning Tide (Live at the Pier)";  // rows on screen at zoom 0; the art rows
                                                         // are the first of them

struct PlaylistPageState : BenchPages {
    explicit PlaylistPageState(int tracks) {
        open(true, [tracks](BenchPages* pages) {
            return static_cast<PlaylistPageState*>(pages)->fill(tracks);
        });
        if (!ok) return;
        showPage(state, kPagePlaylist);
        ok = playlistPageData(state) != nullptr;
    }

    // Titled tracks with artist, album and length; the last screenful has
    // artwork of its own and one of them plays. All count as retrieved, so
    // the worker has nothing to fetch.
    bool fill(int tracks) {
        Playlist* list =
            playlistManagerGet(state->library.playlists, state->library.displayedPlaylist);
        TrackTagStore* store = state->library.tagStore;
        char path[64];
        for (int i = 0; i < tracks; ++i) {
            std::snprintf(path, sizeof path, "/music/artist %d/track %06d.mp3", i % 97, i);
            const int at = playlistAdd(list, path);
            if (at < 0) return false;
            playlistSetTitle(list, at, kTitle, true);
            tagAdd(store, path, kTagArtist, "Some Artist", true);
            tagAdd(store, path, kTagAlbum, "Some Album", true);
            tagAdd(store, path, kTagLength, "3:45", true);
            tagAdd(store, path, kTagFileName, "x.mp3", true);
            if (i >= tracks - kShown && !attachArt(path, 219, i)) return false;
        }
        list->view->playing = tracks - kShown + 1;
        state->player->position.store(0.3f);
        return true;
    }
};

void runPage(benchmark::State& bench, int tracks, float zoom) {
    PlaylistPageState page(tracks);
    if (!page.ok) {
        bench.SkipWithError("the playlist page could not be opened");
        return;
    }
    playlistPageSetZoom(page.state, zoom);
    playlistPageScrollTo(page.state, tracks - kShown);
    page.renderTurn();  // thumbnails are made once, as the first frame shows them
    for (auto _ : bench) {
        page.renderTurn();
        benchmark::DoNotOptimize(page.state->display.mainFrame->pixels);
    }
}

void BM_PlaylistPageArt_ours(benchmark::State& bench) {
    runPage(bench, 100000, 0.3f);
}
void BM_PlaylistPageArt_short(benchmark::State& bench) {
    runPage(bench, kShown, 0.3f);
}
void BM_PlaylistPageText_ours(benchmark::State& bench) {
    runPage(bench, 100000, 0.0f);
}
void BM_PlaylistPageText_short(benchmark::State& bench) {
    runPage(bench, kShown, 0.0f);
}

}  // namespace

BENCHMARK(BM_PlaylistPageArt_ours)->Name("BM_PlaylistPageArt/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaylistPageArt_short)
    ->Name("BM_PlaylistPageArt/short")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaylistPageText_ours)
    ->Name("BM_PlaylistPageText/ours")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaylistPageText_short)
    ->Name("BM_PlaylistPageText/short")
    ->Unit(benchmark::kMicrosecond);
