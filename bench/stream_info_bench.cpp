// One stream-information refresh on a playing film with three chapters, two
// audio tracks and a subtitle track, beside libvlc's own track query of the
// same medium (the refresh's largest single read).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/actions.h"
#include "core/app_state.h"
#include "core/pages.h"
#include "media/media_actions.h"
#include "media/media_open.h"
#include "media/player_session.h"
#include "media/stream_info.h"
#include "platform/platform.h"
#include "support/chaptered_media.h"
#include "ui/notices.h"

namespace {

// The media engine's part of the program state, playing the film until the
// process ends (libvlc keeps its plugins for the whole run anyway).
struct PlayingFilm {
    AppState* state = nullptr;
    bool ready = false;

    PlayingFilm() {
        char folder[] = "/tmp/quorbel-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        const std::string film = writeChapteredFilm(folder);
        if (film.empty()) return;
        setenv(kVlcArgsVariable, "--aout=adummy --quiet", 1);
        state = appStateNew();
        state->loop.tickEvent = eventCreate();
        state->video.frameReadyEvent = eventCreate();
        state->renderMutex = mutexCreate();
        state->mediaMutex = mutexCreate();
        state->video.mutex = mutexCreate();
        state->ui.statusNotices = noticeListNew(kNoticeMaxLines, 0);
        state->player = playerSessionNew();
        if (playerStart(state->player) != 1) return;
        PlayerSession* p = state->player;
        state->video.decodeFrame = lNewFrame(nullptr, p->videoWidth, p->videoHeight, 6);
        state->video.displayFrame = lNewFrame(nullptr, p->videoWidth, p->videoHeight, 6);
        state->video.decodePixels = state->video.decodeFrame->pixels;
        state->video.displayPixels = state->video.displayFrame->pixels;
        state->video.bytes = static_cast<uint32_t>(state->video.displayFrame->bufferLength);
        resetHistory(state);
        actionsInstall(state);
        mediaInstallActions(state);
        state->loop.running.store(1);
        mutexLock(state->mediaMutex);
        const int opened = playerOpenAndPlay(state, film.c_str(), nullptr);
        mutexUnlock(state->mediaMutex);
        if (opened != 1) return;
        // libvlc learns the tracks over the first moments of playback.
        for (int i = 0; i < 400 && !ready; ++i) {
            platSleepMs(10);
            refreshStreamInfo(state);
            const StreamInfo& info = p->info;
            ready = info.chapters.chapterCount.load() == 3 && info.codec.audio != nullptr &&
                    info.codec.audio->count == 2 && info.codec.streamCount == 4;
        }
        // libvlc holds the film open; the folder need not outlive the start.
        std::system((std::string("rm -rf '") + folder + "'").c_str());
        // Paused, so that the film is still there however long the run takes.
        playerTogglePause(p);
    }
};

PlayingFilm& film() {
    static PlayingFilm playing;
    return playing;
}

void BM_StreamInfoRefresh_ours(benchmark::State& bench) {
    PlayingFilm& f = film();
    if (!f.ready) {
        bench.SkipWithError("the film did not play (ffmpeg and libvlc are needed)");
        return;
    }
    for (auto _ : bench) {
        refreshStreamInfo(f.state);
        benchmark::DoNotOptimize(f.state->player->info.codec.streams);
    }
}
BENCHMARK(BM_StreamInfoRefresh_ours)
    ->Name("BM_StreamInfoRefresh/ours")
    ->Unit(benchmark::kMicrosecond);

void BM_StreamInfoRefresh_peer(benchmark::State& bench) {
    PlayingFilm& f = film();
    if (!f.ready) {
        bench.SkipWithError("the film did not play (ffmpeg and libvlc are needed)");
        return;
    }
    for (auto _ : bench) {
        libvlc_media_track_t** tracks = nullptr;
        const unsigned n = libvlc_media_tracks_get(f.state->player->media, &tracks);
        benchmark::DoNotOptimize(tracks);
        libvlc_media_tracks_release(tracks, n);
    }
}
BENCHMARK(BM_StreamInfoRefresh_peer)
    ->Name("BM_StreamInfoRefresh/peer")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
