// The area cache: a kept step is replayed only while the pixels under it and
// its key are the ones it was kept with, and a refused replay leaves the
// frame as it was.
#include "ui/area_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class AreaCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        lib = lOpen("data/", "data/");
        frame = lNewFrame(lib, 16, 12, kPixFormatArgb);
        cache = areaCacheNew();
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override {
        areaCacheFree(cache);
        lDeleteFrame(frame);
        lClose(lib);
    }
    void paint(uint32_t seed) {
        for (int i = 0; i < 16 * 12; ++i) frameRow(frame, 0)[i] = 0xFF000000u | (seed + i * 977u);
    }
    // The drawing step: every pixel of the (clipped) area turned inside out.
    void step(AreaRect a) {
        for (int y = a.y < 0 ? 0 : a.y; y < a.y + a.h && y < 12; ++y)
            for (int x = a.x < 0 ? 0 : a.x; x < a.x + a.w && x < 16; ++x)
                frameRow(frame, y)[x] ^= 0x00FFFFFFu;
    }
    void keep(AreaRect a, const AreaKey& key) {
        areaCacheKeepBefore(cache, frame, a, key);
        step(a);
        areaCacheKeepAfter(cache, frame);
    }
    std::vector<uint32_t> pixels() const {
        return std::vector<uint32_t>(frameRow(frame, 0), frameRow(frame, 0) + 16 * 12);
    }

    PixLib* lib = nullptr;
    Frame* frame = nullptr;
    AreaCache* cache = nullptr;
};

const AreaKey kKey{{1, 2, 3, 4}};

TEST_F(AreaCacheTest, ReplaysTheKeptResultOverTheSameInput) {
    for (AreaRect a : {AreaRect{2, 3, 8, 5}, AreaRect{-3, 9, 8, 6}}) {  // the second is clipped
        paint(7);
        keep(a, kKey);
        const std::vector<uint32_t> drawn = pixels();
        paint(7);
        EXPECT_TRUE(areaCacheReplay(cache, frame, a, kKey)) << a.x << "," << a.y;
        EXPECT_EQ(pixels(), drawn) << a.x << "," << a.y;
    }
}

TEST_F(AreaCacheTest, RefusesAnotherInputKeyOrAreaAndLeavesTheFrameAlone) {
    const AreaRect a{2, 3, 8, 5};
    struct Case {
        const char* name;
        int changedX, changedY;  // a pixel of the input changed, or -1
        AreaKey key;
        AreaRect area;
    };
    const Case cases[] = {
        {"first input pixel", 2, 3, kKey, a},
        {"last input pixel", 9, 7, kKey, a},
        {"another key", -1, -1, AreaKey{{1, 2, 3, 5}}, a},
        {"area moved", -1, -1, kKey, AreaRect{3, 3, 8, 5}},
        {"area smaller", -1, -1, kKey, AreaRect{2, 3, 8, 4}},
    };
    for (const Case& c : cases) {
        paint(7);
        keep(a, kKey);
        paint(7);
        if (c.changedX >= 0) frameRow(frame, c.changedY)[c.changedX] += 1;
        const std::vector<uint32_t> before = pixels();
        EXPECT_FALSE(areaCacheReplay(cache, frame, c.area, c.key)) << c.name;
        EXPECT_EQ(pixels(), before) << c.name;
    }
    // A pixel just outside the area is not part of the input.
    paint(7);
    keep(a, kKey);
    paint(7);
    frameRow(frame, 8)[2] += 1;
    EXPECT_TRUE(areaCacheReplay(cache, frame, a, kKey));
}

TEST_F(AreaCacheTest, NothingIsReplayedWithoutAFinishedKeepOrAfterAClear) {
    const AreaRect a{2, 3, 8, 5};
    paint(7);
    EXPECT_FALSE(areaCacheReplay(cache, frame, a, kKey));  // empty
    areaCacheKeepBefore(cache, frame, a, kKey);
    EXPECT_FALSE(areaCacheReplay(cache, frame, a, kKey));  // the result was never kept
    step(a);
    areaCacheKeepAfter(cache, frame);
    areaCacheClear(cache);
    paint(7);
    EXPECT_FALSE(areaCacheReplay(cache, frame, a, kKey));
    EXPECT_FALSE(areaCacheReplay(nullptr, frame, a, kKey));
    EXPECT_FALSE(areaCacheReplay(cache, frame, AreaRect{20, 20, 4, 4}, kKey));  // off the frame
}

}  // namespace
