// Playlists and the playlist manager.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"

namespace {

// Stops at the first empty path. That works because an index past the end reads as "" and
// playlistAdd refuses an empty path, so no entry in the middle can end the loop early.
std::vector<std::string> paths(Playlist* p) {
    std::vector<std::string> out;
    char buf[kTextMax];
    for (int i = 0; *playlistGetPath(p, i, buf, sizeof buf); ++i) out.push_back(buf);
    return out;
}

// Gives one entry per slot, with "-" for an empty one, so the result is as long as the capacity
// and shows gaps as well as order.
std::vector<std::string> names(PlaylistManager* m) {
    std::vector<std::string> out;
    char buf[kTextMax];
    for (int i = 0; i < playlistManagerCapacity(m); ++i) {
        Playlist* p = playlistManagerGet(m, i);
        out.push_back(p ? playlistGetName(p, buf, sizeof buf) : "-");
    }
    return out;
}

// The caller owns the returned playlist and has to free it.
Playlist* makeList(std::initializer_list<const char*> items) {
    Playlist* p = playlistNew("test");
    for (const char* s : items) playlistAdd(p, s);
    return p;
}

// Other tests compare pathHash with itself and would not notice a changed algorithm or seed, but
// these fixed numbers do. The empty text has a hash of its own, and only null gives 0 here.
TEST(PathHash, FixedSeedValues) {
    struct Case {
        const char* text;
        uint32_t hash;
    } cases[] = {{"", 0x01000193u}, {"a", 0x85030ff6u}, {"/music/a.mp3", 0x15b50f5bu}};
    for (const Case& c : cases) EXPECT_EQ(pathHash(c.text), c.hash) << c.text;
    EXPECT_EQ(pathHash(nullptr), 0u);
}

// The one-pass and the run hashers give what the two hashes give one by
// one, whatever the path shares with the one before it.
TEST(PathHash, OnePassAndRunMatchTheHashesOneByOne) {
    const std::string longPath = "/music/" + std::string(300, 'x') + ".flac";
    const char* paths[] = {"/music/Artist/Album/01 One.mp3",
                           "/music/Artist/Album/02 Two.mp3",  // shares its folder
                           "/music/Artist/Album",             // the start of the one before
                           "/music/Artist/Album",             // the same again
                           "/music/Artist/Album/03 Three.mp3",
                           "",
                           "relative.ogg",
                           longPath.c_str(),  // longer than any before
                           "/music/n032789.mp3",
                           "/music/n629192.mp3"};  // same pathHash as the one before
    // The run carries what it knows of the last path over to the next call, so the order of the
    // list matters: each entry meets the state left by the one before it.
    PathHashRun run;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const PathHashes one = pathHashes(path), next = pathHashesNext(&run, path);
        EXPECT_EQ(one.hash, pathHash(path));
        EXPECT_EQ(one.check, pathCheck(path));
        EXPECT_EQ(one.length, strlen(path));
        EXPECT_EQ(next.hash, one.hash);
        EXPECT_EQ(next.check, one.check);
        EXPECT_EQ(next.length, one.length);
    }
    // These two paths share a pathHash, so only the second value, pathCheck, tells them apart.
    EXPECT_NE(pathCheck(paths[8]), pathCheck(paths[9]));
    // Two at a time, in every pairing of the list, after one path or two.
    const size_t count = sizeof paths / sizeof paths[0];
    // With start 0 the pairs are (0,1), (2,3) up to (8,9). With start 1 the run first takes path 0
    // alone and then (1,2) up to (7,8). Together each neighbouring pair is hashed in one call, and
    // a path in the middle of the list comes once as the first and once as the second of a pair.
    for (size_t start = 0; start < 2; ++start) {
        PathHashRun pairs;
        if (start) pathHashesNext(&pairs, paths[0]);
        for (size_t i = start; i + 1 < count; i += 2) {
            PathHashes two[2];
            pathHashesNextTwo(&pairs, paths[i], paths[i + 1], two);
            for (size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE(paths[i + k]);
                const PathHashes one = pathHashes(paths[i + k]);
                EXPECT_EQ(two[k].hash, one.hash);
                EXPECT_EQ(two[k].check, one.check);
                EXPECT_EQ(two[k].length, one.length);
            }
        }
        // The run goes on from the second of the last two.
        EXPECT_EQ(pathHashesNext(&pairs, "/music/Artist/Album/04 Four.mp3").hash,
                  pathHash("/music/Artist/Album/04 Four.mp3"));
    }
    // A buffer whose bytes changed (the next batch of a file) is hashed
    // from its new bytes.
    char line[] = "/music/a.mp3";
    // "/music/" takes indexes 0 to 6, so index 7 is the letter that changes. The pointer stays the
    // same across both calls, so a run that took an equal pointer for an equal path would return
    // the old hash.
    pathHashesNext(&run, line);
    line[7] = 'b';
    EXPECT_EQ(pathHashesNext(&run, line).hash, pathHash("/music/b.mp3"));
    EXPECT_EQ(pathHashes(nullptr).hash, 0u);
    EXPECT_EQ(pathHashesNext(&run, nullptr).hash, 0u);
}

TEST(Playlist, AddGetAndTitleRules) {
    Playlist* p = playlistNew("mix");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->view->selected, -1);
    EXPECT_EQ(p->view->playing, -1);
    // followed starts at -2 and not at the -1 of the other two, so filling all three with one
    // value would fail here.
    EXPECT_EQ(p->view->followed, -2);
    EXPECT_EQ(playlistAdd(p, "/a.mp3"), 0);
    EXPECT_EQ(playlistAdd(p, "/b.mp3"), 1);
    EXPECT_EQ(playlistAdd(p, ""), -1);
    // What the system refuses as a path is refused; shorter ones are whole.
    EXPECT_EQ(playlistAdd(p, std::string(kPathMax, 'x').c_str()), -1);
    // One slash and kPathMax - 2 letters are the longest path accepted. It gets index 2, which
    // shows that the two refused adds used up no index.
    EXPECT_EQ(playlistAdd(p, ("/" + std::string(kPathMax - 2, 'y')).c_str()), 2);
    char whole[kPathMax];
    EXPECT_EQ(std::string(playlistGetPath(p, 2, whole, sizeof whole)).size(), kPathMax - 1);
    playlistRemove(p, 2);
    EXPECT_EQ(playlistGetCount(p), 2);
    // Both lookups past the end have to be harmless: the track comes back as null and the hash as
    // 0.
    EXPECT_EQ(playlistGetTrack(p, 1)->hash, pathHash("/b.mp3"));
    EXPECT_EQ(playlistGetTrack(p, 2), nullptr);
    EXPECT_EQ(playlistGetHash(p, 5), 0u);

    // Eight bytes hold seven characters and the terminator, so "A much longer title" reads back as
    // "A much " and ":no-audio" as ":no-aud". Only the copy is cut, not the stored text.
    char buf[8];
    EXPECT_TRUE(playlistSetTitle(p, 0, "First", false));
    // The last argument says whether an existing title may be replaced. Keeping the old one counts
    // as success, so the result does not tell whether the new title was stored.
    EXPECT_TRUE(playlistSetTitle(p, 0, "Second", false));  // kept, still success
    EXPECT_STREQ(playlistGetTitle(p, 0, buf, sizeof buf), "First");
    EXPECT_TRUE(playlistSetTitle(p, 0, "A much longer title", true));
    EXPECT_STREQ(playlistGetTitle(p, 0, buf, sizeof buf), "A much ");  // cut, terminated
    EXPECT_FALSE(playlistSetTitle(p, 9, "x", true));
    EXPECT_STREQ(playlistGetTitle(p, 1, buf, sizeof buf), "");
    EXPECT_STREQ(playlistGetPath(p, 2, buf, sizeof buf), "");

    // Null options are refused even with overwrite on, and a track without options makes the
    // getter return false instead of an empty text.
    EXPECT_FALSE(playlistSetOptions(p, 0, nullptr, true));
    EXPECT_FALSE(playlistGetOptions(p, 0, buf, sizeof buf));
    EXPECT_TRUE(playlistSetOptions(p, 0, ":no-audio", false));
    EXPECT_TRUE(playlistGetOptions(p, 0, buf, sizeof buf));
    EXPECT_STREQ(buf, ":no-aud");

    EXPECT_FALSE(playlistSetName(p, ""));
    // A name that is too long is cut to kTextMax - 1 characters, unlike a path, which is refused
    // whole, as a shortened path would name another file.
    EXPECT_TRUE(playlistSetName(p, std::string(3000, 'n').c_str()));
    EXPECT_EQ(strlen(p->name), kTextMax - 1);
    playlistFree(p);
}

TEST(Playlist, MoveKeepsTheOthersInOrder) {
    // The target is the index the track has afterwards: moving a from 0 to 3 takes it out, shifts
    // b, c and d down one and puts it last. A move onto itself succeeds without a change. Index 4
    // equals the count and is refused, so there is no "one past the end" target.
    struct Case {
        int from, to;
        bool ok;
        std::vector<std::string> order;
    } cases[] = {
        {0, 3, true, {"b", "c", "d", "a"}},  {3, 0, true, {"d", "a", "b", "c"}},
        {1, 2, true, {"a", "c", "b", "d"}},  {2, 2, true, {"a", "b", "c", "d"}},
        {0, 4, false, {"a", "b", "c", "d"}}, {-1, 0, false, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        Playlist* p = makeList({"a", "b", "c", "d"});
        EXPECT_EQ(playlistMove(p, c.from, c.to), c.ok) << c.from << "->" << c.to;
        EXPECT_EQ(paths(p), c.order) << c.from << "->" << c.to;
        playlistFree(p);
    }
}

TEST(Playlist, RemoveClearAndHashLookup) {
    Playlist* p = makeList({"a", "b", "a", "c"});
    // The path "a" is in the list twice. A lookup finds the first one at or after the start index:
    // 0 from the beginning, 2 from index 1.
    EXPECT_EQ(playlistHashToIndex(p, pathHash("a")), 0);
    EXPECT_EQ(playlistHashToIndexFrom(p, pathHash("a"), 1), 2);
    EXPECT_EQ(playlistHashToIndexFrom(p, pathHash("zz"), 0), -1);
    EXPECT_TRUE(playlistRemove(p, 0));
    EXPECT_FALSE(playlistRemove(p, 3));
    EXPECT_EQ(paths(p), (std::vector<std::string>{"b", "a", "c"}));
    // Clearing drops the tracks but keeps what belongs to the playlist itself, here the cover hash
    // and the name.
    p->coverHash = 7;
    playlistClear(p);
    EXPECT_EQ(playlistGetCount(p), 0);
    EXPECT_EQ(p->coverHash, 7u);
    EXPECT_STREQ(p->name, "test");
    playlistFree(p);
}

TEST(Playlist, PruneCountsWhatCannotBeOpened) {
    TempDir dir;
    std::ofstream(dir.file("here.mp3")) << "x";
    Playlist* p = playlistNew("p");
    playlistAdd(p, dir.file("here.mp3").c_str());
    playlistAdd(p, dir.file("gone.mp3").c_str());
    playlistAdd(p, "http://example.com/stream");
    // With false the call only counts, so the list keeps its three entries. With true it returns
    // the same count and removes them. The stream address counts as well, because it is not a file
    // that can be opened.
    EXPECT_EQ(playlistPrune(p, false), 2);
    EXPECT_EQ(playlistGetCount(p), 3);
    EXPECT_EQ(playlistPrune(p, true), 2);
    EXPECT_EQ(paths(p), (std::vector<std::string>{dir.file("here.mp3")}));
    playlistFree(p);
}

// "needle" is in the artist of track 0 and in the title of track 3, so a search shows by its
// result whether titles or artists come first. The tags lie in the store under the path and not in
// the playlist, so both have to be passed to a search.
struct SearchFixture : ::testing::Test {
    Playlist* p = makeList({"/m/one.mp3", "/m/two.mp3", "/m/Three.mp3", "/m/four.mp3"});
    TrackTagStore* store = tagStoreNew();
    void SetUp() override {
        tagAdd(store, "/m/one.mp3", kTagArtist, "Needle Band", true);
        tagAdd(store, "/m/two.mp3", kTagAlbum, "Haystack", true);
        tagAdd(store, "/m/four.mp3", kTagLength, "3:35", true);
        playlistSetTitle(p, 3, "The NEEDLE song", true);
    }
    void TearDown() override {
        playlistFree(p);
        tagStoreFree(store);
    }
};

TEST_F(SearchFixture, PassesInOrderIgnoringCase) {
    // Each pass goes over the whole list before the next begins, which is why "needle" gives 3 and
    // not 0. The start index holds for the tags too: "band" is only in track 0, so a search from 1
    // finds nothing. A start of -1 or of 4, the count, gives -1.
    struct Case {
        const char* text;
        int start;
        int found;
    } cases[] = {
        {"needle", 0, 3},    // a title late in the list beats an artist early in it
        {"three", 0, 2},     // paths come second
        {"HAYSTACK", 0, 1},  // album
        {"3:35", 0, 3},      // length text
        {"band", 1, -1},     // nothing from start on
        {"needle", 4, -1},   // start == count
        {"needle", -1, -1}, {"absent", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playlistSearch(p, store, c.text, c.start), c.found) << c.text;
    // Searching by one field leaves out the other passes, so the same word now finds the artist in
    // track 0.
    EXPECT_EQ(playlistSearchBy(p, store, kTagArtist, "needle", 0), 0);
    EXPECT_EQ(playlistSearchBy(p, store, kFieldPath, "FOUR", 0), 3);
    EXPECT_EQ(playlistSearchBy(p, store, kFieldTitle, "song", 0), 3);
    EXPECT_EQ(playlistSearchBy(p, store, kFieldTitle, "song", 4), -1);
}

TEST(Playlist, SortOrders) {
    TrackTagStore* store = tagStoreNew();
    Playlist* p = makeList({"/x/c", "/x/A", "/x/b", "/x/d"});
    // A track without a title is compared by its path. The paths begin with a slash, which sorts
    // before "zulu", so /x/c comes last in the title order.
    playlistSetTitle(p, 0, "zulu", true);  // the others sort by path
    tagAdd(store, "/x/b", kTagArtist, "beta", true);
    tagAdd(store, "/x/d", kTagArtist, "Alpha", true);

    struct Case {
        // Direction 1 is ascending and 2 descending. The cases share one playlist, so each sort
        // starts from the order the one before it left.
        int field, direction;
        std::vector<std::string> order;
    } cases[] = {
        {kFieldPath, 1, {"/x/A", "/x/b", "/x/c", "/x/d"}},
        {kFieldPath, 2, {"/x/d", "/x/c", "/x/b", "/x/A"}},
        {kFieldTitle, 1, {"/x/A", "/x/b", "/x/d", "/x/c"}},
        // Tracks without an artist go last in both directions.
        {kTagArtist, 1, {"/x/d", "/x/b"}},
        {kTagArtist, 2, {"/x/b", "/x/d"}},
    };
    for (const Case& c : cases) {
        playlistSort(p, store, c.field, c.direction);
        std::vector<std::string> got = paths(p);
        // The artist cases list only the two tracks that have one, so the result is cut to that
        // length and the order of the other two is left open. If entries were lost, resize would
        // add empty strings and the comparison would fail.
        got.resize(c.order.size());
        EXPECT_EQ(got, c.order) << c.field << "/" << c.direction;
    }
    // A tag nobody has: every entry survives.
    playlistSort(p, store, kTagRating, 1);
    EXPECT_EQ(playlistGetCount(p), 4);
    playlistFree(p);
    tagStoreFree(store);
}

TEST(Playlist, ConcurrentWritersAndReaders) {
    // The metadata worker writes titles and tags while the UI sorts and searches.
    TrackTagStore* store = tagStoreNew();
    Playlist* p = playlistNew("shared");
    // A sort may run between the add and the title, and the index may then belong to another
    // track. That is why the test checks the number of tracks at the end and not which title went
    // where.
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            std::string path = "/t/" + std::to_string(i);
            int index = playlistAdd(p, path.c_str());
            playlistSetTitle(p, index, path.c_str(), true);
            tagAdd(store, path.c_str(), kTagArtist, "someone", true);
        }
    });
    for (int i = 0; i < 50; ++i) {
        playlistSort(p, store, kTagArtist, 1 + i % 2);
        playlistSearch(p, store, "nothing", 0);
    }
    // The count is final only after the join, and neither object may be freed while the writer
    // still uses it.
    writer.join();
    EXPECT_EQ(playlistGetCount(p), 2000);
    playlistFree(p);
    tagStoreFree(store);
}

TEST(PlaylistManager, FindOrCreateIgnoresCase) {
    PlaylistManager* m = playlistManagerNew();
    EXPECT_EQ(playlistManagerCapacity(m), 16);
    Playlist* rock = playlistManagerCreate(m, "rock");
    // Create returns the existing playlist when the name differs only in case, so the total
    // further down stays at 1.
    EXPECT_EQ(playlistManagerCreate(m, "Rock"), rock);
    EXPECT_EQ(playlistManagerFind(m, "ROCK"), rock);
    EXPECT_EQ(playlistManagerFind(m, nullptr), nullptr);
    EXPECT_EQ(playlistManagerCreate(m, ""), nullptr);
    EXPECT_EQ(playlistManagerGetTotal(m), 1);
    playlistManagerFree(m);
}

TEST(PlaylistManager, SlotGapsAndGrowth) {
    PlaylistManager* m = playlistManagerNew();
    Playlist* a = playlistManagerCreate(m, "A");
    playlistManagerCreate(m, "B");
    playlistManagerCreate(m, "C");
    // Deleting closes the gap: B and C move down one slot and the empty one ends up behind them. A
    // slot number kept from before a delete may therefore name another playlist.
    EXPECT_TRUE(playlistManagerDelete(m, a));
    EXPECT_FALSE(playlistManagerDelete(m, a));
    std::vector<std::string> got = names(m);
    // The manager starts with 16 slots and names returns them all, so only the first three are
    // compared.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3),
              (std::vector<std::string>{"B", "C", "-"}));
    playlistManagerCreate(m, "D");
    EXPECT_EQ(playlistManagerIndexOf(m, playlistManagerFind(m, "D")), 2);

    // Slots 3 to 15 take 13 more playlists and fill the array without growing it. The next one
    // goes into slot 16 and raises the capacity to 17.
    for (int i = 3; i < 16; ++i) playlistManagerCreate(m, ("P" + std::to_string(i)).c_str());
    EXPECT_EQ(playlistManagerCapacity(m), 16);
    Playlist* extra = playlistManagerCreate(m, "seventeenth");
    EXPECT_EQ(playlistManagerCapacity(m), 17);
    EXPECT_EQ(playlistManagerIndexOf(m, extra), 16);
    EXPECT_EQ(playlistManagerGet(m, 17), nullptr);
    EXPECT_EQ(playlistManagerGet(m, -1), nullptr);
    playlistManagerFree(m);
}

TEST(PlaylistManager, FirstNextPrev) {
    PlaylistManager* m = playlistManagerNew();
    EXPECT_EQ(playlistManagerFirst(m), -1);
    for (const char* n : {"A", "B", "C", "D"}) playlistManagerCreate(m, n);
    // Both slots of a swap have to be taken, while a move may end in an empty one, as the next
    // line shows.
    EXPECT_FALSE(playlistManagerSwap(m, 1, 5));   // slot 5 is empty
    EXPECT_EQ(playlistManagerMove(m, 1, 5), 16);  // [A, C, D, -, -, B]: gaps at 3 and 4

    EXPECT_EQ(names(m)[5], "B");
    EXPECT_EQ(playlistManagerFirst(m), 0);
    // Next and Prev step over the empty slots 3 and 4, so 2 and 5 are neighbours in both
    // directions.
    EXPECT_EQ(playlistManagerNext(m, 2), 5);
    EXPECT_EQ(playlistManagerNext(m, 5), -1);
    EXPECT_EQ(playlistManagerPrev(m, 5), 2);
    EXPECT_EQ(playlistManagerPrev(m, 0), -1);
    playlistManagerFree(m);
}

// A move that is carried out returns 16, the number of slots here, a move onto the same slot
// returns 1 and a refused one 0. A playlist moved from 0 to 2 is taken out, B and C close up, and
// it goes in at slot 2. Moved to 15, it lies beyond the five slots compared, so only B, C and D
// are seen.
TEST(PlaylistManager, MoveAndSwap) {
    struct Case {
        const char* op;
        int a, b;
        int result;
        std::vector<std::string> slots;  // first five
    } cases[] = {
        {"move", 0, 2, 16, {"B", "C", "A", "D", "-"}},
        {"move", 3, 0, 16, {"D", "A", "B", "C", "-"}},
        {"move", 1, 1, 1, {"A", "B", "C", "D", "-"}},
        {"move", 4, 0, 0, {"A", "B", "C", "D", "-"}},   // empty from
        {"move", 0, 16, 0, {"A", "B", "C", "D", "-"}},  // to out of range
        {"move", 0, 15, 16, {"B", "C", "D", "-", "-"}},
        {"swap", 0, 3, 1, {"D", "B", "C", "A", "-"}},
        {"swap", 2, 1, 1, {"A", "C", "B", "D", "-"}},
        {"swap", 0, 4, 0, {"A", "B", "C", "D", "-"}},
    };
    for (const Case& c : cases) {
        PlaylistManager* m = playlistManagerNew();
        for (const char* n : {"A", "B", "C", "D"}) playlistManagerCreate(m, n);
        // A swap returns a bool, which is turned into 1 or 0 so that both operations fit one
        // result column.
        int r = std::string(c.op) == "move" ? playlistManagerMove(m, c.a, c.b)
                                            : (playlistManagerSwap(m, c.a, c.b) ? 1 : 0);
        EXPECT_EQ(r, c.result) << c.op << " " << c.a << " " << c.b;
        std::vector<std::string> got = names(m);
        got.resize(5);
        EXPECT_EQ(got, c.slots) << c.op << " " << c.a << " " << c.b;
        playlistManagerFree(m);
    }
}

TEST(PlaylistManager, MoveIntoAFullArrayNeverOverwrites) {
    // Slot 15 is taken while slot 3 is free: moving into the lower slots must
    // not push the last playlist off the end.
    PlaylistManager* m = playlistManagerNew();
    for (int i = 0; i < 16; ++i) playlistManagerCreate(m, ("P" + std::to_string(i)).c_str());
    // The delete closes up the array, so P4 to P15 each move down one slot and slot 15 becomes
    // free for the next playlist.
    playlistManagerDelete(m, playlistManagerFind(m, "P3"));
    playlistManagerCreate(m, "last");  // fills slot 15 again
    // The array is full, so the 15 others must move up by one into the slot that "last" leaves.
    // P14 goes from 13 back to 14, and the total of 16 shows that none was overwritten.
    EXPECT_EQ(playlistManagerMove(m, 15, 0), 16);
    EXPECT_EQ(playlistManagerGetTotal(m), 16);
    EXPECT_EQ(playlistManagerIndexOf(m, playlistManagerFind(m, "last")), 0);
    EXPECT_NE(playlistManagerFind(m, "P14"), nullptr);
    playlistManagerFree(m);
}

}  // namespace
