// Console requests that name what is not there, or cannot be done: a number
// past the tracks or playlists does nothing (however many digits it has), a
// range is cut to what exists, a failure says so, a quoted path is the path
// inside the quotes, and the volume is told even while nothing plays.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "support/temp_dir.h"

namespace {

class RequestChecks : public ConsoleFixture {
protected:
    // Four playlists: media (three tracks), b (one), c and d (empty); media
    // is displayed.
    void makeLibrary() {
        run("#plm del *");
        Playlist* media = playlistManagerCreate(state->library.playlists, "media");
        Playlist* b = playlistManagerCreate(state->library.playlists, "b");
        playlistManagerCreate(state->library.playlists, "c");
        playlistManagerCreate(state->library.playlists, "d");
        for (const char* name : {"t1", "t2", "t3"}) addTrack(media, name);
        addTrack(b, "x");
        state->library.displayedPlaylist = playlistManagerIndexOf(state->library.playlists, media);
    }
    // "name:count" of every playlist in slot order.
    std::string library() {
        std::string out;
        char name[kTextMax];
        PlaylistManager* manager = state->library.playlists;
        for (int slot = playlistManagerFirst(manager); slot >= 0;
             slot = playlistManagerNext(manager, slot)) {
            Playlist* p = playlistAt(slot);
            out += std::string(out.empty() ? "" : " ") + playlistGetName(p, name, sizeof name) +
                   ":" + std::to_string(playlistGetCount(p));
        }
        return out;
    }
    std::string lastPath(const char* playlist) {
        Playlist* p = named(playlist);
        char path[kTextMax] = "";
        if (p != nullptr && playlistGetCount(p) > 0)
            playlistGetPath(p, playlistGetCount(p) - 1, path, sizeof path);
        return path;
    }
    static std::string entries(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
        return out;
    }
    static std::string filled(std::string text, const std::string& dir) {
        for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
        return text;
    }
};

TEST_F(RequestChecks, OutOfRangeNumbersFailuresQuotesAndVolume) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::ofstream(dir.file("two.m3u8")) << "#EXTM3U\n/nowhere/p.mp3\n/nowhere/q.mp3\n";
    ASSERT_EQ(mkdir(dir.file("x y").c_str(), 0755), 0);
    std::ofstream(dir.file("x y/a.mp3")) << "";
    std::ofstream(dir.file("x y/b.ogg")) << "";
    const std::string kFour = "media:3 b:1 c:0 d:0";
    const std::string kFiles = "two.m3u8,x y";

    struct Case {
        const char* line;
        std::string library;    // afterwards, "name:count" in slot order
        const char* status;     // the new status line, null for none
        const char* mediaLast;  // the path of media's last track
        std::string files;      // what the temporary folder holds
    } cases[] = {
        // A number past the tracks or playlists is out of range.
        {"#pl mv #4294967297 #2", kFour, "Move 4294967297 to 2 failed", "/nowhere/t3.mp3", kFiles},
        {"#pl mv #1 #4294967299", kFour, "Move 1 to 4294967299 failed", "/nowhere/t3.mp3", kFiles},
        {"#pl cp #1 #4294967298", kFour, nullptr, "/nowhere/t3.mp3", kFiles},
        {"#pl save #4294967297 {dir}/f.m3u8", kFour, nullptr, "/nowhere/t3.mp3", kFiles},
        {"#pl load #4294967298 {dir}/two.m3u8", kFour, nullptr, "/nowhere/t3.mp3", kFiles},
        // A file that cannot be written is reported as not saved.
        {"#pl wr #1 /nonexistent/dir/f.m3u8", kFour,
         "could not save '/nonexistent/dir/f.m3u8': No such file or directory", "/nowhere/t3.mp3",
         kFiles},
        {"#pl wr #1 {dir}/f.m3u8", kFour, "3 tracks saved to '{dir}/f.m3u8'", "/nowhere/t3.mp3",
         "f.m3u8,two.m3u8,x y"},
        {"#plm save /nonexistent/dir/lib.m3u8", kFour,
         "could not save '/nonexistent/dir/lib.m3u8': No such file or directory", "/nowhere/t3.mp3",
         kFiles},
        // One pair of quotes around a path is taken off.
        {"#load \"{dir}/x y\"", "media:5 b:1 c:0 d:0", nullptr, "{dir}/x y/b.ogg", kFiles},
        {"#pl add '{dir}/x y/a.mp3'", "media:4 b:1 c:0 d:0", nullptr, "{dir}/x y/a.mp3", kFiles},
        {"#pl wr #1 \"{dir}/x y.m3u8\"", kFour, "3 tracks saved to '{dir}/x y.m3u8'",
         "/nowhere/t3.mp3", "two.m3u8,x y,x y.m3u8"},
        {"#pl ld #2 '{dir}/two.m3u8'", "media:3 b:3 c:0 d:0",
         " 2 tracks loaded from '{dir}/two.m3u8'", "/nowhere/t3.mp3", "two.m3u8,x y"},
        // Nothing loaded: the volume kept is told, and nothing is set.
        {"#vol", kFour, "volume 50", "/nowhere/t3.mp3", kFiles},
        {"#vol 40", kFour, "nothing is playing: the volume stays at 50", "/nowhere/t3.mp3", kFiles},
        {"#vol 99999999999999999999", kFour, "nothing is playing: the volume stays at 50",
         "/nowhere/t3.mp3", kFiles},
        {"#vol loud", kFour, nullptr, "/nowhere/t3.mp3", kFiles},
        // Each number is taken whole, never cut to 32 bits, and a range is
        // cut to what exists before anything goes.
        {"#plm del #3-4294967297", "media:3 b:1", nullptr, "/nowhere/t3.mp3", kFiles},
        {"#plm del #4-9", "media:3 b:1 c:0", nullptr, "/nowhere/t3.mp3", kFiles},
        {"#plm del #9-100000000", kFour, nullptr, "/nowhere/t3.mp3", kFiles},
        {"#plm del #99999999999999999999", kFour, nullptr, "/nowhere/t3.mp3", kFiles},
        {"#pl del #2-9", "media:1 b:1 c:0 d:0", nullptr, "/nowhere/t1.mp3", kFiles},
        {"#pl del #3-4294967297", "media:2 b:1 c:0 d:0", nullptr, "/nowhere/t2.mp3", kFiles},
        {"#pl del #4-100000000", kFour, nullptr, "/nowhere/t3.mp3", kFiles},
        {"#pl del #99999999999999999999", kFour, nullptr, "/nowhere/t3.mp3", kFiles},
    };
    for (const Case& c : cases) {
        makeLibrary();
        std::remove(dir.file("f.m3u8").c_str());
        std::remove(dir.file("x y.m3u8").c_str());
        const size_t before = status().size();
        const std::string line = filled(c.line, dir.path());
        run(line);
        EXPECT_EQ(library(), c.library) << line;
        if (c.status != nullptr)
            EXPECT_EQ(lastStatus(), filled(c.status, dir.path())) << line;
        else
            EXPECT_EQ(status().size(), before) << line << ": " << lastStatus();
        EXPECT_EQ(lastPath("media"), filled(c.mediaLast, dir.path())) << line;
        EXPECT_EQ(entries(dir.path()), c.files) << line;
        EXPECT_EQ(state->player->volume.load(), 50) << line;
    }
}

}  // namespace
