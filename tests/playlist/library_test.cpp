// Restoring the library at start-up and saving it at exit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "playlist/library.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"

namespace {

// Binary mode keeps the \r\n line ends and the leading marker bytes as they are on disk. A file
// that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The root is shown and kept when it has tracks or is the only playlist. When it is empty and the
// file names another one, that other one is shown and the root is dropped, even if the other is
// empty too.
TEST(Library, RestoreChoosesTheDisplayedPlaylist) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        int tracks;
        const char* displayed;
        bool rootKept;
    } cases[] = {
        {"no file", nullptr, 0, "qrbplaylist", true},
        {"tracks in the root", "#EXTM3U\n/a.mp3\n", 1, "qrbplaylist", true},
        {"root empty, others full", "#EXTPYL:Rock\n/a.mp3\n", 1, "Rock", false},
        {"all empty", "#EXTPYL:qrbplaylist\n#EXTPYL:Other\n", 0, "Other", false},
        {"root alone and empty", "#EXTM3U\n", 0, "qrbplaylist", true},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        std::string path = tmp.file(kLibraryFileName);
        // A row with null text leaves the path without a file, as on a first start.
        if (c.text) std::ofstream(path) << c.text;
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* m = playlistManagerNew();
        // The first playlist of a new manager gets the id 0, which libraryRestore then takes as
        // its root.
        int root = libraryCreateRoot(m);
        EXPECT_EQ(root, 0);
        LibraryRestore r = libraryRestore(m, store, root, path.c_str());
        EXPECT_EQ(r.tracks, c.tracks) << c.name;
        Playlist* shown = playlistManagerGet(m, r.displayed);
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_STREQ(shown->name, c.displayed) << c.name;
        EXPECT_EQ(playlistManagerFind(m, kRootPlaylistName) != nullptr, c.rootKept) << c.name;
        playlistManagerFree(m);
        tagStoreFree(store);
    }
}

// A file is written when there was one before or when there is more than the untouched root. A
// first start with nothing queued leaves no file, while a library the user emptied replaces the
// old one.
TEST(Library, SavedWheneverItHoldsSomethingToKeep) {
    // A save starts with the UTF-8 byte order mark and ends its lines with \r\n. The other tests
    // also restore files that have neither.
    const char* kHead = "\xEF\xBB\xBF#EXTM3U\r\n";
    struct Case {
        const char* name;
        const char* before;  // the file before the save, null: none
        const char* other;   // a second playlist, null: none
        const char* track;   // its track, null: none
        const char* after;   // what follows the header, null: no file
    } cases[] = {
        {"an empty first playlist before tracks", "previous", "Later", "/later.mp3",
         "#EXTPYL:qrbplaylist\r\n#EXTPYL:Later\r\n#EXTINF:0,\r\n/later.mp3\r\n"},
        {"an empty playlist of the user's", nullptr, "Empty One", nullptr,
         "#EXTPYL:qrbplaylist\r\n#EXTPYL:Empty One\r\n"},
        {"a library emptied by the user", "previous", nullptr, nullptr, "#EXTPYL:qrbplaylist\r\n"},
        {"a first start that queued nothing", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp.file(kLibraryFileName);
        // The content does not matter here, since nothing is restored from it; what counts is that
        // a file exists.
        if (c.before) std::ofstream(path) << c.before;
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* m = playlistManagerNew();
        libraryCreateRoot(m);
        if (c.other) {
            Playlist* other = playlistManagerCreate(m, c.other);
            if (c.track) playlistAdd(other, c.track);
        }
        // The result is the number of tracks written. It is 0 both for a saved library without
        // tracks and for no save at all, so the stat below has to tell the two apart.
        EXPECT_EQ(librarySave(m, store, path.c_str()), c.track ? 1 : 0);
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st) == 0, c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(readFile(path), std::string(kHead) + c.after);
        }
        playlistManagerFree(m);
        tagStoreFree(store);
    }
}

TEST(Library, AnEditBehindAnEmptyFirstPlaylistIsSavedAndReadBack) {
    TempDir tmp;
    const std::string path = tmp.file(kLibraryFileName);
    std::ofstream(path) << "#EXTPYL:Empty One\n#EXTPYL:Music\n/m/u1.mp3\n/m/u2.mp3\n";
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* m = playlistManagerNew();
    // The root created here is empty and the file names other playlists, so it is dropped and
    // "Empty One" comes first.
    libraryRestore(m, store, libraryCreateRoot(m), path.c_str());
    playlistAdd(playlistManagerFind(m, "Music"), "/m/u16.mp3");
    // Two tracks from the file and the one just added make 3.
    ASSERT_EQ(librarySave(m, store, path.c_str()), 3);
    // Only the manager is replaced for the second reading; the tag store serves both and is freed
    // last.
    playlistManagerFree(m);

    m = playlistManagerNew();
    libraryRestore(m, store, libraryCreateRoot(m), path.c_str());
    Playlist* first = playlistManagerGet(m, playlistManagerFirst(m));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "Empty One");
    // The empty playlist has to survive the round trip in its first place, without taking over the
    // tracks of the one after it.
    EXPECT_EQ(playlistGetCount(first), 0);
    EXPECT_EQ(playlistGetCount(playlistManagerFind(m, "Music")), 3);
    playlistManagerFree(m);
    tagStoreFree(store);
}

// What start-up makes of a library file it cannot take whole, and that no
// save at exit puts anything in its place.
TEST(Library, AFileNotReadWholeOrFrozenIsNeverReplaced) {
    // Holds three tracks, so the row with a budget of 2 has to stop before the end.
    const std::string kText = "#EXTPYL:qrbplaylist\n/m/a.mp3\n/m/b.mp3\n/m/c.mp3\n";
    struct Case {
        const char* name;
        const char* made;  // "link", "folder", "file", "readonly"
        int budget;        // tracks the load may take
        LibraryKeep keep;
        const char* why;  // part of the reason
    } cases[] = {
        {"a link to nothing", "link", kLoadMaxTracks, kLibraryUnread, "link to a missing file"},
        {"a folder", "folder", kLoadMaxTracks, kLibraryUnread, "not a regular file"},
        {"read in part", "file", 2, kLibraryUnread, "load cut short"},
        {"read-only", "readonly", kLoadMaxTracks, kLibraryReadOnly, "read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp.file(kLibraryFileName);
        const std::string made = c.made;
        // The target is never created, so the path exists as a link while opening it finds no
        // file.
        if (made == "link") symlink(tmp.file("gone.m3u8").c_str(), path.c_str());
        if (made == "folder") mkdir(path.c_str(), 0755);
        if (made == "file" || made == "readonly") std::ofstream(path) << kText;
        if (made == "readonly") chmod(path.c_str(), 0444);
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* m = playlistManagerNew();
        PlaylistLoad load;
        playlistLoadInit(&load);
        // Set after playlistLoadInit, so that the row's budget is the one in force during the
        // restore.
        load.maxTracks = c.budget;
        const LibraryRestore r =
            libraryRestore(m, store, libraryCreateRoot(m), path.c_str(), &load);
        EXPECT_EQ(r.keep, c.keep);
        EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
        // Gives the library something worth saving, so that a save has a reason to write and the
        // copy set aside can be recognised.
        playlistAdd(playlistManagerGet(m, r.displayed), "/m/queued.mp3");
        // A read-only file was read whole, so here the save itself is tried and has to refuse.
        if (r.keep == kLibraryReadOnly) {
            EXPECT_EQ(librarySave(m, store, path.c_str()), kLibrarySaveRefused);
        }
        // A file that was not read whole is left in place, and what is in memory goes to a second
        // file beside it, with "-not-replaced" put before the extension.
        if (r.keep == kLibraryUnread) {
            const std::string aside = libraryAsidePath(path.c_str());
            EXPECT_EQ(aside, tmp.file("qrbplaylist-not-replaced.m3u8"));
            // At least 1 for the queued track; what else is in memory depends on how much of the
            // file was read.
            EXPECT_GE(librarySaveAside(m, store, aside.c_str()), 1);
            EXPECT_NE(readFile(aside).find("/m/queued.mp3"), std::string::npos);
        }
        // What the user made is as it was.
        struct stat st;
        // lstat looks at the link itself; stat would follow it to the missing target and fail.
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        if (made == "link") {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        } else if (made == "folder") {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        } else {
            EXPECT_EQ(readFile(path), kText);
        }
        chmod(path.c_str(), 0644);
        playlistManagerFree(m);
        tagStoreFree(store);
    }
}

// Tracks another thread adds while the file is read: a read that a quit
// stops keeps the file's bytes and adds those tracks at its end; a read to
// the end needs no notes, since the next save writes the whole library.
TEST(Library, TracksAddedDuringAReadAQuitStoppedAreAddedToTheFile) {
    std::string text = "#EXTPYL:qrbplaylist\n";
    for (int i = 0; i < 1000; ++i) text += "/m/t" + std::to_string(i) + ".mp3\n";
    // The missing line end matters: text appended directly would run into the name of the last
    // track.
    text += "#EXTPYL:Other\n/m/o.mp3";  // no line end after the last line
    struct Fill {
        PlaylistManager* manager;
        bool quit;
        bool done = false;
    };
    // On the read's first check, the user adds from another thread: one
    // track to the playlist shown, one to a new playlist, one removed again.
    auto userAdds = [](void* arg) {
        // Serves as the check the load makes while it reads; returning true tells it to stop.
        auto* fill = static_cast<Fill*>(arg);
        if (!fill->done) {
            // Set before the adding starts, so later checks in the same read add nothing more.
            fill->done = true;
            // The additions are joined before the check returns, so they are complete at a known
            // point of the read. A read that held a lock they need would hang here.
            std::thread([fill] {
                Playlist* root = playlistManagerFind(fill->manager, kRootPlaylistName);
                playlistAdd(root, "/added/one.mp3");
                // playlistAdd returns the index that playlistRemove takes. This track is gone
                // again before the save, so it must not turn up in the file.
                playlistRemove(root, playlistAdd(root, "/added/gone.mp3"));
                playlistAdd(playlistManagerCreate(fill->manager, "New"), "/added/two.mp3");
            }).join();
        }
        return fill->quit;
    };
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "stopped by a quit" : "read to its end");
        TempDir tmp;
        const std::string path = tmp.file(kLibraryFileName);
        std::ofstream(path, std::ios::binary) << text;
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* m = playlistManagerNew();
        Fill fill{m, quit};
        PlaylistLoad load;
        playlistLoadInit(&load, userAdds, &fill);
        const LibraryRestore r =
            libraryRestore(m, store, libraryCreateRoot(m), path.c_str(), &load);
        EXPECT_EQ(r.keep, quit ? kLibraryUnfinished : kLibraryReplace);
        // A stopped read leaves two tracks to add, one.mp3 and two.mp3. After a full read there
        // are none, so the result is 0 and the file is not touched.
        EXPECT_EQ(librarySaveNoted(m, store, path.c_str()), quit ? 2 : 0);
        const std::string saved = readFile(path);
        // The old bytes must still open the file, including the tracks the stopped read never
        // reached.
        EXPECT_EQ(saved.substr(0, text.size()), text);
        if (quit) {
            // Starts with \r\n to close the unfinished last line. The root's name is written
            // again, which makes the next restore put the track into the playlist of that name.
            EXPECT_EQ(saved.substr(text.size()),
                      "\r\n#EXTPYL:qrbplaylist\r\n#EXTINF:0,\r\n/added/one.mp3\r\n"
                      "#EXTPYL:New\r\n#EXTINF:0,\r\n/added/two.mp3\r\n");
            // The next start has all of it.
            PlaylistManager* next = playlistManagerNew();
            // The sum is 1000 tracks of the root, 1 in Other and the 2 added ones: 1003.
            EXPECT_EQ(libraryRestore(next, store, libraryCreateRoot(next), path.c_str()).tracks,
                      1003);
            // The second heading for the root extends the first, giving 1000 + 1 tracks in one
            // playlist.
            EXPECT_EQ(playlistGetCount(playlistManagerFind(next, kRootPlaylistName)), 1001);
            EXPECT_EQ(playlistGetCount(playlistManagerFind(next, "New")), 1);
            playlistManagerFree(next);
        } else {
            EXPECT_EQ(saved, text);
        }
        playlistManagerFree(m);
        tagStoreFree(store);
    }
}

// A file the program may not read (mode 000, as a user other than root).
TEST(Library, AnUnreadableFileIsSaidSoAndKept) {
    TempDir tmp;
    const std::string path = tmp.file(kLibraryFileName);
    std::ofstream(path) << "/m/a.mp3\n";
    chmod(path.c_str(), 0);
    // Opens the folder to other users, so that the child can still reach the file's path after
    // changing its user.
    chmod(tmp.path().c_str(), 0777);
    // A process that gives up root cannot take it back, so the change of user is confined to a
    // child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root reads any file: look as nobody.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // By now the child is no longer root. The group was changed before the user, because the
        // right to change it goes with the user.
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* m = playlistManagerNew();
        const LibraryRestore r = libraryRestore(m, store, libraryCreateRoot(m), path.c_str());
        const bool said = r.keep == kLibraryUnread && r.why == std::strerror(EACCES);
        // Leaves without running destructors or the test framework's end, so the child neither
        // removes the folder nor reports results of its own. Its status is 0 for the expected
        // answer, 1 for another one and 2 when the user could not be changed.
        _exit(said ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Makes the file readable again, so that the parent can compare its content whichever user
    // runs the tests.
    chmod(path.c_str(), 0644);
    EXPECT_EQ(readFile(path), "/m/a.mp3\n");
}

// Counts how often the manager reports a full library; the count is the int that user points to.
void countFull(void* user, int) {
    ++*static_cast<int*>(user);
}

// One limit for the whole library, checked where tracks are added, so that
// whatever is saved reads back whole.
TEST(Library, OneTrackLimitForTheWholeLibrarySoThatASaveReadsBackWhole) {
    TempDir tmp;
    const std::string path = tmp.file(kLibraryFileName), huge = tmp.file("huge.m3u8");
    std::ofstream(path) << "/m/1.mp3\n/m/2.mp3\n/m/3.mp3\n";
    std::ofstream(huge) << "/h/1.mp3\n/h/2.mp3\n/h/3.mp3\n/h/4.mp3\n";
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* m = playlistManagerNew();
    // Lowered before any track is added, so that a handful of tracks reaches the limit.
    m->count.limit = 5;
    int said = 0;
    playlistManagerSetFullNotice(m, countFull, &said);
    const LibraryRestore r = libraryRestore(m, store, libraryCreateRoot(m), path.c_str());
    EXPECT_EQ(r.tracks, 3);
    Playlist* root = playlistManagerGet(m, r.displayed);
    Playlist* other = playlistManagerCreate(m, "Huge");
    PlaylistLoad load;
    playlistLoadInit(&load);
    // Three of the five places are taken by the root, so only two of the four tracks fit, and the
    // load records that it was cut because the library was full.
    EXPECT_EQ(playlistLoadFile(&load, m, other, store, huge.c_str()), 2);
    EXPECT_TRUE(load.cut & kLoadCutFull);
    EXPECT_EQ(playlistAdd(root, "/m/4.mp3"), -1);
    // Two refusals have happened, one in the load and one in playlistAdd, with a single notice
    // between them.
    EXPECT_EQ(said, 1) << "the refusal is said once";
    // Room again: the next refusal is said again.
    ASSERT_TRUE(playlistRemove(other, 0));
    // The removal brought the total from 5 to 4, so one track fits. It becomes the root's fourth,
    // at index 3, and the library is full again.
    EXPECT_EQ(playlistAdd(root, "/m/4.mp3"), 3);
    EXPECT_EQ(playlistAdd(root, "/m/5.mp3"), -1);
    EXPECT_EQ(said, 2);
    // Standalone lists are no part of the library.
    Playlist* own = playlistNew("browser_image");
    // The library is full at this point, yet the add succeeds with index 0, because this list
    // belongs to no manager.
    EXPECT_EQ(playlistAdd(own, "/i/1.png"), 0);
    playlistFree(own);

    ASSERT_EQ(librarySave(m, store, path.c_str()), 5);
    playlistManagerFree(m);
    m = playlistManagerNew();
    // The limit belongs to the manager, so the new one needs it set as well before the file is
    // read.
    m->count.limit = 5;
    const LibraryRestore again = libraryRestore(m, store, libraryCreateRoot(m), path.c_str());
    EXPECT_EQ(again.tracks, 5);
    // Reading exactly as many tracks as the limit allows is not a cut: the file counts as read
    // whole and may be replaced.
    EXPECT_EQ(again.keep, kLibraryReplace) << again.why;
    playlistManagerFree(m);
    tagStoreFree(store);
}

// Two paths whose 32-bit path hashes are equal keep a tag record each.
TEST(Library, TracksWhosePathHashesCollideKeepTheirOwnTags) {
    const char* a = "/music/n032789.mp3";
    const char* b = "/music/n629192.mp3";
    // Guards the premise: if pathHash changed and these two no longer collided, the rest would
    // pass without testing anything.
    ASSERT_EQ(pathHash(a), pathHash(b));
    TempDir tmp;
    const std::string path = tmp.file(kLibraryFileName);
    // Tags stand before the track they belong to. The artwork line is given for the first track
    // only, so the second must end up with none and not inherit it.
    std::ofstream(path) << "#EXTART:file:///a.jpg\n#EXTALB:Album A\n#EXTINF:61,Ann - Song A\n"
                        << a << "\n#EXTALB:Album B\n#EXTINF:62,Bob - Song B\n"
                        << b << "\n";
    // The first round reads the text above, and its save is what the second round reads. The
    // separate tags therefore have to survive writing as well as reading.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the user's file" : "the player's save of it, after a restart");
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* m = playlistManagerNew();
        playlistManagerSetTagStore(m, store);
        const LibraryRestore r = libraryRestore(m, store, libraryCreateRoot(m), path.c_str());
        ASSERT_EQ(r.tracks, 2);
        Playlist* root = playlistManagerGet(m, r.displayed);
        struct Expect {
            const char *path, *title, *artist, *album, *art;
        } expected[] = {{a, "Song A", "Ann", "Album A", "file:///a.jpg"},
                        {b, "Song B", "Bob", "Album B", ""}};
        for (const Expect& e : expected) {
            // The key is asked from the playlist and not from pathHash, which gives the same
            // number for both paths and could not tell them apart.
            const int at = playlistHashToIndex(root, playlistKeyOf(root, e.path));
            ASSERT_GE(at, 0) << e.path;
            EXPECT_STREQ(playlistGetTrack(root, at)->path, e.path);
            const uint32_t key = playlistGetHash(root, at);
            char value[kTextMax];
            EXPECT_STREQ(tagGet(store, key, kTagTitle, value, sizeof value), e.title);
            EXPECT_STREQ(tagGet(store, key, kTagArtist, value, sizeof value), e.artist);
            // The album is looked up by path while the other tags use the key, so both ways have
            // to lead to the same record.
            EXPECT_STREQ(tagGetByPath(store, e.path, kTagAlbum, value, sizeof value), e.album);
            EXPECT_STREQ(tagGet(store, key, kTagArtworkUrl, value, sizeof value), e.art);
        }
        // Although the path hashes are equal, the two tracks must have received different keys.
        EXPECT_NE(playlistGetHash(root, 0), playlistGetHash(root, 1));
        ASSERT_EQ(librarySave(m, store, path.c_str()), 2);
        playlistManagerFree(m);
        tagStoreFree(store);
    }
}

}  // namespace
