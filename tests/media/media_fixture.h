// A program state with a real libvlc instance (silent audio output), the two
// video frames, the locks and events of the media engine, the status notices
// and the media actions: what the main loop would give the engine, without a
// display. pump() does the main loop's picture hand-over and due actions.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/actions.h"
#include "core/app_state.h"
#include "core/pages.h"
#include "media/media_actions.h"
#include "media/media_open.h"
#include "media/player_session.h"
#include "media/video_sink.h"
#include "platform/platform.h"
#include "ui/notices.h"

inline std::string mediaFile(const char* name) {
    return std::string(QUORBEL_TEST_DATA) + "/media/" + name;
}

class MediaFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Tests play into ALSA's null device: silent, but with a volume.
        // QUORBEL_TEST_VLC_ARGS adds to that (make tsan: one decoding thread
        // per codec, see tests/tsan.supp).
        std::string args = "--aout=alsa --alsa-audio-device=null --quiet";
        if (const char* extra = std::getenv("QUORBEL_TEST_VLC_ARGS"))
            args += std::string(" ") + extra;
        setenv(kVlcArgsVariable, args.c_str(), 1);
        // libvlc unloads its plugins with its last instance, and what they
        // keep for the whole process then reads as leaked. One instance held
        // for the whole run keeps them loaded.
        static libvlc_instance_t* const keeper = libvlc_new(0, nullptr);
        (void)keeper;
    }

    void SetUp() override {
        state = appStateNew();
        ASSERT_NE(state, nullptr);
        state->loop.tickEvent = eventCreate();
        state->video.frameReadyEvent = eventCreate();
        state->renderMutex = mutexCreate();
        state->mediaMutex = mutexCreate();
        state->video.mutex = mutexCreate();
        state->ui.statusNotices = noticeListNew(kNoticeMaxLines, 0);
        state->player = playerSessionNew();
        ASSERT_EQ(playerStart(state->player), 1);
        PlayerSession* p = state->player;
        state->video.decodeFrame =
            lNewFrame(nullptr, p->videoWidth, p->videoHeight, kPixFormatVideo);
        state->video.displayFrame =
            lNewFrame(nullptr, p->videoWidth, p->videoHeight, kPixFormatVideo);
        panel = lNewFrame(nullptr, p->videoWidth, p->videoHeight, kPixFormatArgb);
        ASSERT_TRUE(state->video.decodeFrame && state->video.displayFrame && panel);
        state->video.decodePixels = state->video.decodeFrame->pixels;
        state->video.displayPixels = state->video.displayFrame->pixels;
        state->video.bytes = static_cast<uint32_t>(state->video.displayFrame->bufferLength);
        state->audioOnly = 1;
        resetHistory(state);
        actionsInstall(state);
        mediaInstallActions(state);
        state->loop.running.store(1);
        markActivity(state);
    }

    void TearDown() override {
        PlayerSession* p = state->player;
        if (p->playState.load() != kPlayStopped) playerStop(p);
        playerShutdown(p);
        EXPECT_EQ(p->refusedCalls.load(), 0) << "libvlc was driven from one of its own threads";
        state->loop.running.store(0);
        videoSinkRelease(state);
        lDeleteFrame(state->video.decodeFrame);
        lDeleteFrame(state->video.displayFrame);
        lDeleteFrame(panel);
        noticeListFree(state->ui.statusNotices);
        mutexFree(state->video.mutex);
        mutexFree(state->mediaMutex);
        mutexFree(state->renderMutex);
        eventFree(state->video.frameReadyEvent);
        eventFree(state->loop.tickEvent);
        for (PageRecord& rec : state->pages) {
            std::free(rec.data);
            std::free(rec.name);
        }
        playerSessionFree(state->player);
        appStateFree(state);
    }

    /** Opens and plays `path` as playEntry does, without a playlist. */
    int open(const std::string& path, int audioOnly) {
        state->audioOnly = audioOnly;
        mutexLock(state->mediaMutex);
        const int result = playerOpenAndPlay(state, path.c_str(), nullptr);
        mutexUnlock(state->mediaMutex);
        return result;
    }

    /** One main-loop wake-up: the newest picture is taken over, then due
     *  actions run. Returns true when a picture was taken. */
    bool pump(int waitMs = 5) {
        bool picture = false;
        PlayerSession* p = state->player;
        if (p->mediaReady.load() && p->playState.load() > kPlayStopped &&
            p->playState.load() != kPlayPaused && eventWait(state->video.frameReadyEvent, waitMs)) {
            videoCopyPicture(state);
            picture = true;
        } else {
            platSleepMs(waitMs);
        }
        runDueActions(state, nowMs(state));
        return picture;
    }

    /** Pumps until `done` holds or `timeoutMs` passed; returns `done()`. */
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
        const uint64_t end = platMonotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000u;
        while (!done()) {
            if (platMonotonicNs() > end) return false;
            pump();
        }
        return true;
    }

    /** Pumps until `count` more pictures were taken (or the time is up). */
    int pumpPictures(int count, int timeoutMs) {
        const uint64_t end = platMonotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000u;
        int taken = 0;
        while (taken < count && platMonotonicNs() < end)
            if (pump()) ++taken;
        return taken;
    }

    /** True when a status notice holds `fragment`. */
    bool posted(const char* fragment) {
        NoticeList* list = state->ui.statusNotices;
        mutexLock(list->lock);
        bool found = false;
        for (int i = 0; i < list->lineCount && !found; ++i)
            found = std::strstr(list->lines[i].text, fragment) != nullptr;
        mutexUnlock(list->lock);
        return found;
    }

    AppState* state = nullptr;
    Frame* panel = nullptr;
};
