// The player session against real libvlc and real media: playing, the
// decoded picture on the panel, visualisations, transport, volume, the end
// of a track and media libvlc cannot play.
#include <string>
#include <vector>

#include "media/media_path.h"
#include "media/video_sink.h"
#include "media/vlc_ops.h"
#include "media_fixture.h"
#include "support/temp_dir.h"

namespace {

// Extends the media fixture with what these tests share: reading back drawn and decoded pixels,
// and counting track ends. The tests open a medium, pump the loop until the expected state shows
// or a time limit passes, then check the session.
class PlayerTest : public MediaFixture {
protected:
    // Drops the top byte, so a comparison with 0 means black whatever that byte holds.
    uint32_t panelAt(int x, int y) { return frameRow(panel, y)[x] & 0xFFFFFFu; }
    // Returns a copy, so a picture taken now can be compared with one decoded later into the sink.
    std::vector<uint32_t> picture() {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(state->video.displayPixels);
        return std::vector<uint32_t>(p, p + state->video.bytes / 4);
    }
    // Counts runs of the end-of-track action, then does what it does.
    void countTrackEnds() {
        // The lambda captures nothing, so the count has to be a static member.
        state->actions[kActionTrackEnded].handler = [](AppState* s) {
            ++endCount;
            trackEnded(s);
        };
        // A static count outlives the fixture object and would otherwise carry over from an
        // earlier test.
        endCount = 0;
    }
    static int endCount;
};
int PlayerTest::endCount = 0;

// Colour classes of the test pictures, tolerant of the codec's rounding.
enum Colour { kBlack, kRed, kGreen, kBlue, kWhite, kOther };
// A channel counts as high above 0xD0 and as low below 0x30; one in between makes the pixel
// kOther. 0xE01020 has red 224, green 16 and blue 32 and is kRed, while 0x801020 is kOther.
Colour classify(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    auto high = [](int v) { return v > 0xD0; };
    auto low = [](int v) { return v < 0x30; };
    if (low(r) && low(g) && low(b)) return kBlack;
    if (high(r) && low(g) && low(b)) return kRed;
    if (low(r) && high(g) && low(b)) return kGreen;
    if (low(r) && low(g) && high(b)) return kBlue;
    if (high(r) && high(g) && high(b)) return kWhite;
    return kOther;
}

TEST_F(PlayerTest, AudioFilesPlayToTheirEndAndArmTheEndOfTrack) {
    const struct {
        const char* file;
        int64_t seconds;
    } cases[] = {{"tone.wav", 1}, {"tone.ogg", 2}, {"tone.flac", 1}};
    countTrackEnds();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        endCount = 0;
        ASSERT_EQ(open(mediaFile(c.file), 1), 1);
        EXPECT_EQ(state->player->playState.load(), kPlayPlaying);
        ASSERT_TRUE(pumpUntil([&] { return endCount > 0; }, 5000));
        EXPECT_EQ(state->player->lengthSec.load(), c.seconds);
        // Gives a second, unwanted end of the same track time to arrive before the count is
        // checked to be exactly 1.
        pump(50);
        EXPECT_EQ(endCount, 1);
        EXPECT_EQ(state->player->playState.load(), kPlayStopped);
    }
}

TEST_F(PlayerTest, VideoLandsOnThePanelByItsOwnShape) {
    ASSERT_EQ(open(mediaFile("quad720.mp4"), 0), 1);
    // Stream information arrives through the deferred actions.
    ASSERT_TRUE(pumpUntil([&] { return state->player->sourceWidth.load() == 720; }, 3000));
    EXPECT_EQ(state->player->sourceHeight.load(), 576);
    ASSERT_GE(pumpPictures(3, 3000), 3);
    // The decoder's own picture reaches the sink, scaled by the program.
    int width = 0, height = 0;
    EXPECT_TRUE(videoSinkPlanarSize(state, &width, &height));
    EXPECT_EQ(width, 720);
    EXPECT_GE(height, 576);  // with the decoder's padding rows, left out when drawn
    EXPECT_LT(height, 576 + 16);
    // Here the 720 by 576 picture fills the 240 rows: 240 * 720 / 576 = 300 columns, which leaves
    // (320 - 300) / 2 = 10 on each side.
    state->aspectMode = 0;
    drawVideo(state, panel);
    // 300 wide at x 10: red, green / blue, white quadrants, black beside.
    EXPECT_EQ(classify(panelAt(10 + 75, 60)), kRed);
    EXPECT_EQ(classify(panelAt(10 + 225, 60)), kGreen);
    EXPECT_EQ(classify(panelAt(10 + 75, 180)), kBlue);
    EXPECT_EQ(classify(panelAt(10 + 225, 180)), kWhite);
    // Columns 9 and 10, and 309 and 310, lie on either side of the picture's edges, so a shift by
    // one pixel fails here.
    for (int y : {0, 120, 239}) {
        for (int x : {0, 9, 310, 319}) EXPECT_EQ(panelAt(x, y), 0u) << x << "," << y;
        EXPECT_NE(classify(panelAt(10, y)), kBlack) << y;
        EXPECT_NE(classify(panelAt(309, y)), kBlack) << y;
    }
    // The same decoded picture is drawn again. Only the red and blue quadrants are checked, since
    // green and white look the same after the swap.
    state->swapRedBlue = 1;
    drawVideo(state, panel);
    EXPECT_EQ(classify(panelAt(10 + 75, 60)), kBlue);
    EXPECT_EQ(classify(panelAt(10 + 75, 180)), kRed);
}

TEST_F(PlayerTest, LetterboxedVideoKeepsBlackRows) {
    ASSERT_EQ(open(mediaFile("quad320.mp4"), 0), 1);
    ASSERT_GE(pumpPictures(3, 3000), 3);
    state->aspectMode = 1;
    drawVideo(state, panel);
    // Black at rows 28 and 209 leaves at most rows 29 to 208 for the picture: 180 rows on 320
    // columns, which is 16:9.
    for (int x : {40, 280}) {
        EXPECT_EQ(panelAt(x, 0), 0u);
        EXPECT_EQ(panelAt(x, 28), 0u);
        EXPECT_EQ(panelAt(x, 209), 0u);
        EXPECT_EQ(panelAt(x, 239), 0u);
    }
    // One point at the top left and one at the bottom right also show that the picture is not
    // turned over.
    EXPECT_EQ(classify(panelAt(40, 40)), kRed);
    EXPECT_EQ(classify(panelAt(280, 200)), kWhite);
}

TEST_F(PlayerTest, VisualisationsDrawAMovingPicture) {
    for (int visual = 1; visual <= 5; ++visual) {
        SCOPED_TRACE(visual);
        state->visual = visual;
        clearVideoFrames(state);
        ASSERT_EQ(open(mediaFile("tone.ogg"), 1), 1);
        EXPECT_EQ(state->player->visualActive.load(), 1);
        ASSERT_GE(pumpPictures(4, 3000), 4);
        const std::vector<uint32_t> first = picture();
        ASSERT_GE(pumpPictures(6, 3000), 6);
        const std::vector<uint32_t> later = picture();
        size_t lit = 0;
        for (uint32_t p : later) lit += (p & 0xFFFFFFu) != 0;
        // More than one pixel in a hundred must be lit: for 76800 pixels, more than 768. A few
        // stray dots do not pass as a visualisation.
        EXPECT_GT(lit, later.size() / 100);
        EXPECT_NE(first, later);
        drawVideo(state, panel);  // the visualisation is the picture
        // The comparison is byte for byte, so the visualisation must reach the panel unscaled, top
        // bytes included.
        EXPECT_EQ(std::memcmp(panel->pixels, state->video.displayPixels, panel->bufferLength), 0);
        playerStop(state->player);
    }
    EXPECT_FALSE(posted("not available"));
}

TEST_F(PlayerTest, MissingVisualisationPlaysTheSoundAndSaysSoOnce) {
    state->visual = 6;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(open(mediaFile("tone.ogg"), 1), 1);
        EXPECT_EQ(state->player->visualActive.load(), 0);
        EXPECT_TRUE(pumpUntil([&] { return state->player->lengthSec.load() == 2; }, 3000));
    }
    // The lines are counted one by one, because a mere search for the text could not tell one
    // notice from two.
    NoticeList* list = state->ui.statusNotices;
    int notices = 0;
    for (int i = 0; i < list->lineCount; ++i)
        notices += std::strcmp(list->lines[i].text,
                               "visualisation 6 is not available: playing the sound only") == 0;
    EXPECT_EQ(notices, 1);
}

TEST_F(PlayerTest, TransportAndVolumeFollowTheEngine) {
    PlayerSession* p = state->player;
    EXPECT_EQ(playerSetVolume(p, 80), 50);  // nothing loaded: ignored
    ASSERT_EQ(open(mediaFile("long.mp4"), 0), 1);
    // Waits for real progress, so that the pause below acts on a medium that is already running.
    ASSERT_TRUE(pumpUntil([&] { return p->position.load() > 0.0f; }, 3000));

    playerTogglePause(p);
    EXPECT_EQ(p->playState.load(), kPlayPaused);
    // playState changes at once, but the engine may need a moment to halt; the position is sampled
    // only after that.
    pump(200);
    const float paused = vlcPlayerGetPosition(p);
    pump(300);
    EXPECT_FLOAT_EQ(vlcPlayerGetPosition(p), paused);
    playerTogglePause(p);
    EXPECT_TRUE(pumpUntil([&] { return vlcPlayerGetPosition(p) > paused; }, 3000));

    EXPECT_EQ(playerSeek(p, 0.75f), 1);
    // The limit is a little below 0.75, since a seek need not land exactly on the position asked
    // for.
    EXPECT_TRUE(pumpUntil([&] { return vlcPlayerGetPosition(p) >= 0.7f; }, 3000));

    EXPECT_EQ(playerSetVolume(p, 70), 70);
    EXPECT_EQ(playerSetVolume(p, 140), 100);
    EXPECT_EQ(playerSetVolume(p, 0), -1);  // muted
    // Muted is held as -1, so a step of 5 gives -1 + 5 = 4.
    EXPECT_EQ(playerStepVolume(state, 5), 4);
    EXPECT_EQ(currentPage(state), kPagePrimaryControl);

    playerStop(p);
    EXPECT_EQ(p->playState.load(), kPlayStopped);
    EXPECT_EQ(playerSeek(p, 0.5f), 0);
    EXPECT_EQ(playerStepVolume(state, -5), 4);  // stopped: unchanged
}

TEST_F(PlayerTest, ACuedOpenStartsPausedAtItsTimeAndTheNextOpenPlaysAgain) {
    PlayerSession* p = state->player;
    // The cue, in milliseconds, must be set before the open that is to use it.
    playerCueNextOpen(p, 5000);
    ASSERT_EQ(open(mediaFile("long.mp4"), 0), 1);
    ASSERT_TRUE(pumpUntil([&] { return p->playState.load() == kPlayPaused; }, 5000));
    // A late event from the engine must not turn the paused state back to playing.
    pump(300);
    EXPECT_EQ(p->playState.load(), kPlayPaused) << "it stays paused";
    // Play goes on from the cued time, not from the start.
    playerTogglePause(p);
    ASSERT_TRUE(pumpUntil([&] { return playerGetTimeMs(p) > 0; }, 3000));
    const int64_t at = playerGetTimeMs(p);
    // The window around 5000 ms allows for an inexact start below it and for the time played while
    // polling above it.
    EXPECT_GE(at, 4500);
    EXPECT_LE(at, 6500);

    ASSERT_EQ(open(mediaFile("long.mp4"), 0), 1);  // the cue was used up
    EXPECT_TRUE(pumpUntil([&] { return p->position.load() > 0.0f; }, 3000));
    EXPECT_EQ(p->playState.load(), kPlayPlaying);
    // Staying below 4000 ms rules out a second start from the cued 5000 ms.
    EXPECT_LT(playerGetTimeMs(p), 4000);
}

TEST_F(PlayerTest, UnplayableMediaEndsWithoutACrash) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string text = dir.file("notes.mp3");
    FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("this is a shopping list, not a song\n", f);
    std::fclose(f);
    countTrackEnds();
    // One file exists but holds no sound, the other does not exist. Both must give one end of
    // track and a stopped session; the result of open is not checked, since the failure is awaited
    // through the end-of-track action.
    for (const std::string& path : {text, dir.file("missing.wav")}) {
        SCOPED_TRACE(path);
        endCount = 0;
        open(path, 1);
        EXPECT_TRUE(pumpUntil([&] { return endCount > 0; }, 4000));
        pump(100);
        EXPECT_EQ(endCount, 1);
        EXPECT_EQ(state->player->playState.load(), kPlayStopped);
    }
    // A path that cannot be held whole is refused before libvlc sees it.
    EXPECT_EQ(open(std::string(kMediaPathMax, 'a') + ".mp3", 1), 0);
    EXPECT_TRUE(posted("libvlc could not open '"));
    EXPECT_EQ(state->player->mediaReady.load(), 0);
}

TEST_F(PlayerTest, WithoutAnInstanceEveryOpenFails) {
    playerShutdown(state->player);
    EXPECT_EQ(state->player->instance, nullptr);
    playerShutdown(state->player);  // a second time does nothing
    EXPECT_EQ(open(mediaFile("tone.wav"), 1), 0);
    EXPECT_TRUE(posted("libvlc could not open '"));
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
}

TEST_F(PlayerTest, QuitStopsAndReleasesTheMediumThenEndsTheLoop) {
    ASSERT_EQ(open(mediaFile("tone.ogg"), 1), 1);
    // With a delay of 0 the action is due at once, so the next line runs it directly and its
    // effects can be checked without pumping the loop.
    scheduleAction(state, kActionQuit, 0);
    runDueActions(state, nowMs(state));
    EXPECT_EQ(state->loop.running.load(), 0);
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
    EXPECT_EQ(state->player->mediaPlayer, nullptr);
    EXPECT_EQ(state->player->media, nullptr);
    EXPECT_EQ(state->player->mediaReady.load(), 0);
}

TEST(MediaCallbackScope, RefusesToDriveTheEngineFromItsOwnThreads) {
    PlayerSession session{};
    playerSessionReset(&session);
    {
        // Marks the current thread as a callback thread until the block ends, which the check
        // after the block confirms.
        MediaCallbackScope scope;
        EXPECT_TRUE(mediaOnCallbackThread());
        EXPECT_EQ(vlcNewInstance(0, nullptr), nullptr);
        vlcPlayerRelease(&session);
    }
    EXPECT_FALSE(mediaOnCallbackThread());
    // Both engine calls are refused, but vlcNewInstance is given no session to count in, so only
    // vlcPlayerRelease adds to the count.
    EXPECT_EQ(session.refusedCalls.load(), 1);
}

}  // namespace
