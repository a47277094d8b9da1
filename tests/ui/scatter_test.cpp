/*
 * Turns an image into particles and checks how many there are, how long they live and what they
 * draw. prepareScatter makes the particles from the image and a seed, startScatter makes a run
 * from them, and stepScatterAt draws the run at a given time and returns how many particles still
 * live. The prepared and the running part are freed separately, and the tests free the run first.
 * Index i means the same particle in base, targets and current.
 */
#include "ui/scatter.h"

#include <gtest/gtest.h>

#include "support/golden.h"

namespace {

class Scatter : public ::testing::Test {
protected:
    void SetUp() override {
        lib = lOpen("qrbskin/data/", "qrbskin/data/");
        ASSERT_NE(lib, nullptr);
        frame = lNewFrame(lib, 96, 96, kPixFormatArgb);
        image = lNewFrame(lib, 33, 33, kPixFormatArgb);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(image, nullptr);
    }
    void TearDown() override {
        lDeleteFrame(image);
        lDeleteFrame(frame);
        lClose(lib);
    }
    PixLib* lib = nullptr;
    Frame* frame = nullptr;
    Frame* image = nullptr;  // 33 x 33: its last row and column give no particles
};

TEST_F(Scatter, OneParticlePerVisiblePixelAndNoneForAnEmptyImage) {
    frameFill(image, 0);
    PreparedScatter* none = prepareScatter(image, kScatterSteps, kScatterSpread, 1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    // A scatter without particles can still be started; its first step returns 0, which means it
    // has ended.
    RunningScatter* run = startScatter(none);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(stepScatterAt(run, frame, 0, 0, 0.0), 0) << "ends at once";
    freeRunningScatter(run);
    freePreparedScatter(none);

    frameFill(image, 0xFF3080C0);
    for (int y = 0; y < 33; ++y)  // ten transparent columns
        for (int x = 0; x < 10; ++x) image->ops->setPixel(image, x, y, 0);
    PreparedScatter* s = prepareScatter(image, kScatterSteps, kScatterSpread, 1);
    ASSERT_NE(s, nullptr);
    // 32 of the 33 columns count, less the ten transparent ones, over 32 of the 33 rows: 22 x 32 =
    // 704.
    EXPECT_EQ(s->count, 22 * 32);
    for (int i = 0; i < s->count; ++i) {
        // The small margin allows for float rounding at both ends of the range.
        EXPECT_GE(s->base[i].life, 0.2f - 1e-6f);
        EXPECT_LE(s->base[i].life, 1.69f + 1e-6f);
        EXPECT_LE(std::abs(s->targets[i].x - s->base[i].x), 64);
    }
    freePreparedScatter(s);
}

TEST_F(Scatter, ShortLivesEndFirstAndTheDeadAreNotDrawn) {
    frameFill(image, 0xFFFFFFFF);
    PreparedScatter* s = prepareScatter(image, kScatterSteps, kScatterSpread, 5);
    ASSERT_NE(s, nullptr);
    RunningScatter* run = startScatter(s);
    ASSERT_NE(run, nullptr);
    // Far off the frame: nothing is drawn, but the particles live on.
    frameFill(frame, 0xFF000000);
    // The return value counts living particles, not drawn ones, so it is the full count although
    // none lands on the frame.
    EXPECT_EQ(stepScatterAt(run, frame, 5000, 5000, 0.0), s->count);
    EXPECT_EQ(frameMask(frame, 0xFF000000).find('#'), std::string::npos);

    int shortest = 0, longest = 0;
    for (int i = 0; i < s->count; ++i) {
        if (s->base[i].life < s->base[shortest].life) shortest = i;
        if (s->base[i].life > s->base[longest].life) longest = i;
    }
    double t = 0;
    int alive = s->count;
    // frames starts at 1 because the step at time 0.0 above was the first.
    int shortDiedAt = -1, longDiedAt = -1, frames = 1;
    // The upper bound ends the loop if some particle does not die; the check of alive after it
    // then fails.
    while (alive > 0 && frames < 100000) {
        t += 0.04;
        // The time passed is the total since the start, not the gap since the last step.
        alive = stepScatterAt(run, frame, 0, 0, t);
        ++frames;
        if (shortDiedAt < 0 && !run->current[shortest].alive) shortDiedAt = frames;
        if (longDiedAt < 0 && !run->current[longest].alive) longDiedAt = frames;
    }
    EXPECT_EQ(alive, 0);
    EXPECT_LT(shortDiedAt, longDiedAt);
    // The steps above drew into the frame, so it is filled again before looking for traces of the
    // dead.
    frameFill(frame, 0xFF000000);
    EXPECT_EQ(stepScatterAt(run, frame, 0, 0, t + 0.04), 0);
    EXPECT_EQ(frameMask(frame, 0xFF000000).find('#'), std::string::npos)
        << "the dead are not drawn";

    // A restart brings the whole image back.
    restartScatter(run, s);
    // Time starts again from 0.0 after a restart, and particles that had all died are counted as
    // living again.
    EXPECT_EQ(stepScatterAt(run, frame, 0, 0, 0.0), s->count);
    freeRunningScatter(run);
    freePreparedScatter(s);
}

TEST_F(Scatter, MidwayWithAFixedSeed) {
    frameFill(image, 0);
    lDrawRectangleFilled(image, 4, 4, 28, 28, 0xFFE04020);
    // The inner square has alpha 0x80, so the picture covers half-transparent particles as well as
    // opaque ones.
    lDrawRectangleFilled(image, 10, 10, 22, 22, 0x8020A0F0);
    // The fixed seed makes the particles repeat from run to run, which a comparison with a stored
    // picture needs.
    PreparedScatter* s = prepareScatter(image, kScatterSteps, kScatterSpread, 12345);
    ASSERT_NE(s, nullptr);
    RunningScatter* run = startScatter(s);
    ASSERT_NE(run, nullptr);
    int alive = 0;
    for (int f = 0; f < 12; ++f) {
        // Refilled before each step, so the frame ends up holding only the last of the twelve, at
        // 11 x 0.04 = 0.44.
        frameFill(frame, 0xFF101010);
        alive = stepScatterAt(run, frame, 32, 32, f * 0.04);
    }
    // Makes sure the compared picture comes from a scatter that is still under way.
    EXPECT_GT(alive, 0);
    EXPECT_TRUE(matchesGolden(frame, "scatter-midway"));
    freeRunningScatter(run);
    freePreparedScatter(s);
}

}  // namespace
