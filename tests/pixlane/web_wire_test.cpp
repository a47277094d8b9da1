// The web panel's messages: pictures come back exactly as they were coded,
// only what changed is sent, and browser input is checked before use.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixlane/pixlane.h"
#include "pixlane/web/web_wire.h"

namespace {

struct WebWire : ::testing::Test {
    void SetUp() override {
        lib = lOpen("qrbskin/data/", "qrbskin/data/");
        ASSERT_NE(lib, nullptr);
        frame = lNewFrame(lib, 320, 240, kPixFormatArgb);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // The frame was made from the library, so it goes first.
        lDeleteFrame(frame);
        lClose(lib);
    }
    // Codes rectangle r and decodes it into a black panel.
    std::vector<uint32_t> roundTrip(WebRect r, size_t* length = nullptr) {
        // The encoder is not told the buffer's size, so the buffer has to hold the worst case for
        // r before the call; the check of n afterwards comes too late to prevent an overrun.
        std::vector<uint8_t> out(webPictureBound(r.w, r.h));
        const size_t n = webPictureEncode(frame, r, out.data());
        EXPECT_LE(n, out.size());
        if (length != nullptr) *length = n;
        std::vector<uint32_t> panel(320 * 240, 0xFF000000u);
        // The length passed is n, not out.size(): the decoder refuses bytes past the last pixel,
        // and the buffer is usually longer than the stream.
        EXPECT_TRUE(webPictureDecode(out.data(), n, panel.data(), 320, 240));
        return panel;
    }
    // The frame's alpha is replaced by 0xFF, since the decoded panel is opaque whatever alpha the
    // source pixel had.
    uint32_t opaque(int x, int y) { return 0xFF000000u | (frameRow(frame, y)[x] & 0xFFFFFFu); }
    PixLib* lib = nullptr;
    Frame* frame = nullptr;
};

TEST_F(WebWire, PicturesComeBackExactlyInsideTheirRectangleOnly) {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Flat areas and long runs (past one run code), small steps, larger
    // steps, noise and colours seen before: every code of the stream.
    for (int y = 0; y < 240; ++y) {
        uint32_t* row = frameRow(frame, y);
        for (int x = 0; x < 320; ++x) {
            uint32_t c;
            if (y < 40)
                c = 0x00204060u;  // flat
            else if (y < 80)
                c = (x & 0xFF) << 8 | (y & 0xFF);  // small steps
            else if (y < 120)
                c = ((x * 7) & 0xFF) << 16 | ((x * 3) & 0xFF) << 8;  // larger steps
            else if (y < 160)
                c = random() & 0xFFFFFFu;  // noise
            else
                c = (x / 8) % 2 ? 0x00FF0000u : 0x000000FFu;  // two colours again and again
            // The alpha byte is no part of the picture: it must not break runs.
            row[x] = (x % 3 != 0 ? 0xFF000000u : 0x7F000000u) | c;
        }
    }
    // Besides the whole panel these take its last pixel alone, a single row, and a rectangle over
    // rows 37 to 126, which starts in the flat band and ends in the noise, so one stream has to
    // pass through four kinds of content.
    const WebRect cases[] = {
        {0, 0, 320, 240}, {10, 30, 100, 100}, {319, 239, 1, 1}, {0, 200, 320, 1}, {3, 37, 67, 90}};
    for (const WebRect& r : cases) {
        const std::vector<uint32_t> panel = roundTrip(r);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // The right and bottom edges are exclusive: {10, 30, 100, 100} covers x 10 to 109
                // and y 30 to 129. Pixels outside must still be the black that roundTrip started
                // with, which catches a decoder that writes too far.
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                ASSERT_EQ(panel[y * 320 + x], inside ? opaque(x, y) : 0xFF000000u)
                    << x << "," << y << " of " << r.x << "," << r.y << " " << r.w << "x" << r.h;
            }
    }
}

TEST_F(WebWire, AFlatPageCostsLittle) {
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) frameRow(frame, y)[x] = x < 160 ? 0xFF102030u : 0xFFFFFFFFu;
    size_t length = 0;
    roundTrip(WebRect{0, 0, 320, 240}, &length);
    // The raw size is 320 * 240 * 3 = 230400 bytes, so the limit is 2304, or 9.6 bytes a row. Each
    // row is two runs of 160 pixels.
    EXPECT_LT(length, 320u * 240u * 3u / 100u) << "under 1 % of the raw pixels: runs";
}

TEST_F(WebWire, MalformedPicturesAreRefused) {
    // The largest value, 319 * 977 + 239 * 131 = 342972, fits in 24 bits and leaves the alpha
    // alone. Neighbours in a row always differ, so the stream is not one short run.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) frameRow(frame, y)[x] = 0xFF000000u | (x * 977 + y * 131);
    std::vector<uint8_t> out(webPictureBound(40, 40));
    const size_t n = webPictureEncode(frame, WebRect{0, 0, 40, 40}, out.data());
    std::vector<uint32_t> panel(320 * 240);
    EXPECT_FALSE(webPictureDecode(out.data(), n - 1, panel.data(), 320, 240)) << "cut short";
    // Only the stated size is 30 by 30; the memory behind it is the full panel. The refusal has to
    // come from comparing the 40 by 40 rectangle with the stated size.
    EXPECT_FALSE(webPictureDecode(out.data(), n, panel.data(), 30, 30)) << "larger than the panel";
    // Only the first n bytes are copied, so the added zero directly follows a complete stream.
    std::vector<uint8_t> longer(out.begin(), out.begin() + n);
    longer.push_back(0);
    EXPECT_FALSE(webPictureDecode(longer.data(), longer.size(), panel.data(), 320, 240))
        << "bytes past the last pixel";
}

TEST_F(WebWire, TheChangedRectangleHoldsEveryChangedPixelAndNoMore) {
    Frame* other = lCloneFrame(frame);
    ASSERT_NE(other, nullptr);
    WebRect r = webChangedRect(frame, other, 0, 240);
    // A width of 0 is how an empty result is told.
    EXPECT_EQ(r.w, 0) << "nothing changed";
    frameRow(other, 50)[12] = 0xFFFFFFFFu;
    frameRow(other, 70)[300] = 0xFFFFFFFFu;
    // The box spans both changed pixels, (12, 50) and (300, 70), and counts both ends: 289 by 21.
    r = webChangedRect(frame, other, 0, 240);
    EXPECT_EQ(r.x, 12);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.w, 300 - 12 + 1);
    EXPECT_EQ(r.h, 70 - 50 + 1);
    // The last two arguments are a first row and a count, here rows 60 to 79. The change in row 50
    // falls outside, and y still comes back as a row of the panel, 70, not as an offset from 60.
    r = webChangedRect(frame, other, 60, 20);  // only the rows the presenter names
    EXPECT_EQ(r.x, 300);
    EXPECT_EQ(r.y, 70);
    EXPECT_EQ(r.w, 1);
    EXPECT_EQ(r.h, 1);
    lDeleteFrame(other);

    // The right edges are 15 and 2, the bottom edges 15 and 22, so the union runs from (0, 10) to
    // (15, 22): 15 by 12.
    const WebRect u = webRectUnion(WebRect{10, 10, 5, 5}, WebRect{0, 20, 2, 2});
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, 10);
    EXPECT_EQ(u.w, 15);
    EXPECT_EQ(u.h, 12);
    // An empty rectangle adds nothing, not even its corner: counting (0, 0) would give x 0 and
    // width 8.
    const WebRect kept = webRectUnion(WebRect{0, 0, 0, 0}, WebRect{3, 4, 5, 6});
    EXPECT_EQ(kept.x, 3);
    EXPECT_EQ(kept.w, 5);
}

TEST(WebInput, EachMessageIsCheckedBeforeUse) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        uint8_t type;
        int kind, x, y;
        int32_t code;
    };
    // Numbers travel low byte first. Touch coordinates are signed 16-bit, so 0xFF, 0xFF is -1; a
    // character has four bytes, so 0x00, 0xF6, 0x01, 0 is 0x1F600. In refused cases the fields
    // after ok are only fillers.
    const Case cases[] = {
        {{'T', 0, 10, 0, 20, 0}, true, 'T', 0, 10, 20, 0},
        {{'T', 3, 0xFF, 0xFF, 5, 0}, true, 'T', 3, -1, 5, 0},  // off the panel: clipped later
        {{'T', 2, 1, 0, 1, 0}, false, 0, 0, 0, 0, 0},          // no such touch
        {{'T', 0, 1, 0, 1}, false, 0, 0, 0, 0, 0},             // short
        {{'K', 6}, true, 'K', 0, 0, 0, 6},
        {{'K', 7}, false, 0, 0, 0, 0, 0},
        {{'C', 0x41, 0, 0, 0}, true, 'C', 0, 0, 0, 'A'},
        {{'C', 0x00, 0xF6, 0x01, 0}, true, 'C', 0, 0, 0, 0x1F600},
        {{'C', 0x00, 0xD8, 0, 0}, false, 0, 0, 0, 0, 0},  // a lone surrogate
        {{'C', 0, 0, 0x11, 0}, false, 0, 0, 0, 0, 0},     // past U+10FFFF
        {{'C', 0, 0, 0, 0}, false, 0, 0, 0, 0, 0},
        {{'D', 27}, true, 'D', 0, 0, 0, 27},
        {{'D', 46}, true, 'D', 0, 0, 0, 46},
        {{'D', 13}, false, 0, 0, 0, 0, 0},  // Enter is a character
        {{'O'}, true, 'O', 0, 0, 0, 0},
        {{'H'}, true, 'H', 0, 0, 0, 0},
        {{'H', 0}, false, 0, 0, 0, 0, 0},
        {{'X'}, false, 0, 0, 0, 0, 0},
        {{}, false, 0, 0, 0, 0, 0},
        {std::vector<uint8_t>(kWebInputMaxBytes + 1, 'H'), false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from zeros matters: the accepted cases also compare fields their type does not
        // use, such as x and y of a 'K' message.
        WebInput in{};
        // For the empty message data() may be null, so the length has to be judged before the type
        // byte is read.
        const bool ok = webInputDecode(c.bytes.data(), c.bytes.size(), &in);
        ASSERT_EQ(ok, c.ok) << "message of " << c.bytes.size() << " bytes, type "
                            << (c.bytes.empty() ? 0 : c.bytes[0]);
        if (!ok) continue;
        EXPECT_EQ(in.type, c.type);
        EXPECT_EQ(in.kind, c.kind);
        EXPECT_EQ(in.x, c.x);
        EXPECT_EQ(in.y, c.y);
        EXPECT_EQ(in.code, c.code);
    }
}

}  // namespace
