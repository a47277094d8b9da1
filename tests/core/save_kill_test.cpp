// A save killed at any moment: the library and the settings on disk are the
// old or the new file, whole; what the killed save left is removed at the
// next start, and nothing else is.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "playlist/library.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The folder's entries, hidden ones too, in name order.
std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> out;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return out;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(name);
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

uint64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

struct Library {
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* manager = playlistManagerNew();
    Library(int tracks, const std::string& word) {
        Playlist* root = playlistManagerGet(manager, libraryCreateRoot(manager));
        for (int i = 0; i < tracks; ++i) {
            const std::string path = "/music/" + word + "/" + std::to_string(i) + ".mp3";
            const int at = playlistAdd(root, path.c_str());
            playlistSetTitle(root, at, (word + " title " + std::to_string(i)).c_str(), true);
            tagAdd(store, path.c_str(), kTagArtist, word.c_str(), true);
        }
    }
    ~Library() {
        playlistManagerFree(manager);
        tagStoreFree(store);
    }
};

SettingsFile* settings(const std::string& path, const std::string& text) {
    writeAll(path, text);
    return settingsLoad(path.c_str());
}

TEST(SaveKill, AKilledSaveLeavesTheOldOrTheNewFileAndItsLeftoversGoAtTheNextStart) {
    constexpr int kTracks = 100000;
    TempDir dir;
    const std::string library = dir.file(kLibraryFileName), config = dir.file("config.cfg");
    const std::string backup = dir.file("qrbplaylist.m3u8.backup");
    Library before(kTracks, "old"), after(kTracks, "new");
    // The two versions of each file, as complete saves write them.
    ASSERT_EQ(librarySave(after.manager, after.store, library.c_str()), kTracks);
    const std::string newLibrary = readAll(library);
    ASSERT_EQ(librarySave(before.manager, before.store, library.c_str()), kTracks);
    const std::string oldLibrary = readAll(library);
    const std::string oldConfig = "; mine\n[general]\nfps = 30\n";
    SettingsFile* changed = settings(config, oldConfig);
    ASSERT_TRUE(settingsSetInt(changed, "general:fps", 25, "GUI update rate"));
    const std::string newConfig = settingsDump(changed);
    writeAll(backup, "the user's own copy");

    // How long a whole save takes, to spread the kills over it.
    const uint64_t start = nowNs();
    ASSERT_EQ(librarySave(after.manager, after.store, dir.file("timing.m3u8").c_str()), kTracks);
    const uint64_t saveNs = nowNs() - start;
    unlink(dir.file("timing.m3u8").c_str());

    constexpr int kKills = 16;
    for (int k = 0; k <= kKills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        writeAll(library, oldLibrary);
        writeAll(config, oldConfig);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            librarySave(after.manager, after.store, library.c_str());
            settingsWrite(changed, config.c_str());
            _exit(0);
        }
        // The child starts slower than the save ran here: the kills spread
        // over three times the save, from before it begins to after it ends.
        const uint64_t delay = 3 * saveNs * static_cast<uint64_t>(k) / kKills;
        timespec pause{static_cast<time_t>(delay / 1000000000u),
                       static_cast<long>(delay % 1000000000u)};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        const std::string lib = readAll(library), cfg = readAll(config);
        EXPECT_TRUE(lib == oldLibrary || lib == newLibrary) << lib.size() << " bytes";
        EXPECT_TRUE(cfg == oldConfig || cfg == newConfig) << cfg;
        // The next start removes what the killed save left, and only that.
        m3uRemoveStaleTemporaries(library.c_str());
        settingsRemoveStaleTemporaries(config.c_str());
        EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"config.cfg", "qrbplaylist.m3u8",
                                                               "qrbplaylist.m3u8.backup"}));
    }
    EXPECT_EQ(readAll(backup), "the user's own copy");
    settingsFree(changed);
}

}  // namespace
