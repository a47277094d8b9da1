// The three scene pages drawing through the real off-screen renderer: Mesa's
// software renderer on a private Xvfb (GLX), and surfaceless EGL without X.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pages/page_fixture.h"
#include "scenes/offscreen.h"
#include "scenes/scene_pages.h"
#include "support/pixel_frame.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
#include "ui/notices.h"

namespace {
// Mesa's software renderer draws on as many threads as there are cores; the
// leak checker then has to stop them all at exit, which can fail while they
// are still winding down. The pictures are small: one thread draws them.
void oneRendererThread() {
    setenv("LP_NUM_THREADS", "0", 0);
}

double gFakeTime = 0.0;
double fakeClock() {
    return gFakeTime;
}

// Mesa's software renderer gives the same picture for the same build, but a
// different processor or Mesa may round a few edges otherwise: compare the
// pictures as a whole, not to the bit.
::testing::AssertionResult looksLikeReference(const Frame* frame, const std::string& name) {
    const std::string path = std::string(QUORBEL_TEST_DATA) + "/pages/" + name + ".png";
    const char* update = std::getenv("QUORBEL_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") return matchesPageReference(frame, name);
    Frame* ref = lNewImage(frame->lib, path.c_str(), kPixFormatArgb);
    if (ref == nullptr) return ::testing::AssertionFailure() << "no reference " << path;
    long long total = 0;
    int far = 0;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
            const uint32_t a = frame->ops->getPixel(frame, x, y);
            const uint32_t b = ref->ops->getPixel(ref, x, y);
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF));
                total += d;
                worst = d > worst ? d : worst;
            }
            far += worst > 48;
        }
    }
    lDeleteFrame(ref);
    const double mean = static_cast<double>(total) / (frame->width * frame->height * 3);
    const int pixels = frame->width * frame->height;
    if (mean <= 3.0 && far <= pixels / 100) return ::testing::AssertionSuccess();
    matchesPageReference(frame, name);  // writes the actual picture beside the reference's name
    return ::testing::AssertionFailure()
           << name << ": mean difference " << mean << ", " << far << " pixels far off";
}

// The share of the frame that is black (notices may be drawn over it).
double blackShare(const Frame* frame) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(frame->pixels);
    int black = 0;
    for (int i = 0; i < frame->width * frame->height; ++i) black += (p[i] & 0xFFFFFFu) == 0;
    return static_cast<double>(black) / (frame->width * frame->height);
}

int distinctColours(const Frame* frame) {
    std::set<uint32_t> colours;
    const uint32_t* p = reinterpret_cast<const uint32_t*>(frame->pixels);
    for (int i = 0; i < frame->width * frame->height && colours.size() < 1000; i += 7)
        colours.insert(p[i] | 0xFF000000u);
    return static_cast<int>(colours.size());
}

std::vector<uint32_t> pixelsOf(const Frame* frame) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(frame->pixels);
    return std::vector<uint32_t>(p, p + frame->width * frame->height);
}
}  // namespace

class ScenePages : public PageFixture {
protected:
    void SetUp() override {
        oneRendererThread();
        if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
        PageFixture::SetUp();
        lorenz()->page.seed = 1;
        particles()->page.seed = 2;
        particles()->clock = fakeClock;
        ride()->page.seed = 3;
        gFakeTime = 0.0;
    }
    LorenzPageData* lorenz() { return static_cast<LorenzPageData*>(pageData(state, kPageLorenz)); }
    ParticlesPageData* particles() {
        return static_cast<ParticlesPageData*>(pageData(state, kPageParticles));
    }
    RidePageData* ride() { return static_cast<RidePageData*>(pageData(state, kPageRide)); }
    Frame* frame() { return state->display.mainFrame; }
    bool noticeSays(const std::string& start) {
        const NoticeList* list = state->ui.statusNotices;
        for (int i = 0; i < list->lineCount; ++i)
            if (std::string(list->lines[i].text).rfind(start, 0) == 0) return true;
        return false;
    }
};

TEST_F(ScenePages, EverySceneDrawsAPictureThatMoves) {
    for (PageId id : {kPageLorenz, kPageParticles, kPageRide}) {
        SCOPED_TRACE(id);
        showPage(state, id);
        gFakeTime = 0.0;
        renderTurn();
        ASSERT_TRUE(offscreenHasContext());
        gFakeTime = 1.0;
        for (int i = 0; i < 12; ++i) renderTurn();
        const std::vector<uint32_t> before = pixelsOf(frame());
        EXPECT_GT(distinctColours(frame()), 4);
        gFakeTime = 1.5;
        for (int i = 0; i < 12; ++i) renderTurn();
        EXPECT_NE(before, pixelsOf(frame()));
        EXPECT_EQ(state->currentScene, id);
    }
    EXPECT_STREQ(offscreenBackendName(), "glx window");
}

// The frame shows the picture drawn one turn earlier: the turn after a
// scene's last step brings that step's picture in.
TEST_F(ScenePages, PicturesWithAFixedSeedAndClock) {
    showPage(state, kPageLorenz);
    renderTurn();
    renderTurn();
    renderTurn();
    EXPECT_TRUE(looksLikeReference(frame(), "scene_lorenz"));

    showPage(state, kPageParticles);
    gFakeTime = 0.0;
    renderTurn();
    gFakeTime = 2.0;
    renderTurn();
    renderTurn();  // no time passes: only the picture of 2.0 comes in
    EXPECT_TRUE(looksLikeReference(frame(), "scene_particles"));

    showPage(state, kPageRide);
    for (int i = 0; i < 121; ++i) renderTurn();
    EXPECT_TRUE(looksLikeReference(frame(), "scene_ride"));
}

TEST_F(ScenePages, OnlyAFreshTapOfEnoughLengthGoesBack) {
    showPage(state, kPageVideo);
    showPage(state, kPageLorenz);
    renderTurn();
    InputEvent ev{};
    ev.interval = 79;
    ev.gestureId = 5;
    EXPECT_EQ(kLorenzPage.input(&ev, kEventPress, state), 0);
    EXPECT_EQ(currentPage(state), kPageLorenz);
    ev.interval = 80;
    EXPECT_EQ(kLorenzPage.input(&ev, kEventRelease, state), 0);
    EXPECT_EQ(currentPage(state), kPageLorenz);
    EXPECT_EQ(kLorenzPage.input(&ev, kEventPress, state), 0);
    EXPECT_EQ(currentPage(state), kPageVideo);
    // The same gesture again is not a second tap.
    showPage(state, kPageLorenz);
    EXPECT_EQ(kLorenzPage.input(&ev, kEventPress, state), 0);
    EXPECT_EQ(currentPage(state), kPageLorenz);
}

TEST_F(ScenePages, AnOrdinaryPageBetweenGoesOnAnotherSceneStartsAfresh) {
    showPage(state, kPageLorenz);
    for (int i = 0; i < 30; ++i) renderTurn();
    const float travelled =
        std::fabs(lorenz()->scene.camera.eye[0]) + std::fabs(lorenz()->scene.camera.eye[1]);
    ASSERT_GT(travelled, 0.0f);
    const int head = lorenz()->scene.traces[0].head;

    showPage(state, kPageClock);
    renderTurn();
    showPage(state, kPageLorenz);
    renderTurn();
    EXPECT_GE(std::fabs(lorenz()->scene.camera.eye[0]) + std::fabs(lorenz()->scene.camera.eye[1]),
              travelled);
    EXPECT_EQ(lorenz()->scene.traces[0].head, (head + 3) % kLorenzRing);

    showPage(state, kPageParticles);
    renderTurn();
    showPage(state, kPageLorenz);
    renderTurn();
    // Started again: the camera left the origin one frame ago, the traces
    // went on from where they were.
    EXPECT_LT(std::fabs(lorenz()->scene.camera.eye[0]) + std::fabs(lorenz()->scene.camera.eye[1]),
              travelled);
    const LorenzTrace& trace = lorenz()->scene.traces[0];
    const int before = (head + 3) % kLorenzRing;
    EXPECT_NE(trace.head, before);
    EXPECT_EQ(trace.ring[(before + 1) % kLorenzRing].x, lorenzNext(trace.ring[before]).x);
}

// Each start of the page says why there is no ride, on the page itself and
// in a notice, however often the file is missing or holds no track.
TEST_F(ScenePages, AMissingOrEmptyTrackLeavesTheRidePageSayingWhy) {
    TempDir dir;
    const std::string missing = dir.path() + "/rc.def";
    ride()->trackPath = missing.c_str();
    // Left for another scene, or for the launcher a while (the scene then
    // stays set up behind it).
    const struct {
        const char* contents;  // null: no file
        PageId between;
        const char* said;
        const char* shown;
    } starts[] = {
        {nullptr, kPageLorenz, "Failed to open file 'rc.def'.", "is missing"},
        {nullptr, kPageAccess, "Failed to open file 'rc.def'.", "is missing"},
        {"# only a comment\n", kPageAccess, "describes no track", "describes no track"},
        {"# still only a comment\n", kPageLorenz, "describes no track", "describes no track"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.contents != nullptr ? start.contents : "no file");
        if (start.contents != nullptr) {
            std::FILE* f = std::fopen(missing.c_str(), "w");
            std::fputs(start.contents, f);
            std::fclose(f);
        }
        showPage(state, start.between);
        renderTurn();
        ride()->lastEmptyMs -= 5000;  // the time spent away
        noticeListFree(state->ui.statusNotices);
        state->ui.statusNotices = noticeListNew(kNoticeMaxLines, 0);
        showPage(state, kPageRide);
        testing::internal::CaptureStderr();
        renderTurn();
        EXPECT_NE(testing::internal::GetCapturedStderr().find(start.said), std::string::npos);
        EXPECT_TRUE(noticeSays(("no track to ride: '" + missing + "' " + start.shown).c_str()));
        EXPECT_NE(std::string(ride()->trackProblem).find(start.shown), std::string::npos);
        EXPECT_GT(blackShare(frame()), 0.75);
        EXPECT_LT(blackShare(frame()), 1.0) << "the page says why";
        EXPECT_EQ(currentPage(state), kPageRide);
    }
    // How it looks, for a file name that is the same in every run.
    ride()->trackPath = "qrbskin/data/no-such-rc.def";
    showPage(state, kPageLorenz);
    renderTurn();
    noticeListFree(state->ui.statusNotices);
    state->ui.statusNotices = noticeListNew(kNoticeMaxLines, 0);
    showPage(state, kPageRide);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(frame(), "scene_ride_no_track"));

    // A file with a track: the next start of the page finds it.
    ride()->trackPath = missing.c_str();
    std::FILE* f = std::fopen(missing.c_str(), "w");
    std::fputs("wait 300\n", f);
    std::fclose(f);
    showPage(state, kPageLorenz);
    renderTurn();
    showPage(state, kPageRide);
    for (int i = 0; i < 20; ++i) renderTurn();
    EXPECT_LT(blackShare(frame()), 0.5);
}

// Without an X display the renderer takes a surfaceless EGL context.
TEST(OffscreenEgl, RendersWithoutAnXDisplay) {
    oneRendererThread();
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    std::vector<uint32_t> pixels;
    Frame frame = frameOver(&pixels, 64, 48);
    offscreenStart(&frame, kOffscreenCreateContext);
    const bool context = offscreenHasContext();
    if (context) {
        EXPECT_STREQ(offscreenBackendName(), "egl surfaceless");
        glViewport(0, 0, 64, 48);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Blue in the lower half, which OpenGL hands over first.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 64, 24);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        EXPECT_EQ(offscreenPresent(&frame, 0), 1);
        EXPECT_EQ(pixels[0], 0xFFFF0000u);
        EXPECT_EQ(pixels[47 * 64], 0xFF0000FFu);
        // The direct copy leaves the picture upside down.
        EXPECT_EQ(offscreenPresent(&frame, kOffscreenDirect), 1);
        EXPECT_EQ(pixels[0] | 0xFF000000u, 0xFF0000FFu);
        EXPECT_EQ(pixels[47 * 64] | 0xFF000000u, 0xFFFF0000u);
    }
    offscreenStop();
    EXPECT_EQ(offscreenPresent(&frame, 0), 0);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!context) GTEST_SKIP() << "no surfaceless EGL on this machine";
}

// A present hands its picture over to be finished; the next turn collects
// it before drawing. The first present after a start has nothing collected
// and reads its own picture, as does one whose turn collected nothing.
TEST(OffscreenLate, EachTurnCollectsThePictureDrawnBeforeIt) {
    oneRendererThread();
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    std::vector<uint32_t> pixels;
    Frame frame = frameOver(&pixels, 32, 16);
    auto turn = [&](float r, float g, float b, bool collect) {
        if (collect) offscreenCollect(&frame, 0);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return offscreenPresent(&frame, 0);
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        offscreenStart(&frame, kOffscreenCreateContext);
        ASSERT_TRUE(offscreenHasContext());
        glViewport(0, 0, 32, 16);
        EXPECT_EQ(turn(1, 0, 0, true), 1);
        EXPECT_EQ(pixels[0], 0xFFFF0000u);
        turn(0, 1, 0, true);
        EXPECT_EQ(pixels[0], 0xFFFF0000u);
        turn(0, 0, 1, true);
        EXPECT_EQ(pixels[0], 0xFF00FF00u);
        EXPECT_EQ(pixels[32 * 16 - 1], 0xFF00FF00u);
        turn(1, 1, 0, false);
        EXPECT_EQ(pixels[0], 0xFFFFFF00u);
        offscreenStop();
    }
}

// The next picture may be drawn before the last one is collected: the
// collect still brings the last one, and its depths, not the next one's.
TEST(OffscreenLate, DrawingBeforeTheCollectLeavesTheLastPictureAndItsDepths) {
    oneRendererThread();
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    std::vector<uint32_t> pixels;
    Frame frame = frameOver(&pixels, 32, 16);
    offscreenStart(&frame, kOffscreenCreateContext);
    ASSERT_TRUE(offscreenHasContext());
    glViewport(0, 0, 32, 16);
    glDepthMask(GL_TRUE);
    const struct {
        float red, depth;
        uint32_t pixel;
        uint16_t depthRead;
    } turns[] = {{1, 0.25f, 0xFFFF0000u, 0x4000},
                 {0, 0.5f, 0xFF000000u, 0x8000},
                 {1, 1.0f, 0xFFFF0000u, 0xFFFF}};
    uint16_t depths[4] = {};
    for (size_t i = 0; i < sizeof turns / sizeof turns[0]; ++i) {
        SCOPED_TRACE(i);
        glClearColor(turns[i].red, 0, 0, 1);
        glClearDepth(turns[i].depth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const bool collected = offscreenCollect(&frame, 0);
        EXPECT_EQ(collected, i > 0);
        if (collected) {
            EXPECT_EQ(pixels[0], turns[i - 1].pixel);
            ASSERT_TRUE(offscreenReadDepth(1, 1, 2, 2, depths));
            for (uint16_t d : depths) EXPECT_NEAR(d, turns[i - 1].depthRead, 1);
        }
        offscreenPresent(&frame, 0);
        if (!collected) {
            EXPECT_EQ(pixels[0], turns[i].pixel);
        }
    }
    offscreenStop();
}

// A frame of another size than the renderer was started for takes no late
// copy: both copies read the picture at once.
TEST(OffscreenLate, AFrameOfAnotherSizeIsReadAtOnce) {
    oneRendererThread();
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    std::vector<uint32_t> started;
    Frame frame = frameOver(&started, 32, 16);
    offscreenStart(&frame, kOffscreenCreateContext);
    ASSERT_TRUE(offscreenHasContext());
    glViewport(0, 0, 32, 16);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const int32_t flags : {0, static_cast<int32_t>(kOffscreenDirect)}) {
        SCOPED_TRACE(flags);
        std::vector<uint32_t> pixels;
        Frame smaller = frameOver(&pixels, 16, 8);
        EXPECT_EQ(offscreenPresent(&smaller, flags), 1);
        EXPECT_EQ(pixels[0] | 0xFF000000u, 0xFF00FF00u);
        EXPECT_EQ(pixels[16 * 8 - 1] | 0xFF000000u, 0xFF00FF00u);
    }
    offscreenStop();
}
