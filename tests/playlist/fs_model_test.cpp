// The browser's file system model on a temporary tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "playlist/fs_model.h"
#include "playlist/playlist.h"
#include "support/temp_dir.h"

namespace {

// Global because the model's sources are plain functions without a context argument. SetUp points
// it at the new tree before each test.
std::string gDrive;  // the temporary tree stands in for a mounted drive

std::vector<FsMount> testDrives() {
    return {{gDrive, "", "", ""}};
}
// The documents folder is given with a trailing slash and the other special folders as an empty
// string, which leaves them out of the root.
std::string testFolder(FsSpecialFolder which) {
    return which == kFsDocuments ? gDrive + "/docs/" : "";
}
std::string noName() {
    return "";
}

// truncate extends the empty file without writing data, so a size of several GiB takes next to no
// space where sparse files are supported.
void makeFile(const std::string& path, long long size = 0) {
    std::ofstream(path) << "";
    if (size) truncate(path.c_str(), size);
}

// Sets access and modification time alike. Call it once the contents are final, because a later
// write, or a new entry in a folder, moves the modification time again.
void setTimes(const std::string& path, long long modifiedSec) {
    struct timespec t[2] = {{modifiedSec, 0}, {modifiedSec, 0}};
    utimensat(AT_FDCWD, path.c_str(), t, 0);
}

std::vector<std::string> fileNames(const FsNode* n) {
    std::vector<std::string> out;
    for (const FsEntry* e : n->files) out.push_back(e->name);
    return out;
}

// Gives the name a user would see: the display name where there is one, such as "Papers" for a
// shortcut, otherwise the node's own name.
std::vector<std::string> dirNames(const FsNode* n) {
    std::vector<std::string> out;
    for (const FsNode* d : n->dirs)
        out.push_back(d->displayName.empty() ? d->name : d->displayName);
    return out;
}

std::vector<std::string> trackPaths(Playlist* p) {
    std::vector<std::string> out;
    for (const TrackEntry* e : p->tracks) out.push_back(e->path);
    return out;
}

struct FsModelTest : ::testing::Test {
    TempDir tmp;
    BrowserModel model;
    std::string root;

    void SetUp() override {
        root = tmp.path();
        gDrive = root;
        browserModelInit(&model);
        // Replaces the sources of drives, special folders and names before the first listing, so
        // the results depend on the temporary tree and not on the machine.
        model.sources = {testDrives, testFolder, noName};
    }
    void TearDown() override { browserModelFree(&model); }
};

TEST_F(FsModelTest, RootHoldsDrivesPseudoEntriesFoldersAndShortcuts) {
    mkdir((root + "/docs").c_str(), 0755);
    addShortcut(&model, (root + "/docs/").c_str(), "Papers");
    // Five entries: three folders (the drive, the documents folder and the shortcut) and the two
    // pseudo files.
    EXPECT_EQ(buildRoot(&model, &model.root), 5);
    EXPECT_EQ(model.root.name, "My Computer");
    EXPECT_EQ(dirNames(&model.root), (std::vector<std::string>{root, "My Documents", "Papers"}));
    EXPECT_EQ(fileNames(&model.root), (std::vector<std::string>{"dshow://", "screen://"}));
    for (const FsNode* d : model.root.dirs) {
        // Nothing below the root has been read yet. Names carry no trailing slash, although the
        // documents folder and the shortcut were given with one, and the drive flag belongs to the
        // drive alone.
        EXPECT_EQ(d->kind, kFsKindOnDemand);
        EXPECT_EQ(d->name.back() == '/', false);
        EXPECT_EQ((d->flags & kFsNodeDrive) != 0, d->name == root);
    }
    std::string path;
    // The root stands above the drives and has no path of its own, hence -1. A pseudo entry's path
    // is simply its name.
    EXPECT_EQ(nodePath(&model.root, &path), -1);
    EXPECT_EQ(entryPath(model.root.files[1]), "screen://");
}

TEST_F(FsModelTest, FiltersDecideWhichFilesAreListed) {
    // The mixed case of b.MKV and d.JPG shows that extensions match without regard to case. The
    // ogg file belongs to both the audio and the video filter.
    for (const char* f : {"a.mp3", "b.MKV", "c.m3u8", "d.JPG", "e.txt", "noext", "f.ogg"})
        makeFile(root + "/" + f);
    // Its name would pass the audio filter, so the file type is what has to keep it out.
    mkfifo((root + "/pipe.mp3").c_str(), 0600);  // system entries never come from a scan
    struct Case {
        int filter;
        std::vector<std::string> files;
    } cases[] = {
        {kFilterAudio, {"a.mp3", "f.ogg"}},
        {kFilterVideo, {"b.MKV", "f.ogg"}},
        {kFilterPlaylists, {"c.m3u8"}},
        {kFilterImage, {"d.JPG"}},
        {kFilterMedia, {"a.mp3", "b.MKV", "d.JPG", "f.ogg"}},
        {kFilterAll, {"a.mp3", "b.MKV", "c.m3u8", "d.JPG", "e.txt", "f.ogg", "noext"}},
    };
    for (const Case& c : cases) {
        setFilter(&model, c.filter);
        // Navigating to the same folder again has to list it anew, or the files of the previous
        // filter would still be there.
        EXPECT_EQ(navigateTo(&model, root.c_str()), 1);
        EXPECT_EQ(fileNames(model.current), c.files) << kFsFilterWords[c.filter];
    }
    EXPECT_EQ(setFilter(&model, 9), kFilterAll);  // unknown: kept
    EXPECT_EQ(model.filterId, kFilterAll);
}

TEST_F(FsModelTest, ElevenSortOrders) {
    // name, size, modified (seconds); created follows the creation order.
    struct File {
        // Both large sizes exceed a signed 32-bit number. Cut to 32 bits, 5 GiB would become 1 GiB
        // and sort before 3 GiB.
        const char* name;
        long long size;
        long long modified;
    } files[] = {
        {"b.MP3", 3ll << 30, 300}, {"a.wav", 5ll << 30, 100}, {"C.flac", 10, 200}, {"d", 1, 50}};
    for (const File& f : files) {
        makeFile(root + "/" + f.name, f.size);
        // Birth times cannot be set this way, so the order of creation and the pause after each
        // file provide them.
        setTimes(root + "/" + f.name, f.modified);
        usleep(20000);  // distinct birth times
    }
    struct Dir {
        const char* name;
        long long modified;
    } dirs[] = {{"y", 20}, {"X", 10}};
    for (const Dir& d : dirs) {
        mkdir((root + "/" + d.name).c_str(), 0755);
        setTimes(root + "/" + d.name, d.modified);
        usleep(20000);
    }
    using V = std::vector<std::string>;
    // Names compare without case; by byte values C.flac would come before a.wav. Under the size
    // and type orders, folders stay in ascending name order, even when the files are descending.
    // Modification times trace as 50, 100, 200, 300, which is d, a.wav, C.flac, b.MP3.
    struct Case {
        int sort;
        V files, dirs;
    } cases[] = {
        {kSortNone, {"a.wav", "b.MP3", "C.flac", "d"}, {"X", "y"}},  // listing order
        {kSortNameA, {"a.wav", "b.MP3", "C.flac", "d"}, {"X", "y"}},
        {kSortNameD, {"d", "C.flac", "b.MP3", "a.wav"}, {"y", "X"}},
        {kSortModifiedA, {"d", "a.wav", "C.flac", "b.MP3"}, {"X", "y"}},
        {kSortModifiedD, {"b.MP3", "C.flac", "a.wav", "d"}, {"y", "X"}},
        {kSortCreatedA, {"b.MP3", "a.wav", "C.flac", "d"}, {"y", "X"}},
        {kSortCreatedD, {"d", "C.flac", "a.wav", "b.MP3"}, {"X", "y"}},
        {kSortSizeA, {"d", "C.flac", "b.MP3", "a.wav"}, {"X", "y"}},  // 3 GiB before 5 GiB
        {kSortSizeD, {"a.wav", "b.MP3", "C.flac", "d"}, {"X", "y"}},
        {kSortTypeA, {"d", "C.flac", "b.MP3", "a.wav"}, {"X", "y"}},  // no extension first
        {kSortTypeD, {"a.wav", "b.MP3", "C.flac", "d"}, {"X", "y"}},
    };
    setFilter(&model, kFilterAll);
    for (const Case& c : cases) {
        setSort(&model, c.sort);
        ASSERT_EQ(navigateTo(&model, root.c_str()), 1);
        EXPECT_EQ(fileNames(model.current), c.files) << kFsSortWords[c.sort];
        EXPECT_EQ(dirNames(model.current), c.dirs) << kFsSortWords[c.sort];
    }
    // An unknown sort falls back to kSortNone, although the loop left kSortTypeD set. An unknown
    // filter, in contrast, keeps the current one.
    setSort(&model, 11);
    EXPECT_EQ(model.sortId, kSortNone);
}

TEST_F(FsModelTest, DvdFolderNeedsItsIfoFile) {
    mkdir((root + "/VIDEO_TS").c_str(), 0755);
    makeFile(root + "/VIDEO_TS/VIDEO_TS.IFO");
    makeFile(root + "/VIDEO_TS/VTS_01_1.VOB");
    // The name resembles a DVD folder and it holds a VOB file, but without VIDEO_TS.IFO it must
    // open as an ordinary directory.
    mkdir((root + "/my video ts").c_str(), 0755);
    makeFile(root + "/my video ts/VTS_01_1.VOB");
    navigateTo(&model, root.c_str());
    ASSERT_EQ(model.current->dirs.size(), 2u);
    // Sorting ignores case, so "my video ts" comes before "VIDEO_TS".
    FsNode* plain = model.current->dirs[0];
    FsNode* dvd = model.current->dirs[1];
    ASSERT_EQ(dvd->name, "VIDEO_TS");
    EXPECT_EQ(openEntry(&model, dvd), kFsOpenDvd);
    EXPECT_EQ(model.dvd, dvd);
    EXPECT_EQ(model.filterId, kFilterAudio);  // restored after the look
    EXPECT_EQ(openEntry(&model, plain), kFsOpenDirectory);
}

TEST_F(FsModelTest, SelectingAFileTwiceClearsIt) {
    makeFile(root + "/song.mp3");
    // The lookup ignores case, while selectedName takes the spelling found on disk.
    EXPECT_EQ(navigateAndSelect(&model, root.c_str(), "SONG.mp3"), 1);
    ASSERT_NE(model.selected, nullptr);
    EXPECT_EQ(model.selectedName, "song.mp3");
    EXPECT_EQ(entryPath(model.selected), root + "/song.mp3");
    // Opening the file that is already selected takes the selection back.
    EXPECT_EQ(openEntry(&model, model.selected), kFsOpenUnselected);
    EXPECT_EQ(model.selected, nullptr);
    // A name that is not there gives 0, whereas an empty name asks for no file and counts as
    // success.
    EXPECT_EQ(navigateAndSelect(&model, root.c_str(), "other.mp3"), 0);
    EXPECT_EQ(navigateAndSelect(&model, root.c_str(), ""), 1);
}

TEST_F(FsModelTest, NavigateStopsAtTheFirstMissingComponent) {
    mkdir((root + "/Music").c_str(), 0755);
    mkdir((root + "/Music/Album").c_str(), 0755);
    // The result counts the levels reached, the drive being the first: a missing folder right
    // below it gives 1, and Music/Album gives 3. The current node is the last level that was
    // found.
    EXPECT_EQ(navigateTo(&model, (root + "/missing/Album").c_str()), 1);
    EXPECT_EQ(model.current->name, root);
    EXPECT_EQ(navigateTo(&model, (root + "//music/Album/").c_str()),
              3);  // case and doubled "/" forgiven
    std::string path;
    EXPECT_EQ(nodePath(model.current, &path), 1);
    EXPECT_EQ(path, root + "/Music/Album");
    EXPECT_EQ(navigateTo(&model, "/elsewhere"), 0);  // on no drive
    // When no drive matches, the current node becomes the root rather than staying where it was.
    EXPECT_EQ(model.current, &model.root);
}

TEST_F(FsModelTest, RefreshAppliesANewFilterInPlace) {
    mkdir((root + "/Music").c_str(), 0755);
    makeFile(root + "/Music/a.mp3");
    makeFile(root + "/Music/b.mkv");
    navigateTo(&model, (root + "/Music").c_str());
    EXPECT_EQ(fileNames(model.current), (std::vector<std::string>{"a.mp3"}));
    setFilter(&model, kFilterVideo);
    // Counts levels as navigateTo does: the drive, then Music. The folder stays current while its
    // files change to those of the new filter.
    EXPECT_EQ(refreshTree(&model, model.current), 2);
    EXPECT_EQ(model.current->name, "Music");
    EXPECT_EQ(fileNames(model.current), (std::vector<std::string>{"b.mkv"}));
}

TEST_F(FsModelTest, ListingIsReadOncePerNode) {
    mkdir((root + "/a").c_str(), 0755);
    navigateTo(&model, root.c_str());
    FsNode* drive = model.current;
    EXPECT_EQ(drive->dirs.size(), 1u);
    // Made after the first listing, so the later scans must leave it out: the second marks the
    // node complete and the third returns 0.
    mkdir((root + "/b").c_str(), 0755);
    scanDirectory(&model, drive);  // meets "a" again: complete
    EXPECT_TRUE(drive->flags & kFsNodeScanComplete);
    EXPECT_EQ(scanDirectory(&model, drive), 0);
    EXPECT_EQ(dirNames(drive), (std::vector<std::string>{"a"}));
}

TEST_F(FsModelTest, RecursiveAddIsDepthFirst) {
    // Parents stand before their children, as mkdir makes one level at a time.
    for (const char* d : {"/top", "/top/b", "/top/b/deep", "/top/a", "/top/empty"})
        mkdir((root + d).c_str(), 0755);
    for (const char* f : {"/top/2.mp3", "/top/1.mp3", "/top/notes.txt", "/top/b/b.mp3",
                          "/top/b/deep/d.mp3", "/top/a/a.mp3"})
        makeFile(root + f);
    // The link leads from /top/b back to /top, so following it would add the same tracks over and
    // over.
    symlink("..", (root + "/top/b/loop").c_str());  // must not loop
    Playlist* p = playlistNew("t");
    EXPECT_EQ(addDirectoryToPlaylist(&model, (root + "/top/").c_str(), p, true), 0);
    std::string t = root + "/top";
    // In each folder the files come first, by name, then the subfolders, by name. The slash at the
    // end of the given path is not doubled.
    EXPECT_EQ(trackPaths(p), (std::vector<std::string>{t + "/1.mp3", t + "/2.mp3", t + "/a/a.mp3",
                                                       t + "/b/b.mp3", t + "/b/deep/d.mp3"}));
    playlistClear(p);
    EXPECT_EQ(addDirectoryToPlaylist(&model, t.c_str(), p, false), 0);
    // Without recursion just 1.mp3 and 2.mp3 count, since notes.txt does not pass the filter.
    EXPECT_EQ(playlistGetCount(p), 2);
    // A folder that yields no track gives -1, the same as one that does not exist.
    EXPECT_EQ(addDirectoryToPlaylist(&model, (t + "/empty").c_str(), p, true), -1);
    EXPECT_EQ(addDirectoryToPlaylist(&model, (t + "/none").c_str(), p, true), -1);
    playlistFree(p);
}

TEST(FsNames, MatchesExtensions) {
    const FsExtTable* audio = fsFilterTable(kFilterAudio);
    // A trailing group in angle brackets is cut off before the last extension is compared, so
    // "<only>" leaves nothing to match. A dot is required: "mp3" fails where ".mp3" passes.
    struct Case {
        const char* name;
        int audio;
    } cases[] = {
        {"song.MP3", 1},
        {"song.MP3 <program=3>", 1},
        {"song.mp3<prog", 1},  // unclosed group up to the end
        {"song.mp3.txt", 0},
        {"mp3", 0},
        {".mp3", 1},
        {"<only>", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(matchesExtensions(c.name, audio), c.audio) << c.name;
    // Without a table there is no restriction, and any name matches.
    EXPECT_EQ(matchesExtensions("anything", nullptr), 1);
    // Pins the size of the media table, so adding or removing an extension means changing this
    // number too.
    EXPECT_EQ(fsFilterTable(kFilterMedia)->count, 84);
    EXPECT_TRUE(isPlaylistFile("x.M3U8"));
    EXPECT_FALSE(isPlaylistFile("x.m3u"));
    // Folder names in DVD style and dvd: addresses count as visual although they have no
    // extension.
    for (const char* v : {"a.mkv", "b.png", "/d/VIDEO_TS", "Video TS", "dvd:///dev/sr0"})
        EXPECT_TRUE(isVisualMedia(v)) << v;
    for (const char* a : {"a.mp3", "b.txt", ""}) EXPECT_FALSE(isVisualMedia(a)) << a;
}

}  // namespace
