// Sprites added in software to a picture read back, and the worker that
// adds them on a thread of its own.
#include <gtest/gtest.h>

#include <vector>

#include "scenes/sprite_worker.h"
#include "scenes/sprites.h"
#include "support/pixel_frame.h"

namespace {
const uint8_t kFlat[4] = {255, 255, 255, 255};  // 2 x 2, full everywhere
const SpriteTexture kFlatTexture = {kFlat, 2, 0.0f, 1.0f};

Sprite spriteAt(float left, float right, float bottom, float top, uint8_t r = 255, uint8_t g = 255,
                uint8_t b = 255, uint8_t a = 255) {
    Sprite s{};
    s.left = left;
    s.right = right;
    s.bottom = bottom;
    s.top = top;
    spriteScale(&s, r, g, b, a);
    return s;
}

// Frame pixel at window position x, y (y up).
uint32_t at(const std::vector<uint32_t>& pixels, int width, int height, int x, int y) {
    return pixels[static_cast<size_t>(height - 1 - y) * width + x];
}
}  // namespace

// A pixel belongs to a sprite when its centre lies inside (right and top
// edges left out), across the groups of four and the pixels after them,
// and nothing is written beyond the frame.
TEST(Sprites, CoverThePixelsWhoseCentresTheyHold) {
    struct Case {
        float left, right;
        int first, count;  // columns expected, in every row the sprite covers
    } cases[] = {
        {1.0f, 3.0f, 1, 2},  {0.6f, 1.4f, 0, 0},     {0.4f, 1.6f, 0, 2},
        {-2.0f, 1.5f, 0, 1}, {0.0f, 7.0f, 0, 7},     {2.0f, 11.0f, 2, 9},
        {5.5f, 40.0f, 5, 6}, {-30.0f, 40.0f, 0, 11}, {11.0f, 12.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        std::vector<uint32_t> pixels;
        Frame frame = frameOver(&pixels, 11, 3);
        const Sprite s = spriteAt(c.left, c.right, 0.6f, 2.6f);  // rows 1 and 2 (centres 1.5, 2.5)
        spritesAdd(&s, 1, &kFlatTexture, nullptr, &frame);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 11; ++x) {
                const bool inside = y >= 1 && x >= c.first && x < c.first + c.count;
                EXPECT_EQ(at(pixels, 11, 3, x, y), inside ? 0x00FFFFFFu : 0u) << x << "," << y;
            }
        }
    }
}

// What a texel adds is texel x colour x alpha, rounded, saturating at full.
TEST(Sprites, AddTheirTintedTexelsAndSaturate) {
    const uint8_t half[4] = {128, 128, 128, 128};
    const SpriteTexture halfTexture = {half, 2, 0.0f, 1.0f};
    std::vector<uint32_t> pixels;
    Frame frame = frameOver(&pixels, 6, 1);
    for (uint32_t& p : pixels) p = 0xFF000000u;
    pixels[5] = 0xFFF0F0F0u;
    const Sprite s = spriteAt(0.0f, 6.0f, 0.0f, 1.0f, 200, 100, 50, 128);
    spritesAdd(&s, 1, &kFlatTexture, nullptr, &frame);
    // 200, 100, 50 at half alpha: 100, 50, 25; alpha stays.
    EXPECT_EQ(pixels[0], 0xFF643219u);
    EXPECT_EQ(pixels[4], 0xFF643219u);  // the one after the group of four
    EXPECT_EQ(pixels[5], 0xFFFFFFFFu);  // 0xF0 + 100 and + 50 saturate; 0xF0 + 25 too
    spritesAdd(&s, 1, &halfTexture, nullptr, &frame);
    // A half texel adds half as much: 50, 25, 13 (12.5 rounded up).
    EXPECT_EQ(pixels[0], 0xFF964B26u);
}

// The texture's first row lies at the sprite's bottom, which is the frame's
// last row; depths nearer than the sprite hide it, equal ones do not.
TEST(Sprites, LieUprightAndHideBehindNearerDepths) {
    const uint8_t rows[4] = {200, 200, 10, 10};  // first row bright
    const SpriteTexture texture = {rows, 2, 0.0f, 1.0f};
    std::vector<uint32_t> pixels;
    Frame frame = frameOver(&pixels, 4, 4);
    Sprite s = spriteAt(0.0f, 4.0f, 0.0f, 4.0f);
    s.depth = 1000;
    spritesAdd(&s, 1, &texture, nullptr, &frame);
    EXPECT_EQ(at(pixels, 4, 4, 0, 0), 0x00C8C8C8u);
    EXPECT_EQ(at(pixels, 4, 4, 3, 3), 0x000A0A0Au);

    std::fill(pixels.begin(), pixels.end(), 0u);
    // A 2 x 1 patch at window (1, 2): one depth nearer, one equal.
    const uint16_t near[2] = {999, 1000};
    const SpriteDepths depths = {1, 2, 2, 1, near};
    spritesAdd(&s, 1, &texture, &depths, &frame);
    EXPECT_EQ(at(pixels, 4, 4, 1, 2), 0u);
    EXPECT_EQ(at(pixels, 4, 4, 2, 2), 0x000A0A0Au);
    EXPECT_EQ(at(pixels, 4, 4, 0, 2), 0x000A0A0Au);
    EXPECT_EQ(at(pixels, 4, 4, 1, 1), 0x00C8C8C8u);
}

namespace {
std::vector<Sprite> scatteredSprites() {
    std::vector<Sprite> sprites;
    uint32_t n = 12345;
    for (int i = 0; i < 300; ++i) {
        n = n * 1103515245u + 12345u;
        const float x = static_cast<float>(n >> 8 & 511) * 0.7f - 20.0f;
        const float y = static_cast<float>(n >> 17 & 255) * 0.5f - 10.0f;
        const float size = 1.0f + static_cast<float>(n & 15);
        sprites.push_back(spriteAt(x, x + size, y, y + size, static_cast<uint8_t>(n >> 3),
                                   static_cast<uint8_t>(n >> 11), static_cast<uint8_t>(n >> 19),
                                   static_cast<uint8_t>(n >> 25 | 64)));
    }
    return sprites;
}
}  // namespace

// The bands shared between the worker's threads and the caller give the
// picture one call gives, with threads or none; a worker stopped with a job
// running finishes it first.
TEST(SpriteWorker, SharingTheBandsGivesThePictureOneCallGives) {
    const uint8_t texels[16] = {0, 40, 40, 0, 40, 255, 200, 40, 40, 200, 255, 40, 0, 40, 40, 0};
    const SpriteTexture texture = {texels, 4, 0.1f, 0.9f};
    const std::vector<Sprite> sprites = scatteredSprites();
    std::vector<uint32_t> whole, shared;
    Frame wholeFrame = frameOver(&whole, 320, 120);
    Frame sharedFrame = frameOver(&shared, 320, 120);
    spritesAdd(sprites.data(), static_cast<int>(sprites.size()), &texture, nullptr, &wholeFrame);

    const SpriteJob job{
        sprites.data(), static_cast<int>(sprites.size()), texture, {}, &sharedFrame};
    for (int threads : {2, 0}) {
        SpriteWorker* worker = spriteWorkerStart(threads);
        ASSERT_NE(worker, nullptr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(threads * 10 + round);
            std::fill(shared.begin(), shared.end(), 0u);
            spriteWorkerBegin(worker, &job);
            if (round == 0)
                spriteWorkerFinish(worker);
            else
                spriteWorkerStop(worker);
            EXPECT_EQ(whole, shared);
        }
    }
    std::fill(shared.begin(), shared.end(), 0u);
    spriteWorkerBegin(nullptr, &job);
    EXPECT_EQ(whole, shared);
}

// Sprites added up ahead into a layer with the box hidden, the layer added
// to the picture, then the box's pixels with their depths, give the
// picture one call with the depths gives: saturating additions may come in
// any order. The layer is left black; frames of another size are refused.
TEST(Sprites, ALayerAheadAndTheBoxAfterGiveThePictureOneCallGives) {
    const uint8_t texels[16] = {0, 40, 40, 0, 40, 255, 200, 40, 40, 200, 255, 40, 0, 40, 40, 0};
    const SpriteTexture texture = {texels, 4, 0.1f, 0.9f};
    std::vector<Sprite> sprites = scatteredSprites();
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i].depth = static_cast<uint16_t>(i * 200);
    // A box crossing the bands and the groups of four unevenly, its depths
    // nearer than some sprites and farther than others.
    const int bx = 37, by = 21, bw = 61, bh = 45;
    std::vector<uint16_t> near(bw * bh);
    for (size_t i = 0; i < near.size(); ++i) near[i] = static_cast<uint16_t>(i * 977 % 65536);
    const SpriteDepths depths = {bx, by, bw, bh, near.data()};

    std::vector<uint32_t> whole, split, layerPixels;
    Frame wholeFrame = frameOver(&whole, 320, 120);
    Frame splitFrame = frameOver(&split, 320, 120);
    Frame layer = frameOver(&layerPixels, 320, 120);
    // A picture under the sprites, so that some additions saturate.
    for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = split[i] = static_cast<uint32_t>(i * 2654435761u);
    spritesAdd(sprites.data(), static_cast<int>(sprites.size()), &texture, &depths, &wholeFrame);

    SpriteDepths hidden = depths;
    hidden.depth = nullptr;
    hidden.hideAll = true;
    spritesAdd(sprites.data(), static_cast<int>(sprites.size()), &texture, &hidden, &layer);
    ASSERT_TRUE(spritesAddLayer(&splitFrame, &layer));
    spritesAddWithin(sprites.data(), static_cast<int>(sprites.size()), &texture, &depths,
                     &splitFrame);
    EXPECT_EQ(whole, split);
    EXPECT_EQ(layerPixels, std::vector<uint32_t>(320 * 120, 0u));

    std::vector<uint32_t> small;
    Frame smallFrame = frameOver(&small, 32, 12);
    std::fill(small.begin(), small.end(), 7u);
    EXPECT_FALSE(spritesAddLayer(&smallFrame, &layer));
    EXPECT_EQ(small, std::vector<uint32_t>(32 * 12, 7u));
}
