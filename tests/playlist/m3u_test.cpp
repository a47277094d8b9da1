// Reading and writing extended M3U8.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "playlist/library.h"
#include "playlist/m3u.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"

namespace {

// Binary mode keeps the bytes as given, so the CR LF pairs, byte order marks and NULs the tests
// depend on reach the disk unchanged. The stream is a temporary: it is flushed and closed at the
// end of the statement, before the caller opens the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing or empty file gives an empty string, since nothing then reaches the string stream.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Names starting with a dot are left out, which drops "." and "..". The result is sorted because
// readdir promises no order and the callers compare whole lists. A folder that cannot be opened
// gives an empty list.
std::vector<std::string> folderNames(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The text is copied into the returned string before the local buffer goes away. The tests expect
// an absent tag to come back as "".
std::string tag(TrackTagStore* s, const char* path, int id) {
    char buf[kTextMax];
    return tagGetByPath(s, path, id, buf, sizeof buf);
}

std::string title(Playlist* p, int i) {
    char buf[kTextMax];
    return playlistGetTitle(p, i, buf, sizeof buf);
}

// A library in memory: manager, store and the root playlist.
struct Library {
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* manager = playlistManagerNew();
    Playlist* root = playlistManagerCreate(manager, "qrbplaylist");
    ~Library() {
        playlistManagerFree(manager);
        tagStoreFree(store);
    }
    // Root is passed as the current playlist, so tracks ahead of the first #EXTPYL line land
    // there. The tests that pass nullptr to m3uLoad instead check what happens without one.
    int load(const std::string& path) { return m3uLoad(manager, root, store, path.c_str()); }
    // Adds one entry and describes it; a null argument leaves that piece unset. The title is set
    // on the entry, while artist, album, length and artwork go to the store under the path, so two
    // entries with the same path share them.
    void track(Playlist* p, const char* path, const char* t, const char* artist, const char* album,
               const char* length, const char* art) {
        int i = playlistAdd(p, path);
        if (t) playlistSetTitle(p, i, t, true);
        if (artist) tagAdd(store, path, kTagArtist, artist, true);
        if (album) tagAdd(store, path, kTagAlbum, album, true);
        if (length) tagAdd(store, path, kTagLength, length, true);
        if (art) tagAdd(store, path, kTagArtworkUrl, art, true);
    }
};

// GoogleTest builds a new fixture for each test, so no test sees files that another one wrote.
struct M3uTest : ::testing::Test {
    TempDir tmp;
};

// Expected values follow from the line: 215 seconds read as 3:35 and 3605 as 1:00:05, while -1
// leaves the length empty. The text after the comma splits at its first hyphen with the spaces
// around it trimmed, so "Title-With-Dash" gives artist "Title" and title "With-Dash". The huge
// length stops at 9223372036854775807 seconds, the largest signed 64-bit number, which is
// 2562047788015215:30:07.
TEST_F(M3uTest, ExtinfLinesAndTheirTrack) {
    struct Case {
        const char* name;
        std::string text;
        const char *title, *artist, *length, *album, *art;
        int rounds = 2;  // the user's file, then the player's save of it
    } cases[] = {
        {"artist and title", "#EXTM3U\r\n#EXTINF:215,Some Artist - Some Title\r\n/m/a.mp3\r\n",
         "Some Title", "Some Artist", "3:35", "", ""},
        {"hyphen without artist", "#EXTINF:215,Title-With-Dash\n/m/a.mp3\n", "With-Dash", "Title",
         "3:35", "", ""},
        {"length -1, no BOM, no end", "#EXTINF:-1,Radio\n/m/a.mp3", "Radio", "", "", "", ""},
        {"album between info and path", "#EXTINF:215,A - T\n#EXTALB:Alb\n/m/a.mp3\n", "T", "A",
         "3:35", "Alb", ""},
        {"title without a comma", "#EXTINF:Just A Title Without Comma\n/m/a.mp3\n",
         "Just A Title Without Comma", "", "", "", ""},
        {"album and artwork without info", "#EXTALB:Alb\n#EXTART:file:///c.jpg\n/m/a.mp3\n", "", "",
         "", "Alb", "file:///c.jpg"},
        {"lone CR ends", "#EXTART:file:///c.jpg\r#EXTALB:Alb\r#EXTINF:3605,A - T\r/m/a.mp3\r", "T",
         "A", "1:00:05", "Alb", "file:///c.jpg"},
        {"no comma", "#EXTINF:65\n/m/a.mp3\n", "", "", "1:05", "", ""},
        {"blank lines and BOM", "\xEF\xBB\xBF#EXTM3U\n\n#EXTINF:5,x\n\n\n/m/a.mp3\n", "x", "",
         "0:05", "", ""},
        {"empty artist", "#EXTINF:5, - Title\n/m/a.mp3\n", "Title", "", "0:05", "", ""},
        // Saved as the longest length the file holds.
        {"huge length", "#EXTINF:99999999999999999999999,Big\n/m/a.mp3\n", "Big", "",
         "2562047788015215:30:07", "", "", 1},
        {"a comment line between info and path", "#EXTINF:5,x\n#EXTM3U\n/m/a.mp3\n", "x", "",
         "0:05", "", ""},
        {"info used up by the track before", "#EXTINF:5,x\n/m/b.mp3\n/m/a.mp3\n", "", "", "", "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As read from the user's file, and once more after the player saved it.
        writeFile(tmp.file("c.m3u8"), c.text);
        for (int round = 0; round < c.rounds; ++round) {
            Library lib;
            // At least one rather than exactly one, because the last case loads two tracks.
            EXPECT_GE(lib.load(tmp.file("c.m3u8")), 1);
            // The entry is looked up by its path's hash, as it is not first in the last case,
            // where /m/b.mp3 comes before it.
            const int at = playlistHashToIndex(lib.root, pathHash("/m/a.mp3"));
            ASSERT_GE(at, 0);
            EXPECT_EQ(title(lib.root, at), c.title);
            EXPECT_EQ(tag(lib.store, "/m/a.mp3", kTagTitle), c.title);
            EXPECT_EQ(tag(lib.store, "/m/a.mp3", kTagArtist), c.artist);
            EXPECT_EQ(tag(lib.store, "/m/a.mp3", kTagLength), c.length);
            EXPECT_EQ(tag(lib.store, "/m/a.mp3", kTagAlbum), c.album);
            EXPECT_EQ(tag(lib.store, "/m/a.mp3", kTagArtworkUrl), c.art);
            // title() yields "" here, which would not tell an empty title from an absent one, so
            // the pointer itself is checked: an entry without a title must hold null.
            if (!*c.title) {
                EXPECT_EQ(playlistGetTrack(lib.root, at)->title, nullptr);
            }
            // Saving over the file that was just read makes the next round read the writer's
            // output, with the same expectations as for the user's text.
            ASSERT_GE(librarySave(lib.manager, lib.store, tmp.file("c.m3u8").c_str()), 1);
        }
    }
}

// The file visits root, then Rock, then root again, and names /m/a.mp3 in two playlists, to show
// what belongs to an entry and what belongs to the shared record of a path.
TEST_F(M3uTest, PlaylistSwitchesAndSharedTags) {
    Library lib;
    writeFile(tmp.file("p.m3u8"),
              "#EXTINF:100,A - First\n/m/a.mp3\n"
              "#EXTPYL:\n"  // ignored
              "#EXTPYL:Rock\n#EXTINF:200,B - Again\n/m/a.mp3\n"
              "#EXTPYL:QRBPLAYLIST\n/m/b.mp3\n");
    EXPECT_EQ(lib.load(tmp.file("p.m3u8")), 3);
    // Names match without regard to case: "rock" finds "Rock" here, and "#EXTPYL:QRBPLAYLIST" led
    // back to the root instead of creating another playlist.
    Playlist* rock = playlistManagerFind(lib.manager, "rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(playlistGetCount(lib.root), 2);  // appended to, not replaced
    EXPECT_EQ(playlistGetCount(rock), 1);
    // One record for both entries: the second line overwrote title and
    // artist, but the known length stayed.
    EXPECT_EQ(tag(lib.store, "/m/a.mp3", kTagArtist), "B");
    // 1:40 is the 100 seconds of the first line; the 200 of the second would read 3:20.
    EXPECT_EQ(tag(lib.store, "/m/a.mp3", kTagLength), "1:40");
    // Titles are kept per entry, so the later "Again" in Rock leaves "First" alone in the root.
    EXPECT_EQ(title(lib.root, 0), "First");
    EXPECT_EQ(title(rock, 0), "Again");

    // Without a current playlist, lines before the first #EXTPYL are dropped.
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* empty = playlistManagerNew();
    writeFile(tmp.file("q.m3u8"), "/m/lost.mp3\n#EXTPYL:Kept\n/m/kept.mp3\n");
    // The count leaves out /m/lost.mp3, which had no playlist to go to, and the total below shows
    // that none was created for it.
    EXPECT_EQ(m3uLoad(empty, nullptr, store, tmp.file("q.m3u8").c_str()), 1);
    EXPECT_EQ(playlistManagerGetTotal(empty), 1);
    playlistManagerFree(empty);
    tagStoreFree(store);
}

TEST_F(M3uTest, WriterFormat) {
    Library lib;
    lib.track(lib.root, "/m/a.mp3", "Title", "Artist", "Album", "3:35", "file:///a.jpg");
    // A newline in the path would split it into two lines on reading, so the writer has to skip
    // the whole entry.
    lib.track(lib.root, "/m/b\nc.mp3", "bad path", nullptr, nullptr, nullptr,
              nullptr);  // cannot be a line
    // Written bare, this path would begin with '#' and read as a comment line. The expected text
    // has "./" in front of it.
    lib.track(lib.root, "#hash.mp3", "Line\r\nbreak", nullptr, nullptr, nullptr, nullptr);
    lib.track(lib.root, "http://radio", nullptr, nullptr, nullptr, nullptr, nullptr);
    playlistManagerCreate(lib.manager, "Empty");
    PlaylistFile* f = playlistFileNew();
    ASSERT_EQ(playlistFileOpen(f, tmp.file("w.m3u8").c_str(), kM3uWrite), 1);
    // Three of the four entries are counted; the one with a newline in its path is left out.
    EXPECT_EQ(m3uWriteAll(f, lib.manager, lib.store), 3);
    EXPECT_TRUE(playlistFileClose(f));
    playlistFileFree(f);
    // Pins the layout byte for byte. Artwork and album come before the info line and the path ends
    // the group. 3:35 is turned back into 215 and an unknown length becomes 0. CR and LF in a
    // title become one space apiece, hence the two spaces in "Line  break". An entry without a
    // title keeps its comma, and a playlist without tracks still gets its #EXTPYL line.
    EXPECT_EQ(readFile(tmp.file("w.m3u8")),
              "\xEF\xBB\xBF#EXTM3U\r\n"
              "#EXTPYL:qrbplaylist\r\n"
              "#EXTART:file:///a.jpg\r\n#EXTALB:Album\r\n#EXTINF:215,Artist - Title\r\n/m/a.mp3\r\n"
              "#EXTINF:0,Line  break\r\n./#hash.mp3\r\n"
              "#EXTINF:0,\r\nhttp://radio\r\n"
              "#EXTPYL:Empty\r\n");
    EXPECT_EQ(playlistFileOpen(f, "x", 3), -1);
}

// Saves a library, loads it into a new manager and store, and compares the two slot by slot. The
// entries cover a full set of tags, a missing artist, no metadata at all, a path shared by two
// playlists and an empty playlist.
TEST_F(M3uTest, RoundTripKeepsTheLibrary) {
    Library a;
    a.track(a.root, "/m/1.mp3", "One", "Art One", "Alb", "3:35", "file:///c1.jpg");
    a.track(a.root, "/m/2.mp3", "Two", nullptr, nullptr, "1:00:05", nullptr);
    a.track(a.root, "http://radio/stream", nullptr, nullptr, nullptr, nullptr, nullptr);
    playlistManagerCreate(a.manager, "Empty");
    Playlist* rock = playlistManagerCreate(a.manager, "Rock");
    playlistAdd(rock, "/m/1.mp3");
    // The title has to be given again for this entry: the one set in the root belongs to the
    // root's entry, though both share a path.
    playlistSetTitle(rock, 0, "One", true);
    a.track(rock, "/m/5.mp3", "Five", "X", "Y", nullptr, nullptr);
    // An entry not given its title yet, of a track whose metadata came.
    tagAdd(a.store, "/m/7.mp3", kTagTitle, "Seven", true);
    tagAdd(a.store, "/m/7.mp3", kTagArtist, "Artist 2", true);
    playlistAdd(rock, "/m/7.mp3");
    // Three entries in the root and three in Rock; the empty playlist adds none.
    ASSERT_EQ(librarySave(a.manager, a.store, tmp.file("lib.m3u8").c_str()), 6);

    TrackTagStore* store = tagStoreNew();
    PlaylistManager* m = playlistManagerNew();
    // No current playlist is needed, because the saved file names a playlist before its first
    // track. Were that line missing, the root's tracks would be dropped.
    EXPECT_EQ(m3uLoad(m, nullptr, store, tmp.file("lib.m3u8").c_str()), 6);
    ASSERT_EQ(playlistManagerGetTotal(m), 3);
    // The new manager fills its slots in file order, so equal slot numbers must hold the same
    // playlist, the empty one included.
    for (int slot = 0; slot < 3; ++slot) {
        Playlist* x = playlistManagerGet(a.manager, slot);
        Playlist* y = playlistManagerGet(m, slot);
        ASSERT_NE(y, nullptr);
        EXPECT_STREQ(x->name, y->name);
        ASSERT_EQ(playlistGetCount(x), playlistGetCount(y)) << x->name;
        for (int i = 0; i < playlistGetCount(x); ++i) {
            const TrackEntry* ex = playlistGetTrack(x, i);
            const TrackEntry* ey = playlistGetTrack(y, i);
            EXPECT_STREQ(ex->path, ey->path);
            // An entry without a title of its own is saved with the title the store knows.
            // /m/7.mp3 therefore comes back with "Seven" set on the entry, and a null title is
            // expected only where neither source had one, as for the radio stream.
            const std::string known = tag(a.store, ex->path, kTagTitle);
            EXPECT_EQ(ex->title == nullptr && known.empty(), ey->title == nullptr) << ex->path;
            EXPECT_EQ(ex->title ? title(x, i) : known, title(y, i));
            // The length of /m/5.mp3 is unknown and saved as 0, so this also requires that 0 is
            // read back as no length rather than as 0:00.
            for (int id : {kTagArtist, kTagAlbum, kTagLength, kTagArtworkUrl})
                EXPECT_EQ(tag(a.store, ex->path, id), tag(store, ey->path, id))
                    << ex->path << " " << id;
        }
    }
    playlistManagerFree(m);
    tagStoreFree(store);
}

// Loads a list from the test data whose lines are relative, and expects paths joined to the folder
// of the file that holds them, not to the working directory.
TEST_F(M3uTest, RelativeLinesResolveAgainstTheFilesFolder) {
    std::string dir = std::string(QUORBEL_TEST_DATA) + "/playlists/relative";
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    Library lib;
    // One track in the root, two from the album folder, one from the inner list and one in
    // "Switched".
    EXPECT_EQ(lib.load(dir + "/list.m3u8"), 5);
    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);  // the working directory was never changed

    ASSERT_EQ(playlistGetCount(lib.root), 1);
    EXPECT_EQ(std::string(playlistGetTrack(lib.root, 0)->path), dir + "/song.mp3");
    EXPECT_EQ(title(lib.root, 0), "Local Song");
    Playlist* album = playlistManagerFind(lib.manager, "Album Folder");
    ASSERT_NE(album, nullptr);
    ASSERT_EQ(playlistGetCount(album), 2);  // media files only
    EXPECT_EQ(std::string(playlistGetTrack(album, 1)->path), dir + "/album/b.ogg");
    // This nested list has its own line as the playlist name, while the track inside it resolves
    // against the folder of more.m3u8.
    Playlist* inner = playlistManagerFind(lib.manager, "inner/more.m3u8");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(std::string(playlistGetTrack(inner, 0)->path), dir + "/inner/x.mp3");
    EXPECT_EQ(playlistGetCount(playlistManagerFind(lib.manager, "Switched")), 1);
    EXPECT_EQ(playlistManagerFind(lib.manager, "empty"), nullptr);  // no empty playlist left behind
    // The root and the three playlists found above.
    EXPECT_EQ(playlistManagerGetTotal(lib.manager), 4);
}

TEST_F(M3uTest, AFolderLineIsExpandedAlsoRightAfterAnExtinf) {
    // Two folders, one named like a media file: a described line that reads
    // as a file name is taken as a track without a look at the disk.
    for (const char* folder : {"album", "odd.mp3"}) {
        mkdir(tmp.file(folder).c_str(), 0755);
        // The files are empty, so it is their names that make them count as media when the folder
        // is expanded.
        writeFile(tmp.file(std::string(folder) + "/a.ogg"), "");
        writeFile(tmp.file(std::string(folder) + "/b.wav"), "");
    }
    writeFile(tmp.file("c.m3u8"), "#EXTINF:0,My Album\n" + tmp.file("album") + "\n#EXTINF:0,Odd\n" +
                                      tmp.file("odd.mp3") + "\n#EXTINF:3,Song\n/m/a.mp3\n");
    Library lib;
    // Two tracks come from the expanded album folder, one is odd.mp3 taken as a track, and one is
    // /m/a.mp3.
    EXPECT_EQ(lib.load(tmp.file("c.m3u8")), 4);
    // The playlist is named after the folder line itself, not after the "My Album" of the info
    // line before it.
    Playlist* album = playlistManagerFind(lib.manager, tmp.file("album").c_str());
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(playlistGetCount(album), 2);
    ASSERT_EQ(playlistGetCount(lib.root), 2);
    EXPECT_EQ(std::string(playlistGetTrack(lib.root, 0)->path), tmp.file("odd.mp3"));
    EXPECT_EQ(title(lib.root, 1), "Song") << "the info of the next track is its own";
}

// a.m3u8 lists itself and b.m3u8, which lists a.m3u8 again. A list that is already being read must
// be passed over, or the load would recurse without end; each track is then counted once.
TEST_F(M3uTest, FilesThatNameThemselvesEnd) {
    writeFile(tmp.file("a.m3u8"), "#EXTALB:Self\na.m3u8\nb.m3u8\n/t/a.mp3\n");
    writeFile(tmp.file("b.m3u8"), "a.m3u8\n/t/b.mp3\n");
    Library lib;
    EXPECT_EQ(lib.load(tmp.file("a.m3u8")), 2);
    // The line that names its own file brings no tracks, so the playlist it would have filled must
    // not remain.
    EXPECT_EQ(playlistManagerFind(lib.manager, "Self"), nullptr);
    EXPECT_EQ(playlistGetCount(playlistManagerFind(lib.manager, "b.m3u8")), 1);
}

TEST_F(M3uTest, BadInputNeverBreaksTheReader) {
    // A fixed seed gives the same junk on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string junk(64 * 1024, '\0');
    for (char& c : junk) c = static_cast<char>(rng());
    std::string longLine = "#EXTINF:1," + std::string(1 << 20, 'x') + "\n/m/long.mp3\n";
    struct Case {
        const char* name;
        // The NUL case passes its length, since a string built from a bare literal would stop at
        // the first NUL. The 25 bytes are the 24 written characters and the literal's own
        // terminator.
        std::string bytes;
        int tracks;  // -1: any number
    } cases[] = {
        {"empty file", "", 0},
        {"only a BOM", "\xEF\xBB\xBF", 0},
        {"binary junk", junk, -1},
        {"NUL ends a line", std::string("/m/a.mp3\0junk\n\0\n/m/b.mp3", 25), 2},
        {"1 MB title", longLine, 1},
        {"path too long for the system", "/" + std::string(kPathMax, 'p') + "\n", 0},
        {"invalid UTF-8", "\xFF\xFE/\xC3\n#EXTINF:\xC3,\xFF - \xFE\n/m/\x80.mp3\n", 2},
        {"info line without parts", "#EXTINF:\n#EXTINF\n/m/a.mp3\n", 1},
        {"only separators", "\r\n\r\r\n\n\r", 0},
    };
    for (const Case& c : cases) {
        // A new library for each case, so the totals below count only what this file brought.
        Library lib;
        writeFile(tmp.file("bad.m3u8"), c.bytes);
        int n = lib.load(tmp.file("bad.m3u8"));
        if (c.tracks >= 0) {
            EXPECT_EQ(n, c.tracks) << c.name;
        }
        int total = 0;
        for (int s = playlistManagerFirst(lib.manager); s >= 0;
             s = playlistManagerNext(lib.manager, s))
            total += playlistGetCount(playlistManagerGet(lib.manager, s));
        // The returned count must match what the playlists really hold. For the binary junk, whose
        // number of tracks is not fixed, this is the check on the result.
        EXPECT_EQ(total, n) << c.name;
        for (const TrackEntry* e : lib.root->tracks) EXPECT_GT(strlen(e->path), 0u) << c.name;
    }
    Library lib;
    writeFile(tmp.file("long.m3u8"), longLine);
    lib.load(tmp.file("long.m3u8"));
    // Of the 1,048,576 characters in the line, 1023 come back.
    EXPECT_EQ(title(lib.root, 0).size(), 1023u);

    // A file that cannot be read counts as zero tracks; it is not reported as -1, the value a
    // failed save returns.
    EXPECT_EQ(lib.load(tmp.file("missing.m3u8")), 0);
    EXPECT_EQ(lib.load(tmp.path()), 0);  // a folder is not a file
    // Nothing opens the other end of this FIFO, so an ordinary blocking open for reading would
    // wait forever.
    mkfifo(tmp.file("fifo.m3u8").c_str(), 0600);
    EXPECT_EQ(lib.load(tmp.file("fifo.m3u8")), 0);  // and a FIFO does not hang the reader
}

TEST_F(M3uTest, SaveReplacesTheOldFileOnlyWhenComplete) {
    std::string path = tmp.file("qrbplaylist.m3u8");
    writeFile(path, "old library");
    // A mode that a newly created file would not normally have, so the check after the save shows
    // that the replacement took over the old file's permissions.
    chmod(path.c_str(), 0600);
    {
        Library lib;
        lib.track(lib.root, "/m/a.mp3", "A", nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(librarySave(lib.manager, lib.store, path.c_str()), 1);
    }
    EXPECT_EQ(folderNames(tmp.path()),
              (std::vector<std::string>{"qrbplaylist.m3u8"}));  // no temporary left
    struct stat st;
    stat(path.c_str(), &st);
    // The mask strips the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string saved = readFile(path);

    // A save that fails part way (the disk fills: a file size limit here)
    // must leave the previous file whole.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error, which the save has to notice and report.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        Library lib;
        // An entry takes at least 32 bytes: 22 for "#EXTINF:0,Some title" with its line end and 10
        // for the shortest path line. 2000 of them come to 64,000 bytes or more, far above the
        // limit of 4096.
        for (int i = 0; i < 2000; ++i)
            lib.track(lib.root, ("/m/" + std::to_string(i) + ".mp3").c_str(), "Some title", nullptr,
                      nullptr, nullptr, nullptr);
        // _exit leaves at once, without destructors or exit handlers; returning would let the
        // child carry on as a second test runner. Status 0 means that the save reported -1 as
        // expected.
        _exit(librarySave(lib.manager, lib.store, path.c_str()) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first. A child
    // killed by a signal fails the test as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(path), saved);
    // The failed save must also remove whatever it had written under another name.
    EXPECT_EQ(folderNames(tmp.path()), (std::vector<std::string>{"qrbplaylist.m3u8"}));

    Library lib;
    lib.track(lib.root, "/m/a.mp3", nullptr, nullptr, nullptr, nullptr, nullptr);
    // The parent folder does not exist, so there is nowhere to create the file.
    EXPECT_EQ(m3uSave(lib.store, lib.root, tmp.file("no/such/folder.m3u8").c_str()), -1);
}

// Status callback for the save functions: user must point to a vector of strings. The text is
// copied, so it need not outlive the call, and messages keep the order they came in.
void collectStatus(void* user, const char* text) {
    static_cast<std::vector<std::string>*>(user)->push_back(text);
}

// A split save writes one file for each playlist that has tracks and a root list that names them.
// The extension given is replaced: lib.txt becomes lib.m3u8.
TEST_F(M3uTest, SplitSaveLoadsBackByName) {
    Library lib;
    lib.track(lib.root, "/m/a.mp3", "A", nullptr, nullptr, nullptr, nullptr);
    lib.track(lib.root, "/m/b.mp3", "B", nullptr, nullptr, nullptr, nullptr);
    playlistManagerCreate(lib.manager, "Empty");
    lib.track(playlistManagerCreate(lib.manager, "Rock"), "/m/r.mp3", "R", nullptr, nullptr,
              nullptr, nullptr);
    std::vector<std::string> messages;
    EXPECT_EQ(
        m3uSaveSplit(lib.manager, lib.store, tmp.file("lib.txt").c_str(), collectStatus, &messages),
        0);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "creating root playlist '" + tmp.file("lib.m3u8") + "'",
                            "adding playlist 'qrbplaylist'", "adding playlist 'Rock'"}));
    // File numbers follow the slots, counted from one: qrbplaylist in slot 0 is lib-1 and Rock in
    // slot 2 is lib-3. "Empty" in slot 1 is not written, and its number stays unused. The #EXTALB
    // line carries the name the playlist gets when loaded back.
    EXPECT_EQ(readFile(tmp.file("lib.m3u8")),
              "\xEF\xBB\xBF#EXTM3U\r\n#EXTALB:qrbplaylist\r\nlib-1.m3u8\r\n#EXTALB:Rock\r\nlib-3."
              "m3u8\r\n");

    TrackTagStore* store = tagStoreNew();
    PlaylistManager* m = playlistManagerNew();
    EXPECT_EQ(m3uLoad(m, nullptr, store, tmp.file("lib.m3u8").c_str()), 3);
    EXPECT_EQ(playlistGetCount(playlistManagerFind(m, "qrbplaylist")), 2);
    EXPECT_EQ(playlistGetCount(playlistManagerFind(m, "Rock")), 1);
    playlistManagerFree(m);
    tagStoreFree(store);
}

TEST_F(M3uTest, TimestampedSave) {
    Library lib;
    lib.track(lib.root, "/m/a.mp3", "A", nullptr, nullptr, nullptr, nullptr);
    std::vector<std::string> messages;
    EXPECT_EQ(
        m3uSaveTimestamped(lib.manager, lib.store, tmp.path().c_str(), collectStatus, &messages),
        1);
    std::vector<std::string> files = folderNames(tmp.path());
    ASSERT_EQ(files.size(), 1u);
    // The name depends on the clock, so only its length and its prefix can be compared.
    EXPECT_EQ(files[0].size(), std::string("qrb-ddmmyy-HHMMSS.m3u8").size());
    EXPECT_EQ(files[0].compare(0, 4, "qrb-"), 0);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"1 track written to '" + tmp.file(files[0]) + "'"}));

    PlaylistManager* none = playlistManagerNew();
    messages.clear();
    // With no playlists there is nothing to save: the count is 0 and the message carries an empty
    // file name.
    EXPECT_EQ(m3uSaveTimestamped(none, lib.store, tmp.path().c_str(), collectStatus, &messages), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"0 tracks written to ''"}));
    playlistManagerFree(none);
}

}  // namespace

// Lines end at CR, LF or any run of them, whatever their length and
// wherever the end falls in the reader's 16-byte steps.
TEST(M3uLines, EveryLineEndAtEveryLength) {
    // The last two ends are runs of several characters and must still count as a single end,
    // without blank lines in between.
    for (const char* end : {"\n", "\r", "\r\n", "\n\r\n"}) {
        std::string text;
        std::vector<std::string> expected;
        // Lengths 1 to 40 run past two 16-byte steps, and the lines follow one another, so their
        // ends fall at changing offsets. Zero is left out because an empty line would merge into
        // the run of line ends around it.
        for (int n = 1; n <= 40; ++n) {
            expected.push_back(
                std::string(static_cast<size_t>(n), static_cast<char>('a' + n % 26)));
            text += expected.back() + end;
        }
        text += "last without an end";
        expected.push_back("last without an end");
        PlaylistFile* f = playlistFileNew();
        ASSERT_TRUE(m3uSetText(f, text.data(), text.size()));
        // An assertion, because the loop below indexes expected by the reader's own line count.
        ASSERT_EQ(f->lineCount, static_cast<int>(expected.size()));
        for (int i = 0; i < f->lineCount; ++i) EXPECT_EQ(f->lines[i], expected[size_t(i)]) << i;
        playlistFileFree(f);
    }
}

// Every track of a file read in several batches gets the key its own path
// gives: paths that share their start with the one before, the first path
// of a batch, a relative line, and a later path whose hash an earlier one
// has (which gets a key of its own).
TEST_F(M3uTest, EveryTrackOfABigFileGetsItsOwnPathsKey) {
    const char* a = "/music/n032789.mp3";
    const char* b = "/music/n629192.mp3";
    // The test rests on this pair of paths sharing a hash. If pathHash changes, another colliding
    // pair has to be found, or the case of a second key is no longer tested.
    ASSERT_EQ(pathHash(a), pathHash(b));
    std::vector<std::string> lines;
    for (int i = 0; i < 30000; ++i) {
        if (i == 5) lines.push_back(a);
        if (i == 25000) lines.push_back(b);
        if (i == 12345) lines.push_back("relative/x.mp3");
        // Ten tracks share an album and forty an artist, so neighbouring paths have a long common
        // start and differ near the end.
        lines.push_back("/music/Artist " + std::to_string(i / 40) + "/Album " +
                        std::to_string(i / 10) + "/" + std::string(40, 't') + std::to_string(i) +
                        ".mp3");
    }
    std::string text = "#EXTM3U\n";
    for (const std::string& line : lines) text += "#EXTINF:61,Artist - Title\n" + line + "\n";
    const std::string file = tmp.file("big.m3u8");
    writeFile(file, text);
    ASSERT_GT(text.size(), 2u << 20) << "several batches";

    Library lib;
    // Entry hashes are compared with the store's keys below, so the manager is given the store
    // before the load.
    playlistManagerSetTagStore(lib.manager, lib.store);
    ASSERT_EQ(lib.load(file), static_cast<int>(lines.size()));
    std::set<uint32_t> taken;  // the path hashes of the paths before
    for (size_t i = 0; i < lines.size(); ++i) {
        const TrackEntry* e = playlistGetTrack(lib.root, static_cast<int>(i));
        ASSERT_EQ(e->hash, tagKeyOf(lib.store, e->path)) << e->path;
        // insert reports true only for the first path with a given hash. That path must use its
        // plain hash as key, and a later one with the same hash must not: b, which comes after a,
        // needs a different key.
        const bool first = taken.insert(pathHash(e->path)).second;
        ASSERT_EQ(e->hash == pathHash(e->path), first) << e->path;
    }
    // One record for each line, the colliding pair included; a shared key would leave one too few.
    EXPECT_EQ(tagRecordCount(lib.store), lines.size());
    // The relative line was added at i = 12345, after one extra line at i = 5, which puts it at
    // index 12346.
    EXPECT_EQ(playlistGetTrack(lib.root, 12346)->path, tmp.file("relative/x.mp3"));
}

// A file read in batches gives the lines the whole file gives: lines and
// line ends across the batches' borders, a line longer than a batch, a byte
// order mark, a NUL inside a line and a last line without an end.
TEST(M3uLines, BatchesSplitAsTheWholeFile) {
    TempDir tmp;
    struct Case {
        const char* name;
        size_t lineLength;  // of the ordinary lines; 0: a mix of lengths
        const char* end;
        bool longLine;  // one line of 3 MB in the middle
    };
    const Case cases[] = {
        {"short CRLF", 100, "\r\n", false},
        {"mixed LF", 0, "\n", false},
        {"mixed CR LF runs", 0, "\r\n\n", true},
        {"odd lengths CR", 77, "\r", true},
    };
    for (const Case& c : cases) {
        std::string text = "\xEF\xBB\xBF#EXTM3U\r\n";
        // Seeded anew for each case with a fixed number, so the mixed lengths are the same on each
        // run.
        std::mt19937 random(7);
        for (int i = 0; text.size() < (5u << 20); ++i) {
            size_t n = c.lineLength ? c.lineLength : 1 + random() % 600;
            if (c.longLine && i == 20000) n = 3u << 20;
            std::string line(n, static_cast<char>('a' + i % 26));
            if (i % 1000 == 5) line[n / 2] = '\0';
            text += line + c.end;
        }
        text += "last line without an end";
        const std::string path = tmp.file(std::string(c.name) + ".m3u8");
        writeFile(path, text);

        // The whole text split in one go is the reference that the batches are compared with.
        PlaylistFile* whole = playlistFileNew();
        ASSERT_TRUE(m3uSetText(whole, text.data(), text.size())) << c.name;
        PlaylistFile* batches = playlistFileNew();
        ASSERT_TRUE(m3uOpenBatches(batches, path.c_str())) << c.name;
        int at = 0, read = 0;
        bool same = true;
        // lines and lineCount describe the current batch only, so at carries the position in the
        // whole file from one batch to the next.
        while (m3uReadBatch(batches)) {
            ++read;
            // The comparison stops at the first difference. at has then moved one past the
            // differing index, so the message below gives its line number counted from one.
            for (int i = 0; i < batches->lineCount && same; ++i, ++at)
                same =
                    at < whole->lineCount && std::strcmp(batches->lines[i], whole->lines[at]) == 0;
        }
        EXPECT_TRUE(same) << c.name << ": line " << at;
        EXPECT_EQ(at, whole->lineCount) << c.name;
        // Guards the test itself: if the file came in one or two batches, few lines would cross a
        // border.
        EXPECT_GT(read, 3) << c.name;
        playlistFileFree(batches);
        playlistFileFree(whole);
    }
}

// What a reader refuses in a batch as in a whole read.
TEST(M3uLines, BatchesRefuseWhatIsNoFile) {
    TempDir tmp;
    // One object serves all the attempts, so a refused open must leave it fit for the next one.
    PlaylistFile* f = playlistFileNew();
    EXPECT_FALSE(m3uOpenBatches(f, tmp.path().c_str()));
    EXPECT_FALSE(m3uOpenBatches(f, tmp.file("missing.m3u8").c_str()));
    const std::string fifo = tmp.file("fifo.m3u8");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(m3uOpenBatches(f, fifo.c_str()));
    const std::string empty = tmp.file("empty.m3u8");
    writeFile(empty, "");
    // An empty file is still a file: it opens, and the first read then finds no batch.
    EXPECT_TRUE(m3uOpenBatches(f, empty.c_str()));
    EXPECT_FALSE(m3uReadBatch(f));
    playlistFileFree(f);
}
