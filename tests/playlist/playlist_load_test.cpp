// Top-level loads keep within their budget, read every file once and stop
// when cancelled.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "playlist/fs_model.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a load may open it as soon as this returns. Binary mode writes the bytes unchanged.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sums over every playlist of the manager, not just the root, because a load may put tracks into
// playlists it creates itself. Next gives a negative slot after the last playlist, which ends the
// walk.
int totalTracks(PlaylistManager* m) {
    int total = 0;
    for (int s = playlistManagerFirst(m); s >= 0; s = playlistManagerNext(m, s))
        total += playlistGetCount(playlistManagerGet(m, s));
    return total;
}

// Members are initialised in the order they are declared, so manager must stay above root, which
// is created inside it. The root is not freed on its own, since it goes with the manager.
struct PlaylistLoadTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.ok());
        playlistLoadInit(&load);
    }
    void TearDown() override {
        playlistManagerFree(manager);
        tagStoreFree(store);
    }
    int loadFile(const std::string& name) {
        return playlistLoadFile(&load, manager, root, store, tmp.file(name).c_str());
    }
    // Empty when nothing was cut, so comparing with "" also checks that a load was complete.
    std::string cutText() {
        char text[256];
        playlistLoadCutText(&load, text, sizeof text);
        return text;
    }
    // n media files in folder `name` (created).
    void makeFolder(const std::string& name, int n) {
        // Only the last part of the path is created, so a parent has to be made first: "f" before
        // "f/sub".
        mkdir(tmp.file(name).c_str(), 0755);
        for (int i = 0; i < n; ++i)
            writeFile(tmp.file(name + "/" + std::to_string(i) + ".mp3"), "");
    }

    TempDir tmp;
    PlaylistLoad load;
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* manager = playlistManagerNew();
    Playlist* root = playlistManagerCreate(manager, "qrbplaylist");
};

TEST_F(PlaylistLoadTest, FilesNamingTheNextOneManyTimesAreReadOnce) {
    // Nine files of a few hundred bytes, each naming the next eight times:
    // followed blindly they ask for 8^8 tracks.
    for (int i = 1; i <= 9; ++i) {
        std::string text;
        for (int k = 0; k < 8; ++k)
            text += i < 9 ? "n" + std::to_string(i + 1) + ".m3u8\n"
                          : "/m/t" + std::to_string(k) + ".mp3\n";
        writeFile(tmp.file("n" + std::to_string(i) + ".m3u8"), text);
    }
    EXPECT_EQ(loadFile("n1.m3u8"), 8);
    EXPECT_EQ(totalTracks(manager), 8);
    EXPECT_EQ(load.filesRead, 9);
    // n1 to n8 each name their successor eight times. The first mention is read and the other
    // seven count as repeats, which gives 8 * 7 = 56, the number in the message below.
    EXPECT_EQ(load.repeats, 8 * 7);
    EXPECT_EQ(cutText(), "load cut short: 56 repeated files or folders left out");

    // The same file named again by a later load is read again.
    PlaylistLoad again;
    // What has been read is remembered per PlaylistLoad, so a fresh one reads n9 once more and
    // reports no repeat.
    playlistLoadInit(&again);
    EXPECT_EQ(playlistLoadFile(&again, manager, root, store, tmp.file("n9.m3u8").c_str()), 8);
    EXPECT_EQ(again.cut, 0u);
}

TEST_F(PlaylistLoadTest, EachLimitCutsTheLoadAndSaysSo) {
    // main.m3u8: three tracks, two nested files of two tracks each, and two
    // folders (one with a subfolder) of three files each.
    writeFile(tmp.file("a.m3u8"), "/m/a1.mp3\n/m/a2.mp3\n");
    writeFile(tmp.file("b.m3u8"), "/m/b1.mp3\n/m/b2.mp3\n");
    makeFolder("f", 3);
    makeFolder("f/sub", 3);
    makeFolder("g", 3);
    writeFile(tmp.file("main.m3u8"), "/m/1.mp3\n/m/2.mp3\n/m/3.mp3\na.m3u8\nb.m3u8\nf\ng\n");
    // The full load is 3 own tracks + 2 + 2 from the nested files + 3 + 3 + 3 from the folders =
    // 16. Two files are main and one nested file, so 16 - 2 = 14. Two folders leave out one group
    // of three, so 13. The top file counts against maxFiles too, which is why a limit of 0 loads
    // nothing.
    struct Case {
        const char* name;
        int maxFiles, maxTracks, maxFolders;
        int tracks;
        const char* text;
    } cases[] = {
        {"within the budget", 3, 100, 3, 16, ""},
        {"tracks", 3, 5, 3, 5, "load cut short: 5 tracks (the limit)"},
        {"files", 2, 100, 3, 14, "load cut short: 2 playlist files (the limit)"},
        {"folders", 3, 100, 2, 13, "load cut short: 2 folders (the limit)"},
        {"no file at all", 0, 100, 3, 0, "load cut short: 0 playlist files (the limit)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case keeps totalTracks from counting the tracks of the case
        // before.
        PlaylistManager* m = playlistManagerNew();
        Playlist* r = playlistManagerCreate(m, "qrbplaylist");
        // The load is reused, so its counts and cut flags must be reset first. The limits are set
        // afterwards so that the reset cannot replace them.
        playlistLoadInit(&load);
        load.maxFiles = c.maxFiles;
        load.maxTracks = c.maxTracks;
        load.maxFolders = c.maxFolders;
        EXPECT_EQ(playlistLoadFile(&load, m, r, store, tmp.file("main.m3u8").c_str()), c.tracks);
        EXPECT_EQ(totalTracks(m), c.tracks);
        EXPECT_LE(load.tracksAdded, c.maxTracks);
        EXPECT_EQ(cutText(), c.text);
        playlistManagerFree(m);
    }
}

TEST_F(PlaylistLoadTest, LongPathsAreKeptAndTooLongOnesNamedInTheMessage) {
    // Linux paths reach 4095 bytes; 2081 and more were once dropped unsaid.
    const std::string fits = "/" + std::string(2100, 'a') + "/" + std::string(1900, 'b') + ".mp3";
    // One slash and kPathMax - 2 letters make kPathMax - 1 bytes, the longest path that still fits
    // a kPathMax buffer with its terminator. The next string is one byte longer and must be
    // refused.
    const std::string most = "/" + std::string(kPathMax - 2, 'c');
    const std::string over = "/" + std::string(kPathMax - 1, 'd');
    ASSERT_EQ(most.size(), kPathMax - 1);
    writeFile(tmp.file("long.m3u8"), "#EXTINF:215,Some Artist - Long One\n" + fits + "\n" + over +
                                         "\n" + most + "\n" + over + "\n");
    EXPECT_EQ(loadFile("long.m3u8"), 2);
    char path[kPathMax];
    EXPECT_EQ(playlistGetPath(root, 0, path, sizeof path), fits);
    EXPECT_EQ(playlistGetPath(root, 1, path, sizeof path), most);
    // The refused path stands twice in the file, hence 2. The message quotes only its first 60
    // bytes, the slash and 59 letters, followed by dots.
    EXPECT_EQ(cutText(), "load cut short: 2 tracks refused (paths too long: '/" +
                             std::string(59, 'd') + "...')");
    // Saved and read back whole.
    const std::string saved = tmp.file("saved.m3u8");
    ASSERT_EQ(m3uSave(store, root, saved.c_str()), 2);
    // Reading into a separate playlist makes the indexes start at 0 again, so they can be compared
    // with those of root.
    Playlist* back = playlistManagerCreate(manager, "back");
    PlaylistLoad again;
    playlistLoadInit(&again);
    EXPECT_EQ(playlistLoadFile(&again, manager, back, store, saved.c_str()), 2);
    EXPECT_EQ(playlistGetPath(back, 0, path, sizeof path), fits);
    EXPECT_EQ(playlistGetPath(back, 1, path, sizeof path), most);
}

TEST_F(PlaylistLoadTest, ACancelStopsEveryKindOfWork) {
    struct Counter {
        int asked = 0;
        int stopAt;
    };
    // The lambda captures nothing and reaches its counter through the user pointer. With stopAt 3
    // it answers no twice and yes from the third question on, so a load that asks again after a
    // yes gets the same answer.
    auto cancelled = [](void* user) {
        auto* c = static_cast<Counter*>(user);
        return ++c->asked >= c->stopAt;
    };
    // A long file: the cancel is asked between runs of lines.
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "/m/" + std::to_string(i) + ".mp3\n";
    writeFile(tmp.file("long.m3u8"), text);
    Counter counter{0, 3};
    playlistLoadInit(&load, cancelled, &counter);
    int added = loadFile("long.m3u8");
    EXPECT_GT(added, 0);
    // A bound instead of an exact number leaves the length of a run open, yet fails if the cancel
    // is asked too rarely in the 100000 lines.
    EXPECT_LT(added, 2000);
    EXPECT_EQ(load.cut, kLoadCutQuit);
    EXPECT_EQ(cutText(), "load cut short: quit after " + std::to_string(added) + " tracks");

    // A tree of folders: the cancel is asked between folders.
    mkdir(tmp.file("tree").c_str(), 0755);
    for (int i = 0; i < 20; ++i) makeFolder("tree/" + std::to_string(i), 1);
    BrowserModel model;
    browserModelInit(&model);
    setFilter(&model, kFilterMedia);
    Counter folders{0, 5};
    playlistLoadInit(&load, cancelled, &folders);
    Playlist* p = playlistNew("tree");
    playlistLoadFolder(&load, &model, tmp.file("tree").c_str(), p, true);
    EXPECT_LT(playlistGetCount(p), 10);
    // cut is a set of bits, so this tests the quit bit alone, whereas the check on the long file
    // demands that no other bit is set.
    EXPECT_TRUE(load.cut & kLoadCutQuit);
    playlistFree(p);
    browserModelFree(&model);

    // A quit asked before a file that is not there: nothing was cut short.
    Counter atOnce{0, 1};
    // stopAt 1 cancels at the very first question, and still cut has to stay 0.
    playlistLoadInit(&load, cancelled, &atOnce);
    EXPECT_EQ(loadFile("missing.m3u8"), 0);
    EXPECT_EQ(load.cut, 0u);
}

TEST_F(PlaylistLoadTest, AFolderNamedTwiceOrReachedThroughALinkIsWalkedOnce) {
    makeFolder("music", 2);
    makeFolder("music/inner", 1);
    // The link leads from inner back to its own grandparent folder's child music, so a walk that
    // did not recognise folders already seen would go round in circles.
    symlink(tmp.file("music").c_str(), tmp.file("music/inner/back").c_str());
    writeFile(tmp.file("list.m3u8"), "#EXTALB:One\nmusic\n#EXTALB:Two\nmusic/\nmusic/inner\n");
    EXPECT_EQ(loadFile("list.m3u8"), 3);
    EXPECT_EQ(playlistGetCount(playlistManagerFind(manager, "One")), 3);
    EXPECT_EQ(playlistManagerFind(manager, "Two"), nullptr);  // nothing new: no empty playlist
    EXPECT_EQ(load.foldersWalked, 2);
    // The three repeats are the link met while walking inner, then "music/" with its trailing
    // slash, then "music/inner", which the first walk had already covered.
    EXPECT_EQ(load.repeats, 3);
}

}  // namespace
