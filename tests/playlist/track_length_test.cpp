// Length texts of the tag store.
#include <gtest/gtest.h>

#include <climits>

#include "playlist/track_length.h"

namespace {

// The number an #EXTINF length starts with, as strtoll reads it.
TEST(TrackLength, ReadNumber) {
    // Leading blanks, a sign and zeros are accepted, and reading stops at the first character that
    // is no digit; twenty nines exceed 64 bits and clamp to the nearest limit.
    struct Case {
        const char* text;
        int64_t value;
    } cases[] = {{"", 0},
                 {"0", 0},
                 {"61", 61},
                 {"0061", 61},
                 {"+5", 5},
                 {"-3", -3},
                 {" 7", 7},
                 {"12abc", 12},
                 {"abc", 0},
                 {"123456789012345678", 123456789012345678},
                 {"9223372036854775807", INT64_MAX},
                 {"99999999999999999999", INT64_MAX},
                 {"-99999999999999999999", INT64_MIN}};
    for (const Case& c : cases) EXPECT_EQ(lengthReadNumber(c.text), c.value) << c.text;
    EXPECT_EQ(lengthReadNumber(nullptr), 0);
}

TEST(TrackLength, FormatAndParse) {
    // Minutes are padded to two digits only behind an hour: 65 gives "1:05", 3605 gives "1:00:05".
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {{0, ""},        {-3, ""},          {5, "0:05"},        {65, "1:05"},
                 {600, "10:00"}, {3605, "1:00:05"}, {36000, "10:00:00"}};
    for (const Case& c : cases) {
        char buf[64];
        EXPECT_EQ(lengthFormat(c.seconds, buf, sizeof buf), static_cast<int>(strlen(c.text)))
            << c.seconds;
        EXPECT_STREQ(buf, c.text);
        // Zero and negative lengths both become the empty text, so -3 could not be read back from
        // it.
        if (c.seconds > 0) {
            EXPECT_EQ(lengthParse(c.text), c.seconds) << c.text;
        }
    }
    char small[4];
    lengthFormat(3605, small, sizeof small);
    EXPECT_STREQ(small, "1:0");  // cut to the buffer, terminated

    // Fields after the third are ignored: "1:2:3:4" is 3600 + 120 + 3 = 3723. Unreadable seconds
    // keep the minutes, but an unreadable first field makes the whole length 0.
    struct Parse {
        const char* text;
        int32_t seconds;
    } parses[] = {{"5", 5}, {"x:5", 0},        {"2:x", 120},
                  {"", 0},  {"1:2:3:4", 3723}, {"99999999999:0", INT32_MAX}};
    for (const Parse& p : parses) EXPECT_EQ(lengthParse(p.text), p.seconds) << p.text;
}

}  // namespace
