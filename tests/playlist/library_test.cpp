// Restoring the library at start-up and saving it at exit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "playlist/library.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Library, RestoreChoosesTheDisplayedPlaylist) {
    // The root is displayed and kept if it has tracks or is the sole playlist. Otherwise it is
    // removed and another one shown, even an empty one. For "#EXTPYL:Rock" with one path below it,
    // the track goes to Rock, so the root disappears and Rock is displayed.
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
        // With null text no file is written, so the restore meets a missing file.
        if (c.text) std::ofstream(path) << c.text;
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* m = playlistManagerNew();
        int root = libraryCreateRoot(m);
        EXPECT_EQ(root, 0);
        LibraryRestore r = libraryRestore(m, store, root, path.c_str());
        EXPECT_EQ(r.tracks, c.tracks) << c.name;
        // The result names a slot, which is looked up after the restore because the root's slot
        // may be gone by then.
        Playlist* shown = playlistManagerGet(m, r.displayed);
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_STREQ(shown->name, c.displayed) << c.name;
        EXPECT_EQ(playlistManagerFind(m, kRootPlaylistName) != nullptr, c.rootKept) << c.name;
        playlistManagerFree(m);
        tagStoreFree(store);
    }
}

TEST(Library, SavedOnlyWhenTheFirstPlaylistHasTracks) {
    TempDir tmp;
    std::string path = tmp.file(kLibraryFileName);
    std::ofstream(path) << "previous";
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* m = playlistManagerNew();
    Playlist* root = playlistManagerGet(m, libraryCreateRoot(m));
    playlistAdd(playlistManagerCreate(m, "Later"), "/later.mp3");
    // "Later" has a track, but the first playlist is empty, so nothing is written and the old file
    // stays as it was.
    EXPECT_EQ(librarySave(m, store, path.c_str()), 0);
    EXPECT_EQ(readFile(path), "previous");

    playlistAdd(root, "/first.mp3");
    // The count covers both playlists. The old text is replaced, not added to, and a track without
    // a length or title is written with 0 and nothing after the comma.
    EXPECT_EQ(librarySave(m, store, path.c_str()), 2);
    EXPECT_EQ(readFile(path),
              "\xEF\xBB\xBF#EXTM3U\r\n#EXTPYL:qrbplaylist\r\n#EXTINF:0,\r\n/first.mp3\r\n"
              "#EXTPYL:Later\r\n#EXTINF:0,\r\n/later.mp3\r\n");
    playlistManagerFree(m);
    tagStoreFree(store);
}

}  // namespace
