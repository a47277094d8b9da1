// The track tag store and its artwork slots.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "playlist/path_hash.h"
#include "playlist/tag_store.h"

namespace {

// The result is built from the returned pointer, which must not be null. A null path is fine,
// since tagGetByPath answers it with an empty text.
std::string get(TrackTagStore* s, const char* path, int id) {
    char buf[kTextMax];
    return tagGetByPath(s, path, id, buf, sizeof buf);
}

TEST(TagStore, OverwriteRulesAndRefusals) {
    TrackTagStore* s = tagStoreNew();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(tagAdd(s, "/a", kTagArtist, "First", false));
    // True means that the track has a value for this tag, not that this one was stored: with
    // overwrite off "First" stays.
    EXPECT_TRUE(tagAdd(s, "/a", kTagArtist, "Second", false));
    EXPECT_EQ(get(s, "/a", kTagArtist), "First");
    EXPECT_TRUE(tagAdd(s, "/a", kTagArtist, "Third", true));
    EXPECT_EQ(get(s, "/a", kTagArtist), "Third");

    EXPECT_FALSE(tagAdd(s, "/a", kTagArtist, "", true));  // empty never stored
    EXPECT_EQ(get(s, "/a", kTagArtist), "Third");
    EXPECT_FALSE(tagAdd(s, "/a", 21, "x", true));
    EXPECT_FALSE(tagAdd(s, "/a", -1, "x", true));
    EXPECT_FALSE(tagAdd(s, nullptr, kTagArtist, "x", true));
    // With no path the hash alone names the record, so 0 is refused while 1234 is enough to create
    // one.
    EXPECT_FALSE(tagAddByHash(s, nullptr, 0, kTagArtist, "x", true));
    EXPECT_TRUE(tagAddByHash(s, nullptr, 1234, kTagAlbum, "Hashed", true));

    // The buffer starts with other text so that it shows whether the getter writes to it. An
    // unknown track gives an empty text in the buffer, whereas hash 0, a bad tag id and a size of
    // 0 give null. Callers have to tell the two apart.
    char buf[8] = "junk";
    EXPECT_EQ(tagGet(s, pathHash("/none"), kTagArtist, buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(tagGet(s, 0, kTagArtist, buf, sizeof buf), nullptr);
    EXPECT_EQ(tagGet(s, 1234, 99, buf, sizeof buf), nullptr);
    EXPECT_EQ(tagGet(s, 1234, kTagAlbum, buf, 0), nullptr);
    EXPECT_STREQ(tagGet(s, 1234, kTagAlbum, buf, 4), "Has");  // cut and terminated
    EXPECT_EQ(get(s, nullptr, kTagArtist), "");
    // Records are named by their hash alone; the playlists keep the paths.
    ASSERT_NE(tagGetRecord(s, pathHash("/a")), nullptr);
    EXPECT_EQ(tagGetRecord(s, pathHash("/a"))->hash, pathHash("/a"));
    ASSERT_NE(tagGetRecord(s, 1234), nullptr);
    EXPECT_EQ(tagGetRecord(s, 1234)->hash, 1234u);
    tagStoreFree(s);
}

// A record holds only the tags it has, one after another: every mix of
// tags set, replaced and kept reads back as set, in any order.
TEST(TagStore, TagsReadBackWhateverOthersTheRecordHas) {
    TrackTagStore* s = tagStoreNew();
    // kTagPath and kTagTitle come twice, so the later steps replace a value in a record that
    // already holds others.
    const int ids[] = {kTagPath,  kTagTitle,      kTagLength,   kTagArtist, kTagAlbum,
                       kTagTitle, kTagArtworkUrl, kTagFileName, kTagPath};
    std::map<int, std::string> expected;
    int step = 0;
    for (int id : ids) {
        const std::string value = "value " + std::to_string(step++) + " of " + std::to_string(id);
        ASSERT_TRUE(tagAdd(s, "/mix", id, value.c_str(), true));
        expected[id] = value;
        EXPECT_TRUE(tagAdd(s, "/mix", id, "kept out", false));  // an existing value stays
        // Reading every tag after every step shows at once if a change moved or damaged a
        // neighbouring value, and tags not yet set must still read as empty.
        for (int other = 0; other < kTagCount; ++other) {
            const auto it = expected.find(other);
            EXPECT_EQ(get(s, "/mix", other), it == expected.end() ? "" : it->second)
                << "tag " << other << " after setting " << id;
        }
    }
    // Several tags in one change, one of them kept because it is there.
    tagStoreLock(s);
    TrackTags* r = _tagRecordFor(s, "/many", pathHash("/many"));
    ASSERT_NE(r, nullptr);
    // A null entry means that the call does not concern this tag, so one array can set any mix of
    // them.
    const char* first[kTagCount] = {};
    first[kTagLength] = "3:00";
    ASSERT_TRUE(_tagSetMany(s, r, first, 0));
    const char* values[kTagCount] = {};
    values[kTagTitle] = "T";
    values[kTagLength] = "9:99";
    values[kTagAlbum] = "";  // empty: not set
    values[kTagPosition] = "7";
    // The last argument is a mask of tags to keep if they are already there. The length has its
    // bit set, so "3:00" stays and "9:99" is ignored. A mask of 0 protects nothing.
    ASSERT_TRUE(_tagSetMany(s, r, values, 1u << kTagLength));
    EXPECT_STREQ(_tagRecordValue(r, kTagTitle), "T");
    EXPECT_STREQ(_tagRecordValue(r, kTagLength), "3:00");
    EXPECT_EQ(_tagRecordValue(r, kTagAlbum), nullptr);
    EXPECT_STREQ(_tagRecordValue(r, kTagPosition), "7");
    // Length and position raise no flag, so the title's is the only one set.
    EXPECT_EQ(r->flags, kTagFlagTitle);
    tagStoreUnlock(s);
    tagStoreFree(s);
}

TEST(TagStore, FlagsFollowTheTags) {
    TrackTagStore* s = tagStoreNew();
    uint32_t h = pathHash("/t");
    EXPECT_FALSE(tagIsRetrieved(s, h));
    tagAdd(s, "/t", kTagTitle, "T", true);
    EXPECT_EQ(tagGetRecord(s, h)->flags, kTagFlagTitle);
    tagAdd(s, "/t", kTagArtworkUrl, "file:///cover.jpg", true);
    EXPECT_TRUE(tagHasArtUrl(s, h));
    EXPECT_FALSE(tagIsRetrieved(s, h));
    // The file name is what makes a track count as retrieved; the title and the artwork address
    // before it did not.
    tagAdd(s, "/t", kTagFileName, "t", true);
    EXPECT_TRUE(tagIsRetrieved(s, h));
    tagStoreFree(s);
}

TEST(TagStore, ManyRecordsStayReachable) {
    TrackTagStore* s = tagStoreNew();
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        std::string p = "/lib/" + std::to_string(i);
        ASSERT_TRUE(tagAdd(s, p.c_str(), kTagAlbum, p.c_str(), true));
    }
    for (int i = 0; i < n; i += 997) {
        std::string p = "/lib/" + std::to_string(i);
        EXPECT_EQ(get(s, p.c_str(), kTagAlbum), p);
    }
    // The exact count shows that each path got one record of its own, with no two merged. The loop
    // above samples every 997th path, 21 in all.
    EXPECT_EQ(tagRecordCount(s), static_cast<uint32_t>(n));
    tagStoreFree(s);
}

// The callback gets nothing but the image, so the count has to be global. A test sets it to 0
// before the part it measures.
int freedImages = 0;
void countFree(void* image) {
    ++freedImages;
    delete static_cast<int*>(image);
}

// A full table gives the slot looked at least recently to a new cover: its
// image goes and its track forgets it, so that it is fetched again.
TEST(TagStore, AFullArtTableGivesTheLeastRecentlyShownSlotToANewCover) {
    TrackTagStore* s = tagStoreNew();
    tagStoreSetArtFree(s, countFree);
    freedImages = 0;
    tagStoreLock(s);
    std::vector<std::string> paths;
    for (int i = 0; i < kArtSlotMax; ++i) {
        paths.push_back("/cover/" + std::to_string(i));
        tagAdd(s, paths.back().c_str(), kTagFileName, "f", true);
        ArtSlot* slot = artSlotAcquire(s, pathHash(paths.back().c_str()));
        ASSERT_NE(slot, nullptr);
        // The store hands the image to countFree later, which deletes it as an int, so it has to
        // come from new int.
        slot->image = new int(i);
        slot->state = 1;
        ASSERT_TRUE(tagAttachArt(s, paths.back().c_str(), slot));
    }
    // Cover 300 is never shown again, 7 only before all the others.
    tagGetArt(s, pathHash(paths[7].c_str()));
    for (int i = 0; i < kArtSlotMax; ++i)
        if (i != 7 && i != 300) tagGetArt(s, pathHash(paths[i].c_str()));
    const struct {
        const char* newPath;
        int gone;
    } steps[] = {{"/new/a", 300}, {"/new/b", 7}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.newPath);
        tagAdd(s, step.newPath, kTagFileName, "f", true);
        ArtSlot* slot = artSlotAcquire(s, pathHash(step.newPath));
        ASSERT_NE(slot, nullptr);
        // The slot held an image a moment ago. It has to come back empty, or the new track would
        // show the old cover.
        EXPECT_EQ(slot->image, nullptr);
        EXPECT_TRUE(tagAttachArt(s, step.newPath, slot));
        EXPECT_EQ(tagGetArt(s, pathHash(step.newPath)), slot);
        EXPECT_EQ(tagGetArt(s, pathHash(paths[step.gone].c_str())), nullptr);
        EXPECT_EQ(artSlotCount(s), kArtSlotMax);
    }
    tagStoreUnlock(s);
    // Counted before tagStoreFree, which frees the images still in the table and would raise the
    // number.
    EXPECT_EQ(freedImages, 2);
    EXPECT_FALSE(tagHasArt(s, pathHash(paths[300].c_str())));
    EXPECT_TRUE(tagHasArt(s, pathHash(paths[8].c_str())));
    tagStoreFree(s);
}

TEST(TagStore, ArtSlotsAndFlush) {
    TrackTagStore* s = tagStoreNew();
    tagStoreSetArtFree(s, countFree);
    tagStoreLock(s);
    tagAdd(s, "/song", kTagTitle, "Song", true);
    tagAdd(s, "/song", kTagFileName, "song", true);
    ArtSlot* slot = artSlotAcquire(s, pathHash("/song"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->state, 0);
    EXPECT_EQ(artSlotAcquire(s, pathHash("/song")), slot);
    slot->image = new int(1);
    EXPECT_TRUE(tagAttachArt(s, "/song", slot));
    // Attaching a second slot succeeds but changes nothing, so the track still gives its first
    // slot below.
    EXPECT_TRUE(tagAttachArt(s, "/song", artSlotAcquire(s, 77)));  // the first stays
    EXPECT_EQ(tagGetArt(s, pathHash("/song")), slot);
    EXPECT_FALSE(tagAttachArt(s, "", slot));
    EXPECT_FALSE(tagAttachArt(s, "/no-record", slot));
    tagStoreUnlock(s);
    EXPECT_TRUE(tagHasArt(s, pathHash("/song")));

    // Fill the table with covers of other tracks, looking at /song's now
    // and then as a page showing it would.
    tagStoreLock(s);
    // The slots for /song and 77 are already taken. The loop ends as soon as the count reaches the
    // limit, so no acquire inside it has to take a slot from another track.
    for (uint32_t h = 1000; artSlotCount(s) < kArtSlotMax; ++h) {
        ASSERT_NE(artSlotAcquire(s, h), nullptr);
        if (h % 100 == 0) tagGetArt(s, pathHash("/song"));
    }
    EXPECT_EQ(artSlotAcquire(s, pathHash("/song")), slot);  // a known hash still finds its slot
    EXPECT_EQ(artSlotAcquire(s, 0), nullptr);
    tagStoreUnlock(s);

    freedImages = 0;
    artFlush(s);
    // Only /song's slot was given an image, so the callback runs once and is not called for the
    // empty slots.
    EXPECT_EQ(freedImages, 1);
    EXPECT_EQ(artSlotCount(s), 0);
    EXPECT_FALSE(tagHasArt(s, pathHash("/song")));
    // The flush also takes back the retrieved state, though the file name was set, while the title
    // stays.
    EXPECT_FALSE(tagIsRetrieved(s, pathHash("/song")));
    EXPECT_EQ(get(s, "/song", kTagTitle), "Song");

    tagStoreLock(s);
    // This slot is never attached to a track, yet its image is freed with the store: the table
    // owns the images, not the records.
    artSlotAcquire(s, 5)->image = new int(2);
    tagStoreUnlock(s);
    tagStoreFree(s);  // frees the remaining image
    EXPECT_EQ(freedImages, 2);
}

}  // namespace
