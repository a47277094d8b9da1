// Commands that set the program's state and answer with a status line:
// aspect, colour swap, frame rate, idle, visualisation, artwork size,
// random play, about, pages, display, snapshot and the library commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "console_fixture.h"
#include "core/main_loop.h"
#include "core/pages.h"
#include "media/vlc_ops.h"
#include "pages/playlist_page.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace {

using Commands = ConsoleFixture;

// The rows cover both names of the command, ratios written as a pair or as a decimal, and trailing
// words that are ignored. A status line may show the ratio in another form than was typed: "#ar
// 2.2" answers 11:5, and "#ar 1.60" answers 1.6.
TEST_F(Commands, AspectWordsSetTheModeWithTheirMessage) {
    struct Case {
        const char* line;
        int mode;
        const char* message;
    } cases[] = {
        {"#aspect 16:9", 1, "aspect set to 16:9 (1.77)"},
        {"#ar 1.5", 7, "aspect set to 3:2 (1.5)"},
        {"#ar 1.60", 8, "aspect set to 16:10 (1.6)"},
        {"#ar 3:7", 10, "aspect set to 3:7 (1.85)"},
        {"#ar 2.2", 11, "aspect set to 11:5 (2.20)"},
        {"#ar 21:9", 12, "aspect set to 47:20 (2.35)"},
        {"#ar 2.4 ignored", 13, "aspect set to 12:5 (2.40)"},
        {"#ar auto", 0, "auto aspect correction enabled"},
    };
    for (const Case& c : cases) {
        // -1 is none of the expected modes, so a line that is ignored fails its own row instead of
        // passing on the mode left by the row before.
        state->aspectMode = -1;
        run(c.line);
        EXPECT_EQ(state->aspectMode, c.mode) << c.line;
        EXPECT_EQ(lastStatus(), c.message) << c.line;
    }
    // Refused words must be silent as well as harmless, hence the count. The match is exact:
    // capitals, a missing argument, and 1.78 where the 16:9 message reports 1.77 all change
    // nothing.
    const size_t before = status().size();
    for (const char* line : {"#ar AUTO", "#ar 1.78", "#ar"}) run(line);
    EXPECT_EQ(status().size(), before) << "other words do nothing";
    // The last row, "#ar auto", left mode 0, so 0 here means that none of the three lines set a
    // mode.
    EXPECT_EQ(state->aspectMode, 0);
}

// The rows run in order on one state and lean on each other. "#fps 101" expects the 50 set just
// before it, "#vis 9" and "#vis on" expect the 0 left by "#visual off", and a bare "#random"
// reports what the last switch chose. Moving a row can break its neighbours.
TEST_F(Commands, SwitchesAndTheirMessages) {
    struct Case {
        const char* line;
        std::function<int()> value;
        int expected;
        const char* message;  // nullptr: no message
    };
    // Each value is a function because it has to be read after its line has run; a plain value
    // would be fixed while the table is built. The zoom is scaled by ten and rounded, so float
    // error cannot drop a step: a zoom of 0.5 gives 5.5, which truncates to 5.
    const Case cases[] = {
        {"#rgbswap on", [this] { return state->swapRedBlue; }, 1, "Video R/B swap enabled"},
        {"#rgbswap off", [this] { return state->swapRedBlue; }, 0, "Video R/B swap disabled"},
        {"#random on", [this] { return state->randomPlay; }, 1, "Enabled random track playback"},
        {"#random", [this] { return state->randomPlay; }, 1, "Random track playback is enabled"},
        {"#random off", [this] { return state->randomPlay; }, 0, "Disabled random track playback"},
        {"#random", [this] { return state->randomPlay; }, 0, "Random track playback is disabled"},
        {"#idle off", [this] { return state->timing.idleDisabled; }, 1, nullptr},
        {"#idle on", [this] { return state->timing.idleDisabled; }, 0, nullptr},
        {"#fps on", [this] { return state->showFps; }, 1, nullptr},
        {"#fps off", [this] { return state->showFps; }, 0, nullptr},
        {"#fps 50", [this] { return state->fps; }, 50, nullptr},
        {"#fps 101", [this] { return state->fps; }, 50, nullptr},
        {"#vis 3", [this] { return state->visual; }, 3, nullptr},
        {"#visual off", [this] { return state->visual; }, 0, nullptr},
        {"#vis 9", [this] { return state->visual; }, 0, nullptr},
        {"#vis on", [this] { return state->visual; }, 0, nullptr},
        {"#as 5", [this] { return int(playlistPageZoom(state) * 10 + 0.5f); }, 5,
         "artsize set to 5"},
        {"#artsize 0", [this] { return int(playlistPageZoom(state) * 10 + 0.5f); }, 0,
         "art disabled"},
        {"#as 21", [this] { return int(playlistPageZoom(state) * 10 + 0.5f); }, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Status lines pile up over the rows, so silence can only be shown by an unchanged count.
        // The last line alone would still be some earlier row's message.
        const size_t before = status().size();
        run(c.line);
        EXPECT_EQ(c.value(), c.expected) << c.line;
        if (c.message != nullptr)
            EXPECT_EQ(lastStatus(), c.message) << c.line;
        else
            EXPECT_EQ(status().size(), before) << c.line;
    }
    // The refused "#fps 101" that followed must not have stopped the timer either.
    // ConsoleFixture::TearDown kills it.
    EXPECT_NE(state->loop.frameTimer.load(), 0u) << "#fps 50 restarted the frame timer";
}

TEST_F(Commands, AboutTellsTheVersions) {
    run("#about");
    const std::vector<std::string> lines = status();
    // Without this stop a shorter list would make n - 4 wrap round, since n is unsigned, and index
    // far outside the vector. Counting from the end leaves room for status lines posted earlier.
    ASSERT_GE(lines.size(), 4u);
    const size_t n = lines.size();
    EXPECT_EQ(lines[n - 4], " Originally designed around the touch input interface ");
    EXPECT_EQ(lines[n - 3],
              " of a 480x272 USB touch panel, then ported to a 320x240 keyboard panel ");
    EXPECT_EQ(lines[n - 2], " Quorbel_30122011-0.80.0 ");
    // The version is asked of the library at run time, so the test holds with whichever libvlc is
    // installed.
    EXPECT_EQ(lines[n - 1], std::string(" libvlc v") + vlcVersion() + " ");
}

// Each row starts from the page the row before left open. That is why "#clock" expects the
// playlist page beneath its overlay, while "#lorenz" after "#tetris" expects the video page
// beneath.
TEST_F(Commands, PageCommandsOpenOnlyBuiltPages) {
    struct Case {
        const char* line;
        PageId page, overlay;
    } cases[] = {
        {"#pl", kPagePlaylist, kPageNone},
        {"#clock", kPagePlaylist, kPageClock},
        {"#meta", kPageMeta, kPageNone},
        {"#close", kPageVideo, kPageNone},
        {"#config", kPageConfig, kPageNone},
        {"#tetris", kPageTetris, kPageNone},
        {"#lorenz", kPageVideo, kPageLorenz},
        {"#open", kPageBrowser, kPageNone},  // without a path: the browser
    };
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_EQ(currentPage(state), c.page) << c.line;
        // The overlay is checked on every row, so a page command that left the earlier clock in
        // place would fail at "#meta".
        EXPECT_EQ(currentOverlay(state), c.overlay) << c.line;
    }
}

TEST_F(Commands, DisplayCommandsArmTheirActions) {
    run("#display restart");
    EXPECT_EQ(lastStatus(), "reconnecting to display...");
    run("#display virtual open");
    run("#display virtual close");
    // Without open or close the command must arm neither action; otherwise one of the two virtual
    // device counts below would be 2.
    run("#display virtual");
    // The counts show only that each action is waiting to be carried out, once per command.
    // Nothing here checks that a display is reconnected or a device added.
    EXPECT_EQ(state->actions[kActionReconnectDisplay].pendingCount.load(), 1);
    EXPECT_EQ(state->actions[kActionAddVirtualDevice].pendingCount.load(), 1);
    EXPECT_EQ(state->actions[kActionRemoveVirtualDevice].pendingCount.load(), 1);
}

TEST_F(Commands, SnapshotWritesOnlyTheNamedPng) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The snapshot waits for fresh frames: a main loop draws them.
    std::atomic<bool> looping{true};
    // The commands run on the test's thread while this one draws, so the flag they share is
    // atomic. The tick event is set by hand before each turn, so drawing does not depend on a
    // frame timer having been started.
    std::thread loop([&] {
        while (looping.load()) {
            eventSet(state->loop.tickEvent);
            mainLoopTurn(state, 20);
        }
    });
    // The space in the name is deliberate: everything after the command word is the file name,
    // with no quoting.
    const std::string name = dir.file("panel shot.png");
    run("#snapshot " + name);
    EXPECT_EQ(lastStatus(), "snapshot saved: '" + name + "'");
    // Reading the file back through the image loader shows that it is a whole picture of panel
    // size, not just a file that exists. The frame belongs to the test, which deletes it below.
    Frame* image = lNewImage(state->display.handle, name.c_str(), kPixFormatArgb);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 240);
    lDeleteFrame(image);

    // The folder is missing and must not be made on the way: the command reports failure with the
    // full path it was given.
    const std::string bad = dir.file("no such folder/x.png");
    run("#ss " + bad);
    EXPECT_EQ(lastStatus(), "snapshot failed for '" + bad + "'");
    // The text is a file name, nothing else: no shell ever sees it.
    const std::string odd = dir.file("$(touch pwned).png");
    run("#ss " + odd);
    // access returns 0 when the file exists, so the name must be on disk letter for letter, with
    // its dollar sign, brackets and space.
    EXPECT_EQ(access(odd.c_str(), F_OK), 0);
    EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0);
    // The flag has to fall before the join, or the loop never ends and join waits for ever.
    looping.store(false);
    loop.join();
}

TEST_F(Commands, SortsByAFieldOrThePath) {
    // The artists are chosen so that sorting by them gives an order unlike insertion, title or
    // path. Abe, Moe, Zed puts the titles at c, a, b, while the list was filled as b, c, a.
    addTrack(root(), "b", "Zed");
    addTrack(root(), "c", "Abe");
    addTrack(root(), "a", "Moe");
    run("#sa Artist");
    EXPECT_EQ(titles(root()), (std::vector<std::string>{"c", "a", "b"}));
    run("#sd url");  // too short to be read: nothing
    // Had the line been taken as a descending sort by path, the list would now read c, b, a. The
    // unchanged order therefore shows that it was ignored.
    EXPECT_EQ(titles(root()), (std::vector<std::string>{"c", "a", "b"}));
    run("#sortd whatever");  // unknown: by path, descending
    EXPECT_EQ(titles(root()), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(Commands, LibraryCommandsReport) {
    run("#getmeta");
    EXPECT_EQ(lastStatus(), "playlist 'qrbplaylist' is empty");
    // addTrack tags its track as already retrieved, yet the command still announces 1 track: the
    // number is the playlist's size, not the work left.
    addTrack(root(), "one");
    run("#getmeta");
    // Every line is searched because the announcement need not be the last one once retrieval is
    // under way.
    bool told = false;
    for (const std::string& line : status())
        told = told || line == "initiating meta retrieval for 1 trks in playlist 'qrbplaylist'";
    EXPECT_TRUE(told);
    // Any value but 0 would do; it only has to be seen going back to 0 when the artwork is
    // flushed.
    root()->coverHash = 42;
    run("#flushart");
    EXPECT_EQ(lastStatus(), "artwork flushed");
    EXPECT_EQ(root()->coverHash, 0u);
    run("#stats");  // the worker's counts
    // The counts themselves vary, so only the double space between them is looked for.
    EXPECT_NE(lastStatus().find("  "), std::string::npos) << lastStatus();
}

TEST_F(Commands, LoadAddsAPathToTheDisplayedPlaylist) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The folder holds one media file at the top, one a level down and a text file. Adding it must
    // give 2 tracks: a.mp3 and sub/b.ogg count, notes.txt does not.
    ASSERT_EQ(std::system(("mkdir -p '" + dir.file("music/sub") + "' && touch '" +
                           dir.file("music/a.mp3") + "' '" + dir.file("music/sub/b.ogg") + "' '" +
                           dir.file("music/notes.txt") + "'")
                              .c_str()),
              0);
    run("#pl add " + dir.file("music"));
    EXPECT_EQ(playlistGetCount(root()), 2) << "a folder adds its media files, recursively";
    run("#pl add http://radio.example/stream");
    // This one stops the test on failure because index 2 is read next. The address is kept as
    // typed and also serves as the title.
    ASSERT_EQ(playlistGetCount(root()), 3);
    char path[kTextMax];
    EXPECT_STREQ(playlistGetPath(root(), 2, path, sizeof path), "http://radio.example/stream");
    EXPECT_EQ(titles(root())[2], "http://radio.example/stream");

    // Without any playlist a file has nowhere to go, a folder makes its own.
    run("#plm del *");
    // The refusal takes two status lines, the reason and then a hint, so both are read from the
    // end of the list.
    run("#load " + dir.file("music/a.mp3"));
    const std::vector<std::string> lines = status();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "no playlists available");
    EXPECT_EQ(lines.back(), "create a playlist first. Eg; '#plm new <name of playlist>'");
    run("#pl add " + dir.file("music/sub"));
    // The new playlist is named after the whole folder path, not its last part, and holds just
    // b.ogg.
    Playlist* made = named(dir.file("music/sub").c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(playlistGetCount(made), 1);
}

}  // namespace

namespace {

// Every page there (stand-ins for those not built yet): the page commands
// lead to them.
class CommandsWithPages : public ConsoleFixture {
protected:
    void beforeOpen() override {
        ConsoleFixture::beforeOpen();
        for (PageId id : {kPageConfig, kPageSubtitle, kPagePlaylists, kPagePlaylistsShelf,
                          kPageAlbumShelf, kPageProgramGuide, kPageCodecInfo, kPageLorenz,
                          kPageParticles, kPageRide, kPageTetris})
            stubPage(state, id);
    }
};

// The rows build on each other. "#clock" appears twice to show that it lies over whichever page is
// open, and the row after each one expects no overlay, since opening a page takes the clock away.
TEST_F(CommandsWithPages, PageCommandsLeadToTheirPages) {
    struct Case {
        const char* line;
        PageId page, overlay;
    } cases[] = {
        {"#plm", kPagePlaylists, kPageNone},      {"#clock", kPagePlaylists, kPageClock},
        {"#cfg", kPageConfig, kPageNone},         {"#clock", kPageConfig, kPageClock},
        {"#es", kPageCodecInfo, kPageNone},       {"#stream", kPageCodecInfo, kPageNone},
        {"#epg", kPageProgramGuide, kPageNone},   {"#dvb", kPageProgramGuide, kPageNone},
        {"#subs", kPageSubtitle, kPageNone},      {"#subtitle", kPageSubtitle, kPageNone},
        {"#spl", kPagePlaylistsShelf, kPageNone}, {"#shelf", kPagePlaylistsShelf, kPageNone},
        {"#alb", kPageAlbumShelf, kPageNone},     {"#album", kPageAlbumShelf, kPageNone},
        {"#lorenz", kPageVideo, kPageLorenz},     {"#particles", kPageVideo, kPageParticles},
        {"#rc", kPageVideo, kPageRide},           {"#tetris", kPageTetris, kPageNone},
        {"#close", kPageVideo, kPageNone},
    };
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_EQ(currentPage(state), c.page) << c.line;
        EXPECT_EQ(currentOverlay(state), c.overlay) << c.line;
    }
}

// Playlists are typed from 1 but stored from 0. The fixture's own playlist is 0, "second" is 1 and
// "third" is 2, so "#3" shows index 2 and "#4" points past the end.
TEST_F(CommandsWithPages, NumbersOnTheLibraryPagesPickPlaylists) {
    playlistManagerCreate(state->library.playlists, "second");
    playlistManagerCreate(state->library.playlists, "third");
    showPage(state, kPagePlaylists);
    run("#3");
    EXPECT_EQ(state->library.displayedPlaylist, 2);
    EXPECT_EQ(state->library.playlists->view->selected, 2);
    run("#4");  // no fourth playlist
    EXPECT_EQ(state->library.displayedPlaylist, 2);
    // Free text searches every playlist from the displayed one on.
    addTrack(root(), "needle");
    // The first playlist has to be on display again before the search. Starting from index 2, the
    // text would be found in "third" and the check for 0 would fail.
    run("#plm #1");
    showPage(state, kPagePlaylistsShelf);
    addTrack(named("third"), "a needle too");
    run("needle");
    EXPECT_EQ(state->library.displayedPlaylist, 0);
    EXPECT_EQ(selected(root()), 0);
    // "second" holds no tracks, so a search starting there goes on to "third" at index 2, although
    // the first playlist has a match as well.
    state->library.displayedPlaylist = 1;
    run("needle");
    EXPECT_EQ(state->library.displayedPlaylist, 2) << "no wrap-around: from the displayed one up";
}

TEST_F(Commands, PlayingShowsThePlayingPlaylistAtItsTrack) {
    Playlist* other = playlistManagerCreate(state->library.playlists, "other");
    addTrack(other, "a");
    addTrack(other, "b");
    // Playback is only pretended by setting the two indices, which is all the command needs:
    // playlist 1 and its track 1, titled "b". The command must then move the display, the playlist
    // selection and the track selection together.
    other->view->playing = 1;
    state->library.playingPlaylist = 1;
    run("#playing");
    EXPECT_EQ(state->library.displayedPlaylist, 1);
    EXPECT_EQ(state->library.playlists->view->selected, 1);
    EXPECT_EQ(selected(other), 1);
    run("#selected");  // only the album shelf moves, and it is not there
    EXPECT_EQ(state->library.displayedPlaylist, 1);
}

TEST_F(Commands, SkinReloadTellsItsSteps) {
    run("#skin");  // only "reload" does anything
    // This requires that start-up has posted no status line either, which is also why exactly two
    // are expected after the reload.
    EXPECT_TRUE(status().empty());
    run("#skin reload");
    const std::vector<std::string> lines = status();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Reloading skin...");
    EXPECT_EQ(lines[1], "Reloading skin complete");
}

TEST_F(Commands, TitlesAndChaptersWithoutAMediumOnlyTell) {
    // These answers are printed to standard output rather than posted as status lines. Of the nine
    // commands four print: the two bare ones report totals, and "#title 2" and "#chapter 3" tell
    // what they set. "#title 101" and the next and previous forms must stay silent.
    testing::internal::CaptureStdout();
    for (const char* line : {"#title", "#chapter", "#title 2", "#title 101", "#chapter 3",
                             "#chapter next", "#chapter previous", "#nc", "#pc"})
        run(line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Titles: 0\tChapters: 0\nTitles: 0\tChapters: 0\nSetting title 2 of 0\n"
              "Setting chapter 3 of 0\n");
}

TEST_F(Commands, MouseAsksForTheCursorHotkeyOnlyWhenItChangesSomething) {
    TempDir runtime;
    ASSERT_TRUE(runtime.ok());
    // The variable is set before the window is created and removed only after it is destroyed, so
    // the window spends its whole life under the temporary folder.
    setenv("QUORBEL_RUNTIME_DIR", runtime.path().c_str(), 1);
    struct Seen {
        std::vector<PlatMessage> msgs;
    } seen;
    // The handler captures nothing and reaches its list through the user pointer, so seen has to
    // outlive the window.
    PlatMsgWindow* window = msgWindowCreate(
        "console-test",
        [](PlatMsgWindow*, const PlatMessage& msg, void* user) -> intptr_t {
            static_cast<Seen*>(user)->msgs.push_back(msg);
            return 0;
        },
        &seen);
    ASSERT_NE(window, nullptr);
    state->threads.messageWindow.store(window);
    state->hotkeys.cursorKey = 'A';
    run("#mouse off");  // not in cursor mode: nothing to do
    run("#mouse on");
    // The quit is queued behind whatever the two commands posted. The loop below therefore hands
    // over all of that first and then ends, on this same thread.
    msgWindowPostQuit(window);
    PlatMessage msg;
    while (msgWindowGet(window, &msg)) msgWindowDispatch(window, msg);
    // The pointer is withdrawn before the window goes, so the state never holds a destroyed
    // window.
    state->threads.messageWindow.store(nullptr);
    msgWindowDestroy(window);
    unsetenv("QUORBEL_RUNTIME_DIR");
    ASSERT_EQ(seen.msgs.size(), 1u);
    EXPECT_EQ(seen.msgs[0].message, kMsgHotkey);
    // The key sits above the low 16 bits, which stay 0: 'A' is 0x41, so the value is 0x410000.
    EXPECT_EQ(seen.msgs[0].lParam, intptr_t{'A'} << 16);
}

}  // namespace
