// The Browser's action buttons on real files with a real libvlc: playing a
// file queues its folder as the playing playlist, a DVD folder plays as one
// "dvd://" track, a playlist file is loaded with a notice of its count.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/background_job.h"
#include "pages/browser_page.h"
#include "pages/playlist_page.h"
#include "playing_fixture.h"
#include "playlist/fs_model.h"
#include "ui/controls.h"
#include "ui/notices.h"

namespace {

// Works the Browser the way a user does: select() or tapRow() picks an entry, pressControl()
// presses a button and runs what the press armed, and the tests then read the playlists, the
// player and the current page. The model is borrowed from the application state, so it is usable
// only after SetUp().
class BrowserPlay : public PlayingFixture {
protected:
    void SetUp() override {
        PlayingFixture::SetUp();
        model = state->library.browser;
        ASSERT_NE(model, nullptr);
        showPage(state, kPageBrowser);
    }
    // The null check covers a setup that failed before there was a state. The base class goes last
    // because the lines before it still use the state.
    void TearDown() override {
        if (state != nullptr) {
            state->startup.stop.store(1);  // as at exit: a load still running ends
            backgroundJobsStop(state);
        }
        PlayingFixture::TearDown();
    }
    PlaylistManager* manager() { return state->library.playlists; }
    // Reads the enabled flag from the Browser's own control list, whichever page is current.
    bool shown(int id) { return isControlEnabled(controlListOf(&state->ui, kPageBrowser), id); }
    // Renders a turn after the selection, so the page has been drawn with it before the next
    // press. A failed ASSERT leaves only this helper; the calling test goes on.
    void select(const std::string& folder, const char* name) {
        ASSERT_EQ(navigateAndSelect(model, folder.c_str(), name), 1) << folder << " " << name;
        renderTurn();
    }
    // Aims at the middle of the control as it is laid out now, so a moved button needs no change
    // here. Whatever the press arms stays pending until runDueActions() is called, which lets a
    // test look at the state in between.
    void pressOnly(int id) {
        ASSERT_TRUE(shown(id)) << "control " << id;
        const Control* c = controlAt(&state->ui, kPageBrowser, id);
        press(controlX(c) + controlWidth(c) / 2, controlY(c) + controlHeight(c) / 2);
    }
    // The press, then the main loop's next turn, which runs what it armed.
    void pressControl(int id) {
        pressOnly(id);
        runDueActions(state, nowMs(state));
    }
    // Finds a row by its exact text among the rows on screen, so an entry scrolled out of view
    // counts as missing. The turn rendered first brings the row list up to date with the model. A
    // missing row marks the test as failed but does not end it.
    void tapRow(const std::string& text) {
        renderTurn();
        const BrowserPageData* page = browserPageData(state);
        for (int i = 0; i < page->list.rowsShown; ++i)
            if (text == page->list.rows[i].text) {
                press(page->list.rows[i].x + 2, page->list.rows[i].y + 3);
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }
    // Gives an empty string when there are no notices, so it can be used in a failure message at
    // any time.
    std::string lastNotice() {
        const NoticeList* list = state->ui.statusNotices;
        return list->lineCount > 0 ? list->lines[list->lineCount - 1].text : "";
    }
    // Looks through all lines held and not just the newest, so a notice that arrives later does
    // not hide the one looked for. The whole text must match.
    bool noticeSays(const std::string& text) {
        const NoticeList* list = state->ui.statusNotices;
        for (int i = 0; i < list->lineCount; ++i)
            if (text == list->lines[i].text) return true;
        return false;
    }
    // The result is turned into a std::string before the local buffer goes away.
    std::string path(Playlist* list, int index) {
        char buffer[4096];
        return playlistGetPath(list, index, buffer, sizeof buffer);
    }

    BrowserModel* model = nullptr;
};

// Plays from one folder twice. The first time the filter lets all five files through; playing
// audio then switches the filter, so the second time only three are queued.
TEST_F(BrowserPlay, AFileQueuesItsFolderOfTheFilteredKindAndPlaysInIt) {
    const std::string album = file("album");
    setFilter(model, kFilterAll);
    select(album, "03 third.flac");
    // The thread that delivers the press opens nothing: a slow open would
    // make it drop the next tap as a bounce.
    pressOnly(kBrPlay);
    EXPECT_EQ(playlistManagerFind(manager(), (album + "/").c_str()), nullptr);
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
    runDueActions(state, nowMs(state));

    Playlist* list = playlistManagerFind(manager(), (album + "/").c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(playlistGetCount(list), 5) << "the folder's files, its subfolder left out";
    EXPECT_EQ(path(list, 2), album + "/03 third.flac");
    // The same index as the selected file in the check above: playing starts at the chosen track,
    // not at the top of the folder.
    EXPECT_EQ(list->view->playing, 2);
    const int slot = playlistManagerIndexOf(manager(), list);
    // The library keeps playlists by their index in the manager, so the pointer is turned into an
    // index before comparing.
    EXPECT_EQ(state->library.playingPlaylist, slot);
    EXPECT_EQ(state->library.displayedPlaylist, slot);
    EXPECT_EQ(playlistPageDisplayed(state), list) << "the playlist page shows the folder";
    EXPECT_EQ(playlistManagerFind(manager(), "qrbplaylist"), nullptr) << "the empty root gave way";
    EXPECT_TRUE(waitForState(kPlayPlaying));
    EXPECT_EQ(state->audioOnly, 1);
    EXPECT_EQ(model->filterId, kFilterAudio) << "playing audio makes the Browser list audio";
    // Its list follows at once, in the folder it showed.
    ASSERT_NE(model->current, nullptr);
    EXPECT_EQ(model->current->name, "album");
    EXPECT_EQ(model->current->files.size(), 3u) << "the audio files only";
    EXPECT_EQ(currentPage(state), kPageBrowser) << "for audio the browser stays";

    // Playing again from the same folder empties the playlist first.
    select(album, "01 first.wav");
    pressControl(kBrPlay);
    // Had the files been added to the old ones, the count would be 5 + 3 = 8.
    EXPECT_EQ(playlistGetCount(list), 3) << "now through the audio filter";
    EXPECT_EQ(list->view->playing, 0);
}

// The counterpart for video: the page changes as soon as the action has run, before playback is
// waited for, and the filter stays as it was.
TEST_F(BrowserPlay, AVideoFileGoesToTheVideoPage) {
    const std::string album = file("album");
    setFilter(model, kFilterVideo);
    select(album, "clip.mp4");
    pressControl(kBrPlay);
    EXPECT_EQ(currentPage(state), kPageVideo);
    EXPECT_TRUE(waitForState(kPlayPlaying));
    EXPECT_EQ(state->audioOnly, 0);
    EXPECT_EQ(model->filterId, kFilterVideo);
}

TEST_F(BrowserPlay, ADvdFolderPlaysAsOneDvdTrack) {
    const std::string disc = file("disc");
    // Empty files are enough here, since the test checks the button, the playlist and the page but
    // does not wait for playback. The single quotes keep a path with spaces in one piece for the
    // shell.
    ASSERT_EQ(std::system(("mkdir -p '" + disc + "/VIDEO_TS' && : > '" + disc +
                           "/VIDEO_TS/VIDEO_TS.IFO' && : > '" + disc + "/VIDEO_TS/VTS_01_1.VOB'")
                              .c_str()),
              0);
    // Opens the parent folder, so that VIDEO_TS is a row that can be tapped and not the folder
    // being listed.
    ASSERT_GE(navigateTo(model, disc.c_str()), 1);
    tapRow("VIDEO_TS");
    EXPECT_TRUE(shown(kBrDvd));
    pressOnly(kBrDvd);
    const std::string locator = "dvd://" + disc + "/VIDEO_TS";
    EXPECT_EQ(playlistManagerFind(manager(), locator.c_str()), nullptr)
        << "opened by the main loop";
    runDueActions(state, nowMs(state));
    Playlist* list = playlistManagerFind(manager(), locator.c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(playlistGetCount(list), 1);
    EXPECT_EQ(path(list, 0), locator);
    char title[64];
    EXPECT_STREQ(playlistGetTitle(list, 0, title, sizeof title), "DVD");
    EXPECT_EQ(state->library.playingPlaylist, playlistManagerIndexOf(manager(), list));
    EXPECT_EQ(currentPage(state), kPageVideo);
}

TEST_F(BrowserPlay, APlaylistFileIsLoadedBesideThePanelWithANoticeOfItsCount) {
    const std::string lists = file("lists");
    ASSERT_EQ(std::system(("mkdir -p '" + lists + "'").c_str()), 0);
    std::ofstream(lists + "/mix.m3u8") << "#EXTM3U\n"
                                       << file("album/01 first.wav") << "\n"
                                       << file("album/03 third.flac") << "\n"
                                       << file("album/disc2/04 fourth.wav") << "\n";
    std::ofstream(lists + "/empty.m3u8") << "#EXTM3U\n";
    std::ofstream(lists + "/gone.m3u8") << "#EXTM3U\n";
    setFilter(model, kFilterPlaylists);
    // The file with tracks comes last, because the checks after the loop expect its playlist to be
    // the displayed and the playing one. The leading space in the count notices matters, as texts
    // are compared whole.
    const struct {
        const char* name;
        std::string notice;
        int tracks;
    } cases[] = {
        {"empty.m3u8", " 0 tracks loaded from 'empty.m3u8'", 0},
        {"gone.m3u8", "could not load 'gone.m3u8': No such file or directory", 0},
        {"mix.m3u8", " 3 tracks loaded from 'mix.m3u8'", 3},
    };
    for (const auto& c : cases) {
        select(lists, c.name);
        // Removed only after it was selected: the row must exist for select() to find it, while
        // the load must meet a missing file.
        if (std::string(c.name) == "gone.m3u8") std::remove((lists + "/gone.m3u8").c_str());
        // The press returns while the file is read: a reader that has to
        // wait for the library holds up neither the touch input nor the
        // panel.
        playlistManagerLock(manager());
        // With the lock held here the load cannot report its result yet, so both checks below are
        // certain. Without it a quick load could finish first and make the second one fail now and
        // then.
        pressControl(kBrLoad);
        EXPECT_TRUE(noticeSays(std::string("loading '") + c.name + "'...")) << c.name;
        EXPECT_FALSE(noticeSays(c.notice)) << c.name;
        playlistManagerUnlock(manager());
        // Waits for the end of the job as well as for the notice, so that the lookup below sees
        // what the load finally left in the manager.
        EXPECT_TRUE(waitFor([&] {
            return noticeSays(c.notice) && !backgroundJobRunning(state, kJobPlaylistLoad);
        })) << c.name
            << ": " << lastNotice();
        Playlist* list = playlistManagerFind(manager(), c.name);
        // For the two cases without tracks the list is null, and its count is still expected to be
        // 0.
        EXPECT_EQ(playlistGetCount(list), c.tracks) << c.name;
        if (c.tracks == 0) {
            EXPECT_EQ(list, nullptr) << "a playlist left empty is removed";
        }
    }
    Playlist* mix = playlistManagerFind(manager(), "mix.m3u8");
    EXPECT_EQ(playlistManagerFind(manager(), "qrbplaylist"), nullptr);
    EXPECT_EQ(state->library.displayedPlaylist, playlistManagerIndexOf(manager(), mix));
    EXPECT_EQ(state->library.playingPlaylist, state->library.displayedPlaylist);
}

TEST_F(BrowserPlay, TheDesktopEntryOfTheRootPlaysTheScreenLocator) {
    // Replaces the model's sources with one fixed mount, so the root does not depend on the disks
    // of the machine running the test.
    model->sources = {[] {
                          return std::vector<FsMount>{{"/", "/dev/sda1", "ext4", ""}};
                      },
                      nullptr, nullptr};
    // The root has to be built again for the new sources to show in it.
    buildRoot(model, &model->root);
    tapRow("Desktop module");
    pressControl(kBrPlay);
    Playlist* list = playlistManagerFind(manager(), "screen://");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(path(list, 0), "screen://");
    char title[64];
    EXPECT_STREQ(playlistGetTitle(list, 0, title, sizeof title), "Desktop");
    EXPECT_EQ(currentPage(state), kPageVideo);
}

}  // namespace
