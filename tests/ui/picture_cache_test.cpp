// The picture cache: a kept picture comes back only for the very key it was
// kept with, on a frame of its size; a refused replay leaves the frame as it
// was, and a key that cannot tell the picture is never kept.
#include "ui/picture_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Both frames hold 192 pixels but in different shapes, 16 x 12 and 12 x 16, so comparing the
// number of pixels alone would not tell them apart.
class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        lib = lOpen("data/", "data/");
        frame = lNewFrame(lib, 16, 12, kPixFormatArgb);
        other = lNewFrame(lib, 12, 16, kPixFormatArgb);
        cache = pictureCacheNew();
        ASSERT_NE(cache, nullptr);
        kept = keyOf({1, 2, 3});
    }
    void TearDown() override {
        pictureCacheFree(cache);
        lDeleteFrame(frame);
        lDeleteFrame(other);
        lClose(lib);
    }
    static PictureKey keyOf(std::initializer_list<uint64_t> words) {
        PictureKey key;
        pictureKeyStart(&key);
        for (uint64_t w : words) pictureKeyAdd(&key, w);
        return key;
    }
    void paint(Frame* f, uint32_t seed) {
        // Indexing past the first row works only because the rows lie one after another without
        // gaps. Neighbouring pixels differ, and two seeds such as 1 and 2 give different values at
        // every pixel.
        for (int i = 0; i < f->width * f->height; ++i) frameRow(f, 0)[i] = seed + i * 977u;
    }
    static std::vector<uint32_t> pixels(const Frame* f) {
        // The row after the last serves as the end pointer; it is not read.
        return std::vector<uint32_t>(frameRow(f, 0), frameRow(f, f->height));
    }

    PixLib* lib = nullptr;
    Frame* frame = nullptr;
    Frame* other = nullptr;
    PictureCache* cache = nullptr;
    PictureKey kept{};
};

TEST_F(PictureCacheTest, TheKeptPictureComesBackForItsKey) {
    paint(frame, 1);
    const std::vector<uint32_t> picture = pixels(frame);
    pictureCacheKeep(cache, frame, kept);
    // The frame is painted over first, so the old picture can come back only from the cache. The
    // key is built anew to show that its words count, not the object.
    paint(frame, 2);
    EXPECT_TRUE(pictureCacheReplay(cache, frame, keyOf({1, 2, 3})));
    EXPECT_EQ(pixels(frame), picture);
}

TEST_F(PictureCacheTest, AnythingElseIsRefusedAndLeavesTheFrame) {
    paint(frame, 1);
    pictureCacheKeep(cache, frame, kept);
    PictureKey unknown = kept;
    pictureKeyUnknown(&unknown);
    PictureKey full = keyOf({});
    // The loop runs to kPictureKeyWords inclusive, one word more than that number.
    for (int i = 0; i <= kPictureKeyWords; ++i) pictureKeyAdd(&full, 7);
    EXPECT_FALSE(full.known);  // no room left: it can no longer tell the picture
    const struct Case {
        const char* name;
        PictureKey key;
        Frame* target;
    } cases[] = {
        {"a word differs", keyOf({1, 2, 4}), frame},
        {"a word more", keyOf({1, 2, 3, 0}), frame},
        {"a word less", keyOf({1, 2}), frame},
        {"an unknown key", unknown, frame},
        {"an overfull key", full, frame},
        {"a frame of another size", kept, other},
    };
    for (const Case& c : cases) {
        // Seed 9 differs from the kept picture at every pixel, so even a partly replayed row would
        // show in the comparison.
        paint(c.target, 9);
        const std::vector<uint32_t> before = pixels(c.target);
        EXPECT_FALSE(pictureCacheReplay(cache, c.target, c.key)) << c.name;
        EXPECT_EQ(pixels(c.target), before) << c.name;
    }
    EXPECT_FALSE(pictureCacheReplay(nullptr, frame, kept));
}

TEST_F(PictureCacheTest, ClearingOrKeepingUnderAnUnknownKeyForgets) {
    const std::function<void()> forget[] = {
        [&] { pictureCacheClear(cache); },
        [&] {
            PictureKey unknown = kept;
            pictureKeyUnknown(&unknown);
            // Keeping under an unknown key stores nothing and also drops the earlier picture,
            // which would otherwise still answer to its own key.
            pictureCacheKeep(cache, frame, unknown);
        },
    };
    for (const auto& f : forget) {
        // Kept again in each round, so the second way of forgetting also has a picture to lose.
        pictureCacheKeep(cache, frame, kept);
        f();
        EXPECT_FALSE(pictureCacheReplay(cache, frame, kept));
    }
}

}  // namespace
