// The command line: folders, files, playlist files and addresses queued into
// the root playlist and played with real media.
#include "app/command_line.h"

#include "core/actions.h"
#include "ui/notices.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/media_path.h"
#include "pages/playing_fixture.h"
#include "playlist/fs_model.h"

namespace {

// Runs the command line against real media files and looks at three results: what is queued in the
// root playlist, which index plays and what the player reports.
class CommandLine : public PlayingFixture {
protected:
    // Builds an argument list like the one main gets: program name first, null pointer last and
    // not counted. The name is inserted before the pointers are taken, because inserting moves the
    // strings. The pointers lead into args, so they hold until this call returns.
    int run(std::vector<std::string> args, const CommandLineSources* sources = nullptr) {
        args.insert(args.begin(), "quorbel");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return commandLineHandle(state, static_cast<int>(args.size()), argv.data(), sources);
    }
    // Paths of the root playlist, relative to the media folder.
    std::vector<std::string> queued() {
        std::vector<std::string> out;
        char path[kMediaPathMax];
        for (int i = 0; i < playlistGetCount(root()); ++i) {
            std::string p = playlistGetPath(root(), i, path, sizeof path);
            // rfind from position 0 is a test for the prefix. The extra 1 removes the slash, and a
            // path outside the media folder is kept whole.
            if (p.rfind(media->path() + "/", 0) == 0) p = p.substr(media->path().size() + 1);
            out.push_back(p);
        }
        return out;
    }
    std::string name(Playlist* playlist) {
        char text[kMediaPathMax];
        return playlistGetName(playlist, text, sizeof text);
    }
    // Brings a loop back to its starting point between rows. The player is stopped before its
    // tracks are cleared, and both the playing index and the playing playlist go back to -1.
    void reset() {
        if (state->player->playState.load() != kPlayStopped) playerStop(state->player);
        playlistClear(root());
        root()->view->playing = -1;
        state->library.playingPlaylist = -1;
    }
    // Writes the four album tracks with absolute paths. Each title is the relative file name,
    // which gives a choice by word something to match.
    void writeList() {
        FILE* f = std::fopen(file("list.m3u8").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("#EXTM3U\n", f);
        for (const char* t :
             {"01 first.wav", "02 second.ogg", "03 third.flac", "disc2/04 fourth.wav"})
            std::fprintf(f, "#EXTINF:3,%s\n%s\n", t, file(std::string("album/") + t).c_str());
        std::fclose(f);
    }
    bool playing() { return waitForVlc(libvlc_Playing); }
    // True when a status line holds `fragment`.
    bool posted(const char* fragment) {
        // Without a list of notices nothing counts as posted. The search stops at the first line
        // that holds the fragment.
        NoticeList* list = state->ui.statusNotices;
        bool found = false;
        for (int i = 0; list != nullptr && i < list->lineCount && !found; ++i)
            found = std::strstr(list->lines[i].text, fragment) != nullptr;
        return found;
    }
};

// The order a folder load must give: the folder's own files first, then those of its subfolder.
// The video beside them is not part of it.
const std::vector<std::string> kAlbumAudio = {"album/01 first.wav", "album/02 second.ogg",
                                              "album/03 third.flac", "album/disc2/04 fourth.wav"};

TEST_F(CommandLine, NothingGivenOrNothingThereQueuesNothing) {
    EXPECT_EQ(run({}), 0);
    // A path too long to be taken. It must be refused as a whole and not cut to something shorter.
    const std::string tooLong = file("album") + "/" + std::string(2100, 'x') + ".wav";
    // Empty text, blanks, a missing file, options without an address and the overlong path all
    // have to leave the playlist empty.
    const std::string items[] = {"", "   ", "/no/such/folder/song.mp3", "<novideo>", tooLong};
    for (const std::string& item : items) {
        EXPECT_EQ(run({item}), 0) << "'" << item.substr(0, 40) << "'";
        EXPECT_EQ(playlistGetCount(root()), 0) << "'" << item.substr(0, 40) << "'";
    }
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
}

TEST_F(CommandLine, AFolderIsQueuedWithItsSubfoldersNamedAfterAndPlaysItsFirstTrack) {
    // The second source is the folder that relative items start from. The first, a browser, is not
    // needed here.
    const CommandLineSources fromMedia{nullptr, media->path().c_str()};
    // Four spellings of one folder. "./album/disc2/../" goes down and up again, so it must give
    // the same queue and the same playlist name as the plain path.
    const struct {
        std::string item;
        const CommandLineSources* sources;
    } spellings[] = {
        {file("album"), nullptr},
        {file("album") + "/", nullptr},
        {"album", &fromMedia},
        {"./album/disc2/../", &fromMedia},
    };
    for (const auto& s : spellings) {
        reset();
        EXPECT_GT(run({s.item}, s.sources), 0) << s.item;
        EXPECT_EQ(queued(), kAlbumAudio) << s.item;
        EXPECT_EQ(name(root()), "album") << s.item;
        EXPECT_EQ(state->library.playingPlaylist, 0);
        EXPECT_EQ(mediaPlayingIndex(root()), 0) << s.item;
        EXPECT_TRUE(playing()) << s.item;
        // A folder load of audio files leaves the program in its audio mode. The file test below
        // shows the other value for a video.
        EXPECT_EQ(state->audioOnly, 1);
    }
}

TEST_F(CommandLine, AChoiceAfterAFolderPicksTheTrackAndZeroOnlyQueues) {
    // The choice counts from 1, so "3" plays index 2.
    EXPECT_GT(run({file("album"), "3"}), 0);
    EXPECT_EQ(mediaPlayingIndex(root()), 2);
    EXPECT_TRUE(playing());

    reset();
    // Zero is no track number: the queue is filled as before, but the player stays stopped.
    EXPECT_GT(run({file("album"), "0"}), 0);
    EXPECT_EQ(queued(), kAlbumAudio);
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
}

TEST_F(CommandLine, AFileQueuesTheFilesOfItsKindBesideItAndPlaysThatFile) {
    // A single file brings its neighbours of the same kind but not the subfolders, so "disc2" is
    // absent in both rows. The index is the file's place in that queue: the flac file is third,
    // giving 2, and the clip comes after the ogg file, giving 1.
    const struct {
        const char* item;
        std::vector<std::string> queue;
        int index, audioOnly;
    } files[] = {
        {"album/03 third.flac",
         {"album/01 first.wav", "album/02 second.ogg", "album/03 third.flac"},
         2,
         1},
        // Ogg files count as both kinds, so they come with the videos too.
        {"album/clip.mp4", {"album/02 second.ogg", "album/clip.mp4"}, 1, 0},
    };
    for (const auto& f : files) {
        reset();
        EXPECT_GT(run({file(f.item)}), 0) << f.item;
        EXPECT_EQ(queued(), f.queue) << f.item;
        EXPECT_EQ(mediaPlayingIndex(root()), f.index) << f.item;
        EXPECT_EQ(state->audioOnly, f.audioOnly) << f.item;
        EXPECT_TRUE(playing()) << f.item;
        char path[kMediaPathMax];
        // The played file must also have an entry in the tag store, found by its full path.
        EXPECT_EQ(std::string(tagGetByPath(state->library.tagStore, file(f.item).c_str(), kTagPath,
                                           path, sizeof path)),
                  file(f.item));
    }
}

TEST_F(CommandLine, TheBrowserIsTakenToThePlayedFile) {
    BrowserModel browser;
    browserModelInit(&browser);
    const CommandLineSources sources{&browser, nullptr};
    EXPECT_GT(run({file("album/03 third.flac")}, &sources), 0);
    std::string current;
    ASSERT_EQ(nodePath(browser.current, &current), 1);
    // The browser stands in the folder, while the file is kept apart as the selected name. The
    // filter has followed the file's kind.
    EXPECT_EQ(current, file("album"));
    EXPECT_EQ(browser.selectedName, "03 third.flac");
    EXPECT_EQ(browser.filterId, kFilterAudio);
    browserModelFree(&browser);
}

TEST_F(CommandLine, APlaylistFileIsQueuedAndTheChoicePicksByNumberLastOrWord) {
    writeList();
    // "2" counts from 1 and gives index 1, "-1" is the last of four and gives 3, and "0x3" is read
    // as hexadecimal. "THIRD" finds "03 third.flac" whatever the case. "9" is past the end and
    // falls back to the first track.
    const struct {
        const char* choice;  // null: none
        int index;
    } choices[] = {{nullptr, 0}, {"2", 1}, {"-1", 3}, {"0x3", 2}, {"THIRD", 2}, {"9", 0}};
    for (const auto& c : choices) {
        reset();
        std::vector<std::string> args = {file("list.m3u8")};
        if (c.choice != nullptr) args.push_back(c.choice);
        // For a playlist file the result is the number of tracks queued.
        EXPECT_EQ(run(args), 4) << (c.choice ? c.choice : "none");
        EXPECT_EQ(queued(), kAlbumAudio);
        EXPECT_EQ(mediaPlayingIndex(root()), c.index) << (c.choice ? c.choice : "none");
        EXPECT_TRUE(playing()) << (c.choice ? c.choice : "none");
    }
}

TEST_F(CommandLine, APlaylistFileOfNamedPlaylistsReplacesTheEmptyRootAndPlaysNothing) {
    FILE* f = std::fopen(file("named.m3u8").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The "#EXTPYL" line names a playlist, so both tracks go into "party" and not into the root.
    std::fprintf(f, "#EXTM3U\n#EXTPYL:party\n%s\n%s\n", file("album/01 first.wav").c_str(),
                 file("album/02 second.ogg").c_str());
    std::fclose(f);
    EXPECT_EQ(run({file("named.m3u8")}), 2);
    // Fetched through the manager, since the empty root has been replaced and the first slot is
    // what counts now.
    Playlist* first = playlistManagerGet(state->library.playlists,
                                         playlistManagerFirst(state->library.playlists));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(name(first), "party");
    EXPECT_EQ(playlistManagerGetTotal(state->library.playlists), 1);
    EXPECT_EQ(state->library.displayedPlaylist, playlistManagerFirst(state->library.playlists));
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
}

TEST_F(CommandLine, LoadsKeepWithinTheirBudgetAndStopOnAQuit) {
    // The notices are created here only if the fixture has none, and in that case they are freed
    // and cleared again at the end.
    const bool ownList = state->ui.statusNotices == nullptr;
    if (ownList) state->ui.statusNotices = noticeListNew(kNoticeMaxLines, 0);
    // Nine files each naming the next eight times: every file is read once.
    for (int i = 1; i <= 9; ++i) {
        FILE* f = std::fopen(file("n" + std::to_string(i) + ".m3u8").c_str(), "w");
        ASSERT_NE(f, nullptr);
        for (int k = 0; k < 8; ++k)
            std::fprintf(f, "%s\n",
                         i < 9 ? ("n" + std::to_string(i + 1) + ".m3u8").c_str()
                               : file("album/01 first.wav").c_str());
        std::fclose(f);
    }
    // n1 to n8 each name the next file eight times. One mention is followed and seven are left
    // out, so 8 times 7 gives the 56 in the notice. n9 is then read once and queues its track
    // eight times, as repeated tracks are not left out.
    EXPECT_EQ(run({file("n1.m3u8"), "0"}), 8);
    EXPECT_TRUE(posted("load cut short: 56 repeated files or folders left out"));

    // A quit asked for before a folder load leaves it undone.
    reset();
    // The delay is long enough for the quit to stay pending throughout the load. It is the pending
    // request that stops the load, and it is withdrawn below before the action can run.
    scheduleAction(state, kActionQuit, 60000);
    EXPECT_EQ(run({file("album")}), 0);
    EXPECT_EQ(playlistGetCount(root()), 0);
    EXPECT_TRUE(posted("load cut short: quit after 0 tracks"));
    state->actions[kActionQuit].pendingCount.store(0);
    if (ownList) {
        noticeListFree(state->ui.statusNotices);
        state->ui.statusNotices = nullptr;
    }
}

TEST_F(CommandLine, AnAddressIsQueuedAloneTitledAfterItsKindWithItsOptions) {
    // Nothing listens on the discard port and there is no capture device: the
    // addresses are queued, not heard. (VLC's DVB module leaks when it finds
    // no adapter, so a capture address stands for the fixed titles.)
    const struct {
        const char* item;
        const char* path;
        const char* title;
        const char* options;
    } addresses[] = {
        {"http://127.0.0.1:9/radio.mp3", "http://127.0.0.1:9/radio.mp3",
         "http://127.0.0.1:9/radio.mp3", ""},
        {"http://127.0.0.1:9/live <network-caching=300>", "http://127.0.0.1:9/live",
         "http://127.0.0.1:9/live", "<network-caching=300>"},
        {"dshow://", "dshow://", "DirectShow", ""},
    };
    for (const auto& a : addresses) {
        reset();
        EXPECT_GT(run({a.item}), 0) << a.item;
        // Asserted, because the checks below read track 0.
        ASSERT_EQ(playlistGetCount(root()), 1) << a.item;
        char text[kMediaPathMax];
        EXPECT_STREQ(playlistGetPath(root(), 0, text, sizeof text), a.path);
        EXPECT_STREQ(playlistGetTitle(root(), 0, text, sizeof text), a.title);
        playlistGetOptions(root(), 0, text, sizeof text);
        EXPECT_STREQ(text, a.options);
        EXPECT_STREQ(tagGetByPath(state->library.tagStore, a.path, kTagPath, text, sizeof text),
                     a.path);
        EXPECT_EQ(mediaPlayingIndex(root()), 0);
        // An address is not taken for audio only, even when it ends in ".mp3".
        EXPECT_EQ(state->audioOnly, 0);
    }
}

TEST_F(CommandLine, TheReceivingPlaylistIsNamedAfterTheFoldersLastComponent) {
    // A slash at the end makes no difference, and dots belong to the name, so "my.album" is not
    // cut like a file name. The root folder has no last component and keeps "/".
    const struct {
        const char* folder;
        const char* name;
    } folders[] = {{"/home/u/music/", "music"},
                   {"/home/u/music", "music"},
                   {"/a.b/my.album/", "my.album"},
                   {"/", "/"}};
    for (const auto& f : folders) {
        char name[64];
        commandLineFolderName(f.folder, name, sizeof name);
        EXPECT_STREQ(name, f.name) << f.folder;
    }
}

}  // namespace
