// Drawing the decoded picture into the panel frame by the aspect modes, and
// the red/blue exchange; the picture is a pattern that names its own pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/app_state.h"
#include "core/pages.h"
#include "media/player_session.h"
#include "media/scale.h"
#include "media/video_sink.h"
#include "platform/platform.h"
#include "ui/image_cache.h"

namespace {

// Fills the display frame with pixels that encode their own position, lets drawVideo() paint the
// panel frame and reads back from the panel where each pixel came from. The fixture sets up a bare
// application state with a player session and both frames, and the tests vary the aspect mode,
// source size, audio state or page history on it. Filling the panel with a known colour first
// tells pixels left alone from blackened or copied ones. The last test calls scaleNearest()
// directly, without that state.
constexpr int W = 320, H = 240;
constexpr uint32_t kMark = 0x01000000u;  // keeps every pattern pixel non-black

// The column sits in bits 8 to 23 and the row in the low eight, so rows must stay below 256;
// pattern(319, 239) is 0x01013FEF.
uint32_t pattern(int x, int y) {
    return kMark | (static_cast<uint32_t>(x) << 8) | uint32_t(y);
}
int patternX(uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFFFF);
}
int patternY(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

struct Rect {
    int x, y, w, h;
};

class VideoSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = appStateNew();
        ASSERT_NE(state, nullptr);
        state->player = playerSessionNew();
        playerSessionReset(state->player);
        resetHistory(state);
        state->timing.activityArmed.store(1);
        state->video.displayFrame = lNewFrame(nullptr, W, H, kPixFormatVideo);
        panel = lNewFrame(nullptr, W, H, kPixFormatArgb);
        ASSERT_NE(state->video.displayFrame, nullptr);
        ASSERT_NE(panel, nullptr);
        state->video.displayPixels = state->video.displayFrame->pixels;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) frameRow(state->video.displayFrame, y)[x] = pattern(x, y);
        state->audioOnly = 0;
    }
    void TearDown() override {
        for (PageRecord& rec : state->pages) {
            std::free(rec.data);
            std::free(rec.name);
        }
        lDeleteFrame(state->video.displayFrame);
        lDeleteFrame(panel);
        playerSessionFree(state->player);
        appStateFree(state);
    }
    void fillPanel(uint32_t colour) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) frameRow(panel, y)[x] = colour;
    }
    // The picture lies in `r`, black around it; inside, every pixel is a
    // picture pixel, the corners are the picture's corners and positions
    // never run backwards.
    void expectPictureIn(Rect r) {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const uint32_t p = frameRow(panel, y)[x];
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (!inside) {
                    // Black is zero in all four bytes, while the mark makes even pattern(0, 0)
                    // differ from it.
                    ASSERT_EQ(p, 0u) << "at " << x << "," << y;
                    continue;
                }
                ASSERT_EQ(p & 0xFF000000u, kMark) << "at " << x << "," << y;
                if (x > r.x) {
                    ASSERT_GE(patternX(p), patternX(frameRow(panel, y)[x - 1]));
                }
                if (y > r.y) {
                    ASSERT_GE(patternY(p), patternY(frameRow(panel, y - 1)[x]));
                }
            }
        }
        EXPECT_EQ(frameRow(panel, r.y)[r.x], pattern(0, 0));
        const uint32_t last = frameRow(panel, r.y + r.h - 1)[r.x + r.w - 1];
        // The last pixel may fall short by the step of the scaling and a pixel more: at 300
        // columns it must come from column 317 or later of 0..319.
        EXPECT_GE(patternX(last), W - 2 - W / r.w);
        EXPECT_GE(patternY(last), H - 2 - H / r.h);
    }
    void expectCopy() {
        EXPECT_EQ(
            std::memcmp(panel->pixels, state->video.displayFrame->pixels, panel->bufferLength), 0);
    }

    AppState* state = nullptr;
    Frame* panel = nullptr;
};

// Modes 0, 2 and 4 have tests of their own. Mode 1 starts at row 29, whereas the automatic mode
// puts the same 320 x 180 at the centred row 30, so these rectangles cannot all be recomputed from
// the ratio.
TEST_F(VideoSinkTest, FixedModesPlaceThePictureByTheirRatio) {
    const struct {
        int mode;
        Rect rect;
    } cases[] = {
        {1, {0, 29, 320, 180}},  {3, {0, 8, 320, 223}},   {5, {10, 0, 300, 240}},
        {6, {13, 0, 293, 240}},  {7, {0, 13, 320, 213}},  {8, {0, 20, 320, 200}},
        {9, {0, 23, 320, 192}},  {10, {0, 33, 320, 172}}, {11, {0, 47, 320, 145}},
        {12, {0, 51, 320, 137}}, {13, {0, 53, 320, 133}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fillPanel(0xFFFFFFFFu);
        state->aspectMode = c.mode;
        drawVideo(state, panel);
        expectPictureIn(c.rect);
    }
}

TEST_F(VideoSinkTest, AutoModeFitsTheStreamsOwnShape) {
    // 720 x 576 is 1.25 times as wide as high, so 240 rows take 300 columns and leave 10 on each
    // side. An unknown size and a 4 : 3 one fill the panel. For 4097 x 100 the width counts as
    // 320, and 320 x 100 is centred at (240 - 100) / 2 = 70.
    const struct {
        int sourceWidth, sourceHeight;
        Rect rect;  // w 0: a 1 : 1 copy
    } cases[] = {
        {720, 576, {10, 0, 300, 240}}, {1920, 1080, {0, 30, 320, 180}}, {0, 0, {0, 0, 0, 0}},
        {640, 480, {0, 0, 0, 0}},      {4097, 100, {0, 70, 320, 100}},  // a width past 4096 counts
                                                                        // as the panel's
    };
    state->aspectMode = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sourceWidth);
        state->player->sourceWidth.store(c.sourceWidth);
        state->player->sourceHeight.store(c.sourceHeight);
        fillPanel(0xFFFFFFFFu);
        drawVideo(state, panel);
        if (c.rect.w == 0)
            expectCopy();
        else
            expectPictureIn(c.rect);
    }
}

TEST_F(VideoSinkTest, CropModeStretchesTheMiddleRows) {
    // Rows 17..221 are what mode 2 keeps: blue edges around green, red outside.
    for (int y = 0; y < H; ++y) {
        const uint32_t colour = (y < 17 || y > 221)     ? 0xFF0000u
                                : (y == 17 || y == 221) ? 0xFFu
                                                        : 0xFF00u;
        for (int x = 0; x < W; ++x) frameRow(state->video.displayFrame, y)[x] = colour;
    }
    fillPanel(0xFFFFFFFFu);
    state->aspectMode = 2;
    drawVideo(state, panel);
    // Mode 2 stretches 205 source rows over 240. Red can come only from outside the kept rows, and
    // the limit of 8 leaves room for no more than a trace of it.
    for (int y = 0; y < H; ++y) ASSERT_LT((frameRow(panel, y)[160] >> 16) & 0xFF, 8u) << y;
    // The blue edge rows must reach the top and bottom of the panel, though they may be blended
    // with green, so about a quarter of full blue is enough.
    EXPECT_GT(frameRow(panel, 0)[5] & 0xFF, 0x40u);
    EXPECT_GT(frameRow(panel, H - 1)[5] & 0xFF, 0x40u);
    EXPECT_EQ(frameRow(panel, H / 2)[300] & 0xFFFFFFu, 0xFF00u);
}

TEST_F(VideoSinkTest, SquareModeCopiesAndModesPastTheTableDrawNothing) {
    state->aspectMode = 4;
    drawVideo(state, panel);
    expectCopy();
    fillPanel(0x00123456u);
    state->aspectMode = 14;
    drawVideo(state, panel);
    EXPECT_EQ(frameRow(panel, 100)[100], 0x00123456u);
}

TEST_F(VideoSinkTest, SwapExchangesRedAndBlueAfterEveryMode) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) frameRow(state->video.displayFrame, y)[x] = 0xAB123456u;
    state->swapRedBlue = 1;
    // One mode each for the stretch, the straight copy and the scaled rectangle. 0x12 and 0x56
    // change places, 0x34 stays and the top byte is cleared.
    for (int mode : {2, 4, 5}) {
        SCOPED_TRACE(mode);
        state->aspectMode = mode;
        drawVideo(state, panel);
        EXPECT_EQ(frameRow(panel, 120)[160], 0x00563412u);
    }
    state->aspectMode = 5;  // the pillarbox sides stay black
    drawVideo(state, panel);
    EXPECT_EQ(frameRow(panel, 120)[2], 0u);
}

// A planar picture is scaled straight into the rectangle the panel shows it
// in: drawn there it is copied as it stands; held for another rectangle (the
// mode changed since) it is scaled into the new one. Taking a picture over
// swaps the two frames only when a new one was finished.
TEST_F(VideoSinkTest, PictureHeldAtItsPlaceIsCopiedAndSwappedInWhenFinished) {
    // The fixture makes only the display side; the mutex and the decode frame for the exchange are
    // added here and freed at the end of the test.
    state->video.mutex = mutexCreate();
    state->video.decodeFrame = lNewFrame(nullptr, W, H, kPixFormatVideo);
    ASSERT_NE(state->video.decodeFrame, nullptr);
    state->video.decodePixels = state->video.decodeFrame->pixels;
    state->video.bytes = static_cast<uint32_t>(state->video.displayFrame->bufferLength);
    const Rect pillar{10, 0, 300, 240}, letter{0, 29, 320, 180};
    const struct {
        int mode;
        Rect held, shown;
    } cases[] = {{5, pillar, pillar}, {1, letter, letter}, {1, pillar, letter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        state->aspectMode = c.mode;
        // displayArea says which part of the display frame holds the picture, so the pattern
        // counts from the corner of that area. In the third case a 300 x 240 picture must be
        // rescaled to 320 x 180.
        state->video.displayArea = {c.held.x, c.held.y, c.held.w, c.held.h};
        for (int y = 0; y < c.held.h; ++y)
            for (int x = 0; x < c.held.w; ++x)
                frameRow(state->video.displayFrame, c.held.y + y)[c.held.x + x] = pattern(x, y);
        fillPanel(0xFFFFFFFFu);
        drawVideo(state, panel);
        const Rect r = c.shown;
        EXPECT_EQ(frameRow(panel, r.y)[r.x], pattern(0, 0));
        const uint32_t last = frameRow(panel, r.y + r.h - 1)[r.x + r.w - 1];
        EXPECT_GE(patternX(last), c.held.w - 2);
        EXPECT_GE(patternY(last), c.held.h - 2);
        if (c.held.w == r.w && c.held.h == r.h) {
            EXPECT_EQ(frameRow(panel, r.y + 7)[r.x + 5], pattern(5, 7));
        }
        // The columns just outside must be black; for the letterbox they would be -1 and 320, off
        // the panel, so they are skipped.
        for (const int x : {r.x - 1, r.x + r.w}) {
            if (x >= 0 && x < W) {
                EXPECT_EQ(frameRow(panel, r.y + 3)[x], 0u);
            }
        }
        for (const int y : {r.y - 1, r.y + r.h}) {
            if (y >= 0 && y < H) {
                EXPECT_EQ(frameRow(panel, y)[r.x + 3], 0u);
            }
        }
        // The next planar picture is asked for at the rectangle just drawn.
        EXPECT_EQ(state->video.wantedArea.x, r.x);
        EXPECT_EQ(state->video.wantedArea.w, r.w);
        EXPECT_EQ(state->video.wantedArea.h, r.h);
    }

    uint8_t* const shown = state->video.displayPixels;
    uint8_t* const decoded = state->video.decodePixels;
    videoCopyPicture(state);  // nothing new: the shown picture stays
    EXPECT_EQ(state->video.displayPixels, shown);
    state->video.decodeArea = {1, 2, 3, 4};
    // The flag announces a finished picture; taking it over clears the flag, as otherwise the next
    // call would swap the old picture back.
    state->video.fresh = true;
    videoCopyPicture(state);
    // Frame and pixel pointer must change together, and the area travels with its picture, hence
    // the width of 3 below.
    EXPECT_EQ(state->video.displayPixels, decoded);
    EXPECT_EQ(state->video.displayFrame->pixels, decoded);
    EXPECT_EQ(state->video.decodeFrame->pixels, shown);
    EXPECT_EQ(state->video.displayArea.w, 3);
    EXPECT_FALSE(state->video.fresh);

    // After the swap each frame still holds one buffer of its own, so freeing this one here and
    // the other in TearDown releases both once.
    lDeleteFrame(state->video.decodeFrame);
    state->video.decodeFrame = nullptr;
    mutexFree(state->video.mutex);
    state->video.mutex = nullptr;
}

TEST_F(VideoSinkTest, AudioWithoutAPictureShowsNoVideo) {
    state->audioOnly = 1;
    state->aspectMode = 4;
    fillPanel(0x00123456u);
    drawVideo(state, panel);  // no background image: the panel stays
    EXPECT_EQ(frameRow(panel, 10)[10], 0x00123456u);
    state->timing.activityArmed.store(0);  // idle: black
    drawVideo(state, panel);
    EXPECT_EQ(frameRow(panel, 10)[10], 0u);
    // Activity is still off and audioOnly still set: the visualisation outranks both.
    state->player->visualActive.store(1);  // the visualisation is the picture
    drawVideo(state, panel);
    expectCopy();
}

TEST_F(VideoSinkTest, AudioBackgroundIsCopiedWhenSomethingMayHaveChanged) {
    // The media control page's audio background, as its open callback publishes it.
    Frame* background = lNewFrame(nullptr, W, H, kPixFormatArgb);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) frameRow(background, y)[x] = 0xFF336699u;
    state->ui.audioBackground = background;
    state->audioOnly = 1;

    // The rows depend on their order, since each is judged against the page and overlay of the one
    // before. The primary control overlay at turn 6 is copied because the meta overlay has just
    // gone; the same pair at turn 5 right after is not. Leaving the primary control page likewise
    // forces a copy at turn 5, and turn 6 then copies nothing.
    const struct {
        uint32_t turn;
        PageId page, overlay;
        bool copied;
    } cases[] = {
        {0, kPageVideo, kPageNone, true},
        {1, kPageVideo, kPageNone, true},
        {2, kPageVideo, kPageNone, false},
        {8, kPageVideo, kPageNone, false},
        {5, kPageBrowser, kPageNone, true},
        {5, kPageVideo, kPageClock, true},
        {5, kPageVideo, kPageMeta, true},
        // The page or overlay drawn before went away: covered on any turn.
        {6, kPageVideo, kPagePrimaryControl, true},
        {5, kPageVideo, kPagePrimaryControl, false},
        {4, kPagePrimaryControl, kPageNone, true},
        {5, kPageVideo, kPageNone, true},
        {6, kPageVideo, kPageNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.turn << " " << c.page << " " << c.overlay);
        fillPanel(0x00123456u);
        state->loop.frameCounter = c.turn;
        state->history[kHistoryLength - 1] = {c.page, c.overlay};
        drawVideo(state, panel);
        EXPECT_EQ(frameRow(panel, 120)[160], c.copied ? 0xFF336699u : 0x00123456u);
    }
    // Taken off the state before it is freed, so the teardown does not meet a dangling pointer.
    state->ui.audioBackground = nullptr;
    lDeleteFrame(background);
}

TEST(ScaleNearest, WritesOnlyTheClippedRectangle) {
    Frame* src = lNewFrame(nullptr, 4, 2, kPixFormatVideo);
    Frame* dst = lNewFrame(nullptr, 8, 8, kPixFormatArgb);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) frameRow(src, y)[x] = pattern(x, y);
    // Twice the size, half of it off the left and bottom edges.
    scaleNearest(src, 4, 2, dst, -4, 6, 8, 4);
    // The rectangle spans columns -4 to 3 and rows 6 to 9, so only a 4 x 2 corner is visible. Its
    // pixel (0, 6) shows source (2, 0) and (3, 7) shows (3, 0); everything else must still be
    // zero.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint32_t p = frameRow(dst, y)[x];
            if (x < 4 && y >= 6)
                EXPECT_EQ(p, pattern((x + 4) / 2, (y - 6) / 2)) << x << "," << y;
            else
                EXPECT_EQ(p, 0u) << x << "," << y;
        }
    }
    lDeleteFrame(src);
    lDeleteFrame(dst);
}

}  // namespace
