// The programme guide of a real transport stream, as libvlc's demuxer reads
// it, copied out of libvlccore's input item.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "media/stream_info.h"
#include "media_fixture.h"
#include "support/guide_stream.h"
#include "support/temp_dir.h"

namespace {

using GuideStreamTest = MediaFixture;

// Plays a generated transport stream through the fixture's engine and checks the guide that
// refreshStreamInfo() puts into the player session. The guide fills in while the stream plays, so
// the test refreshes again after each pump until it is complete.
TEST_F(GuideStreamTest, TheStreamsGuideReachesThePagesData) {
    TempDir folder;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The first event began ten minutes ago and ends at now + 3000, exactly where the second
    // begins.
    const std::vector<GuideStreamEvent> events = {
        {1, now - 600, 3600, "Now on", "What plays now"},
        {2, now + 3000, 1800, "Later", "What comes next"},
    };
    const std::string stream = writeGuideStream(folder.path(), events);
    ASSERT_FALSE(stream.empty()) << "ffmpeg is needed";
    ASSERT_EQ(open(stream, 1), 1);
    const GuideState& guide = state->player->info.guide;
    ASSERT_TRUE(pumpUntil(
        [&] {
            refreshStreamInfo(state);
            // Both programmes need both events before the checks below may index into their lists.
            return guide.count == 2 && guide.list[0].eventCount == 2 &&
                   guide.list[1].eventCount == 2;
        },
        8000));
    for (int p = 0; p < 2; ++p) {
        const GuideProgramme& programme = guide.list[p];
        ASSERT_NE(programme.name, nullptr);
        EXPECT_EQ(programme.number, p + 1) << programme.name;
        // The space at the end belongs to the expected name.
        EXPECT_STREQ(programme.name, p == 0 ? "First " : "Second ");
        ASSERT_NE(programme.events[0].name, nullptr);
        EXPECT_STREQ(programme.events[0].name, "Now on");
        EXPECT_STREQ(programme.events[0].shortDescription, "What plays now");
        EXPECT_EQ(programme.events[0].start, now - 600);
        EXPECT_EQ(programme.events[0].duration, 3600);
    }
}

}  // namespace
