// Seconds to time text and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/draw.h"

// Checks the conversion of seconds to clock text and back, for narrow and wide strings. Zero
// seconds gives an empty text, hours appear only from 3600 on, and the returned length leaves out
// the terminator.
TEST(FormatSeconds, WritesTheShortestForm) {
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {{0, ""},          {5, "0:05"},    {65, "1:05"},        {3605, "1:00:05"},
                 {59, "0:59"},     {600, "10:00"}, {86399, "23:59:59"}, {360000, "100:00:00"},
                 {3600, "1:00:00"}};
    for (const Case& c : cases) {
        char buffer[64];
        // Filled with non-zero bytes, so a missing terminator cannot pass unnoticed.
        memset(buffer, 'x', sizeof buffer);
        const int n = formatSeconds(c.seconds, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << c.seconds;
        EXPECT_EQ(n, int(strlen(c.text))) << c.seconds;
    }
}

TEST(FormatSeconds, StaysInsideASmallBuffer) {
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    // Five bytes hold four characters and the terminator, so 1:00:05 is cut to 1:00.
    EXPECT_EQ(formatSeconds(3605, buffer, 5), 4);
    EXPECT_STREQ(buffer, "1:00");
    EXPECT_EQ(formatSeconds(5, buffer, 0), 0);
    EXPECT_EQ(formatSeconds(5, nullptr, 10), 0);
}

TEST(ParseTimeText, ReadsByTheNumberOfColons) {
    // A fourth field is ignored: 2:3:4:5 is 7200 + 180 + 4 = 7384. The sign covers only its own
    // field: -1:30 is -60 + 30.
    struct Case {
        const char* text;
        int seconds;
    } cases[] = {{"1:00:05", 3605}, {"1:05", 65},      {"5", 5},        {"", 0},
                 {"0:00", 0},       {"2:3:4:5", 7384}, {" 7: 08", 428}, {"x", 0},
                 {"1:xx:05", 3600}, {"-1:30", -30},    {"90", 90},      {"1:2:", 3720}};
    for (const Case& c : cases) {
        EXPECT_EQ(parseTimeText(c.text), c.seconds) << c.text;
        const std::u16string wide(c.text, c.text + strlen(c.text));
        EXPECT_EQ(parseTimeText(wide.c_str()), c.seconds) << c.text << " (wide)";
    }
    EXPECT_EQ(parseTimeText(static_cast<const char*>(nullptr)), 0);
}
