// Aspect mode names: every accepted name, exact matching, and the name each
// mode is written as.
#include <gtest/gtest.h>

#include "config/aspect.h"

namespace {

TEST(AspectNames, EveryAcceptedNameSelectsItsMode) {
    struct Case {
        const char* name;
        AspectMode mode;
    } cases[] = {
        {"auto", 0},
        {"AuTo", 0},
        {"16:9", 1},
        {"1.77", 1},
        {"14:9", 2},
        {"1.55", 2},
        {"43:30", 3},
        {"1.43", 3},
        {"4:3", 4},
        {"1.33", 4},
        {"5:4", 5},
        {"1.25", 5},
        {"22:18", 6},
        {"1.22", 6},
        {"3:2", 7},
        {"1.5", 7},
        {"1.50", 7},
        {"16:10", 8},
        {"1.6", 8},
        {"1.60", 8},
        {"5:3", 9},
        {"1.67", 9},
        {"3:7", 10},
        {"1.85", 10},
        {"11:5", 11},
        {"2.2", 11},
        {"2.20", 11},
        {"47:20", 12},
        {"21:9", 12},
        {"2.33", 12},
        {"2.35", 12},
        {"12:5", 13},
        {"2.39", 13},
        {"2.4", 13},
        {"2.40", 13},
        // Anything else is auto: other spellings, blanks, prefixes, case.
        {"1.777", 0},
        {"16:9 ", 0},
        {" 4:3", 0},
        {"16", 0},
        {"", 0},
        {"AUTOX", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseAspectName(c.name), c.mode) << '"' << c.name << '"';
    // A null name has to give auto as well, without being read as a string.
    EXPECT_EQ(parseAspectName(nullptr), 0);
}

TEST(AspectNames, EachModeIsWrittenAsANameThatReadsBack) {
    // Indexed by mode. A name too many does not compile, and one too few leaves a null pointer
    // that EXPECT_STREQ reports as a mismatch.
    const char* written[kAspectModeCount] = {"auto", "16:9",  "14:9",  "43:30", "4:3",
                                             "5:4",  "22:18", "3:2",   "16:10", "5:3",
                                             "3:7",  "11:5",  "47:20", "12:5"};
    for (AspectMode mode = 0; mode < kAspectModeCount; ++mode) {
        EXPECT_STREQ(aspectModeName(mode), written[mode]);
        // Several names may select one mode, but one is written: mode 12 also accepts 21:9, 2.33
        // and 2.35, yet comes back as 47:20.
        EXPECT_EQ(parseAspectName(aspectModeName(mode)), mode);
    }
    // The modes run from 0 to 13, so -1 and 14 are the nearest values outside on either side.
    for (AspectMode outside : {-1, 14, 1000}) EXPECT_STREQ(aspectModeName(outside), "auto");
}

}  // namespace
