// The cover flow's strip: scales and order at rest, the step of a speed,
// glides in synthetic time (speeds, arrival, frame-rate independence,
// stalls, a change of mind), loading and releasing places, the placeholder
// asked for again, the hit test; and the slider band's arithmetic.
#include "ui/carousel.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Items whose images are small frames tagged with their index; the test
// counts what is made and released.
struct Items {
    PixLib* lib = nullptr;
    std::set<Frame*> alive;
    std::vector<int> loaded;  // indices asked for, in order
    int size = 40;            // width and height of a new image
    bool haveReal = true;     // whether a re-ask finds a real picture

    static Frame* image(void* user, int index, bool realOnly) {
        Items* items = static_cast<Items*>(user);
        if (realOnly && !items->haveReal) return nullptr;
        items->loaded.push_back(index);
        Frame* f = lNewFrame(items->lib, items->size, items->size, kPixFormatArgb);
        lDrawRectangleFilled(f, 0, 0, items->size - 1, items->size - 1,
                             0xFF000000u | static_cast<uint32_t>(index + 1) * 0x101010u);
        items->alive.insert(f);
        return f;
    }
    static void release(void* user, Frame* f) {
        Items* items = static_cast<Items*>(user);
        EXPECT_EQ(items->alive.erase(f), 1u) << "released twice or never made";
        lDeleteFrame(f);
    }
};

class CarouselTest : public ::testing::Test {
protected:
    void SetUp() override {
        items.lib = lOpen("data/", "data/");
        ASSERT_NE(items.lib, nullptr);
        carouselInit(&c, Items::image, Items::release, nullptr, &items);
        carouselSetCount(&c, 20);
    }
    void TearDown() override {
        carouselClear(&c);
        EXPECT_TRUE(items.alive.empty()) << items.alive.size() << " images left";
        lClose(items.lib);
    }
    /** Frames of `ms` each from time `now`, which moves on. */
    void frames(int n, double ms) {
        for (int i = 0; i < n; ++i) {
            now += ms;
            carouselStep(&c, now);
        }
    }
    void startAt(int index) {
        carouselSetPosition(&c, index, index, 0.0);
        carouselStep(&c, now);  // the first step only starts the clock
    }
    std::vector<int> placeIndices() const {
        std::vector<int> v;
        for (const CarouselItem& item : c.places) v.push_back(item.index);
        return v;
    }

    Items items;
    Carousel c{};
    double now = 1000.0;
};

TEST_F(CarouselTest, AtRestTheMiddleIsLargestAndDrawnLast) {
    startAt(5);
    carouselScales(&c);
    const double expected[] = {0.42, 0.68, 0.91, 1.0, 0.91, 0.68, 0.42};
    for (int k = 0; k < kCarouselPlaces; ++k)
        EXPECT_NEAR(c.places[k].scale, expected[k], 0.01) << "place " << k;
    EXPECT_EQ(c.order[kCarouselPlaces - 1], kCarouselCentre);
    EXPECT_EQ(placeIndices(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(CarouselTest, PlacesOutsideTheItemsStayEmpty) {
    carouselSetCount(&c, 3);
    startAt(0);
    EXPECT_EQ(placeIndices(), (std::vector<int>{-1, -1, -1, 0, 1, 2, -1}));
    carouselSetCount(&c, 2);
    EXPECT_EQ(placeIndices(), (std::vector<int>{-1, -1, -1, 0, 1, -1, -1}));
}

TEST_F(CarouselTest, TheStepOfASpeedAddsTheRemainderOfTheSpacing) {
    const struct {
        double speed, step;
    } cases[] = {{0.017, 0.017}, {0.051, 0.085}, {0.034, 0.034}, {0.1, 0.14}, {0.34, 0.34}};
    for (const auto& k : cases) {
        carouselSetSpeed(&c, k.speed);
        EXPECT_NEAR(c.step, k.step, 1e-9) << k.speed;
    }
}

TEST_F(CarouselTest, GlideSpeedsFollowTheWayAndItsLimits) {
    const struct {
        int from, to;
        bool tap;
        double step;
    } cases[] = {
        {5, 8, true, 0.085},                         // a tap three places away
        {5, 6, false, 0.017},                        // one item: the resting speed
        {5, 5, false, 0.017},                        // no way at all: still the resting speed
        {5, 4, false, 0.017}, {5, 7, false, 0.034},  // the speed grows with the way ...
        {0, 30, false, 0.34},                        // ... up to one item a frame
        {0, 30, true, 0.85},  // a tap has no such limit: 0.51 + the rest 0.34
    };
    carouselSetCount(&c, 40);
    for (const auto& k : cases) {
        startAt(k.from);
        if (k.tap) {
            carouselTapGlide(&c, k.to);
        } else {
            carouselGlideTo(&c, k.to);
        }
        EXPECT_NEAR(c.step, k.step, 1e-6) << k.from << " -> " << k.to;
        EXPECT_EQ(c.direction, k.to > k.from ? 1 : k.to < k.from ? 2 : 0);
    }
}

TEST_F(CarouselTest, ATapGlideThreePlacesTakesTwelveFramesAndRestsOnItsTarget) {
    startAt(5);
    carouselTapGlide(&c, 8);
    frames(1, kCarouselFrameMs);
    EXPECT_NEAR(c.offset, -0.085, 1e-9);
    EXPECT_EQ(c.current, 5);
    frames(3, kCarouselFrameMs);  // one spacing: the strip has moved one item
    EXPECT_EQ(c.current, 6);
    EXPECT_NEAR(c.offset, 0.0, 1e-9);
    frames(7, kCarouselFrameMs);
    EXPECT_EQ(c.current, 7);
    EXPECT_FALSE(carouselResting(&c));
    frames(1, kCarouselFrameMs);
    EXPECT_EQ(c.current, 8);
    EXPECT_TRUE(carouselResting(&c));
    EXPECT_EQ(c.offset, 0.0);
    EXPECT_EQ(placeIndices(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    // Each item entering on the right was loaded once.
    EXPECT_EQ(items.loaded, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    frames(5, kCarouselFrameMs);
    EXPECT_EQ(c.current, 8) << "at rest it stays";
}

TEST_F(CarouselTest, TheGlideDependsOnTimeNotOnFrames) {
    struct Run {
        int frames;
        double ms;
    } runs[] = {{12, 40.0}, {48, 10.0}, {5, 96.0}, {3, 160.0}};
    std::vector<double> offsets;
    for (const Run& r : runs) {
        startAt(10);
        carouselTapGlide(&c, 5);  // left: the offset grows
        frames(r.frames, r.ms);
        offsets.push_back(c.current - c.offset / c.spacing);
    }
    // 480 ms at a quarter item per 40 ms: three items of the five.
    for (double position : offsets) EXPECT_NEAR(position, 7.0, 1e-9);

    startAt(10);
    carouselTapGlide(&c, 5);
    frames(1, 100.0);  // two and a half frames' worth
    EXPECT_NEAR(c.offset, 2.5 * 0.085, 1e-9);
}

TEST_F(CarouselTest, AStallCountsAsAQuarterSecondAndTimeNeverRunsBack) {
    startAt(0);
    carouselGlideTo(&c, 19);  // one item per 40 ms frame
    frames(1, 10000.0);
    EXPECT_EQ(c.current, 6) << "250 ms of glide, not ten seconds";
    frames(1, -500.0);
    EXPECT_EQ(c.current, 6);
}

TEST_F(CarouselTest, ANewTargetMidGlideTurnsTheStripBack) {
    startAt(5);
    carouselTapGlide(&c, 7);  // 0.034 + rest: 0.034 a frame
    frames(5, kCarouselFrameMs);
    EXPECT_EQ(c.current, 5);
    EXPECT_LT(c.offset, 0.0);
    carouselTapGlide(&c, 5);  // back to where it came from, at the resting speed
    EXPECT_EQ(c.direction, 2);
    frames(30, kCarouselFrameMs);
    EXPECT_EQ(c.current, 5);
    EXPECT_TRUE(carouselResting(&c));
}

TEST_F(CarouselTest, APlaceholderIsAskedForAgainUntilARealPictureCame) {
    items.size = 128;
    items.haveReal = false;
    startAt(2);
    Frame* frame = lNewFrame(items.lib, 320, 240, kPixFormatArgb);
    carouselScales(&c);
    carouselDraw(&c, frame);
    const Frame* placeholder = c.places[kCarouselCentre].image;
    EXPECT_EQ(placeholder->width, 128);
    items.haveReal = true;
    items.size = 90;
    carouselDraw(&c, frame);
    EXPECT_EQ(c.places[kCarouselCentre].image->width, 90);
    carouselDraw(&c, frame);
    EXPECT_EQ(c.places[kCarouselCentre].image->width, 90) << "a real picture stays";
    lDeleteFrame(frame);
}

TEST_F(CarouselTest, DrawPlacesTheMiddleLargeAndTheHitTestTakesTheFrontPicture) {
    items.size = 100;
    startAt(4);
    Frame* frame = lNewFrame(items.lib, 320, 240, kPixFormatArgb);
    carouselScales(&c);
    carouselDraw(&c, frame);
    const CarouselItem& middle = c.places[kCarouselCentre];
    EXPECT_EQ(middle.w, 100);
    EXPECT_EQ(middle.x, 110);
    EXPECT_EQ(middle.y, static_cast<int>((240 - 50) / 2.2));
    // The neighbours overlap the middle picture; where they do, it is in front.
    EXPECT_EQ(carouselHitTest(&c, middle.x + 2, middle.y + middle.h / 2), kCarouselCentre);
    const CarouselItem& right = c.places[kCarouselCentre + 1];
    EXPECT_EQ(carouselHitTest(&c, right.x + right.w - 2, right.y + right.h / 2),
              kCarouselCentre + 1);
    EXPECT_EQ(carouselHitTest(&c, 160, 5), -1);
    lDeleteFrame(frame);
}

TEST(ShelfSlider, ShowsFromFourItemsAndMapsColumnsToItems) {
    ShelfSlider s;
    shelfSliderInit(&s);
    for (int count : {0, 1, 3}) {
        shelfSliderSetCount(&s, count);
        EXPECT_FALSE(s.visible) << count;
    }
    shelfSliderSetCount(&s, 11);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(shelfSliderValueAt(&s, 320, 0), 0);
    EXPECT_EQ(shelfSliderValueAt(&s, 320, 216), 0);
    EXPECT_EQ(shelfSliderValueAt(&s, 320, 264), 5);
    EXPECT_EQ(shelfSliderValueAt(&s, 320, 319), 10);
    EXPECT_EQ(shelfSliderTipX(&s, 320, 0, 16), 208);
    EXPECT_EQ(shelfSliderTipX(&s, 320, 10, 16), 304);
    EXPECT_TRUE(shelfSliderContains(&s, 320, 240, 250, 225));
    EXPECT_FALSE(shelfSliderContains(&s, 320, 240, 250, 200));
}

}  // namespace
