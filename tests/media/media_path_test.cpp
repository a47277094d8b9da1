// Option blocks in paths and the location kind tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/media_path.h"

namespace {

// Checks the text functions for media paths against tables of cases: cutting option blocks in
// angle brackets off a location, walking through their items, and telling kinds of location apart
// by scheme and extension. splitPathOptions() changes the path in place and returns a heap copy of
// the blocks, which the test hands on to forEachBracketOption() and then frees.
struct SplitCase {
    const char* path;
    const char* location;  // the path after splitting
    const char* blocks;    // the returned copy, null for none
    std::vector<std::string> items;
};

// push_back() copies the text into a string, so the results do not depend on how long `item` stays
// valid.
void collect(const char* item, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(item);
}

TEST(MediaPath, SplitsLocationFromItsOptionBlocks) {
    // In the second case "<a,,b>" becomes six blanks, while the block at the end is cut off. The
    // copy runs from the first bracket to the end, with the "y" in it, but only text inside
    // brackets gives items. An unclosed block loses its last item, here "no-spu", and a bracket
    // with nothing in it stays part of the name.
    const SplitCase cases[] = {
        {"dvb-t://frequency=1 <program=3>", "dvb-t://frequency=1", "<program=3>", {"program=3"}},
        {"x<a,,b>y<c>", "x      y", "<a,,b>y<c>", {"a", "b", "c"}},
        {"song.mp3", "song.mp3", nullptr, {}},
        {"odd<", "odd<", nullptr, {}},
        {"odd<>", "odd<>", nullptr, {}},
        {"a.ts <program=1,no-spu", "a.ts", "<program=1,no-spu", {"program=1"}},
        {"a.ts <,>  ", "a.ts", "<,>  ", {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        char path[kMediaPathMax];
        snprintf(path, sizeof path, "%s", c.path);
        char* blocks = splitPathOptions(path);
        EXPECT_STREQ(path, c.location);
        if (c.blocks == nullptr) {
            EXPECT_EQ(blocks, nullptr);
        } else {
            ASSERT_NE(blocks, nullptr);
            EXPECT_STREQ(blocks, c.blocks);
        }
        std::vector<std::string> items;
        // Paths without options pass null here, which has to count as no items.
        EXPECT_EQ(forEachBracketOption(blocks, collect, &items), static_cast<int>(c.items.size()));
        EXPECT_EQ(items, c.items);
        std::free(blocks);
    }
}

// The buffer includes the terminator, so kOptionItemMax - 1 characters is the longest item that
// fits. A longer one is skipped whole, not shortened, and the walk goes on to "c".
TEST(MediaPath, DropsOptionItemsTooLongForTheirBuffer) {
    const std::string fits(kOptionItemMax - 1, 'a');
    const std::string tooLong(kOptionItemMax, 'b');
    std::vector<std::string> items;
    const std::string text = "<" + fits + "," + tooLong + ",c>";
    EXPECT_EQ(forEachBracketOption(text.c_str(), collect, &items), 2);
    EXPECT_EQ(items, (std::vector<std::string>{fits, "c"}));
}

// One location can be of two kinds at once. The scheme counts anywhere in the text, but only with
// its "://", so a folder named http is no network stream.
TEST(MediaPath, KindTestsAreCaseInsensitiveSubstrings) {
    EXPECT_TRUE(isNetworkStream("HTTP://radio.example/live.MP3"));
    EXPECT_TRUE(isLocalMedia("HTTP://radio.example/live.MP3"));  // by its extension
    EXPECT_TRUE(isNetworkStream("see rtsp://cam"));
    EXPECT_TRUE(isNetworkStream("Mms://x"));
    EXPECT_FALSE(isNetworkStream("/music/http/song.flac"));
    EXPECT_TRUE(mediaIsKind("DVB-S://frequency=1", kKindDvb));
    EXPECT_TRUE(isLocalMedia("dvd:///dev/sr0"));
    EXPECT_TRUE(isLocalMedia("/v/clip.WebM"));
    EXPECT_FALSE(isLocalMedia("/docs/readme.txt"));
    EXPECT_FALSE(isLocalMedia("udp://@:1234"));
}

TEST(MediaPath, ExtensionListEndsAtItsFirstNonExtension) {
    // The empty string ends the list, so ".wav" behind it is never compared.
    const char* const list[] = {".mp3", ".ogg", "", ".wav"};
    EXPECT_TRUE(endsWithExtension("a.OGG", list));
    EXPECT_FALSE(endsWithExtension("a.wav", list));  // after the end of the list
    EXPECT_FALSE(endsWithExtension("mp3", list));    // shorter than ".mp3"
    EXPECT_TRUE(endsWithExtension(".mp3", list));
}

TEST(MediaPath, MediaExtensionTableHoldsAudioThenVideo) {
    int count = 0;
    while (kMediaExtensions[count][0] == '.') ++count;
    // The count stops at the first entry without a leading dot. Adding an extension means changing
    // this number and the last index, 76, together.
    EXPECT_EQ(count, 77);
    EXPECT_STREQ(kMediaExtensions[0], ".mp3");
    EXPECT_STREQ(kMediaExtensions[76], ".webm");
}

}  // namespace
