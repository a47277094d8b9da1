/*
 * Checks which icons the launcher shows, where it puts them, and what touches, the cursor and the
 * panel's soft keys do to them. The tests read the icons back from the page's control list, whose
 * entries are indexed by page id. One fixture keeps just a few pages, to show how the grid closes
 * up; the other stubs every page, to fill it. Both show the launcher and render a turn before
 * reading positions, and some compare the drawn frame with a stored reference picture.
 */
#include "pages/launcher_page.h"
#include "display/display.h"
#include "page_fixture.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "ui/controls.h"

namespace {

// An icon's page and the top left corner of its control.
struct Spot {
    PageId page;
    int x, y;
};

// The icons shown, in grid order, with their places.
std::vector<Spot> shownIcons(AppState* state) {
    std::vector<Spot> shown;
    const ControlList* list = controlListOf(&state->ui, kPageAccess);
    for (int i = 0; i < kLauncherRowCount; ++i) {
        const LauncherRow& row = kLauncherRows[i];
        // The order comes from the launcher's table, while the control is looked up by page id.
        // The row for kPageVideo is never counted as an icon.
        if (row.page != kPageVideo && isControlEnabled(list, row.page)) {
            const Control& c = list->controls[row.page];
            shown.push_back({row.page, controlX(&c), controlY(&c)});
        }
    }
    return shown;
}

void expectIcons(AppState* state, const std::vector<Spot>& expected) {
    const std::vector<Spot> shown = shownIcons(state);
    // Stops here when the sizes differ, since the loop uses one index for both lists.
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].page, expected[i].page) << "icon " << i;
        EXPECT_EQ(shown[i].x, expected[i].x) << "icon " << i;
        EXPECT_EQ(shown[i].y, expected[i].y) << "icon " << i;
    }
}

// The launcher over the clock and exit pages alone.
class LauncherPage : public PageFixture {
protected:
    void beforeOpen() override {
        keepOnlyPages(state, {kPageVideo, kPageAccess, kPageClock, kPageExit});
    }
};

// The two icons take the first two cells, although other pages stand before and between them in
// the full table: a page that is not there leaves no gap.
TEST_F(LauncherPage, OnlyIconsOfPagesThatAreThereAreShown) {
    showPage(state, kPageAccess);
    renderTurn();
    expectIcons(state, {{kPageClock, 22, 8}, {kPageExit, 80, 8}});
}

// The wider frame has 160 more pixels across and moves the grid by 80; its 32 more pixels down
// move it by 32.
TEST_F(LauncherPage, TheGridStartsWhereTheFrameSizeSays) {
    const struct { int w, h, x0, y0; } cases[] = {{320, 240, 22, 8}, {480, 272, 102, 40}};
    for (const auto& c : cases) {
        int x0 = 0, y0 = 0;
        launcherGridOrigin(c.w, c.h, &x0, &y0);
        EXPECT_EQ(x0, c.x0) << c.w << "x" << c.h;
        EXPECT_EQ(y0, c.y0) << c.w << "x" << c.h;
    }
}

TEST_F(LauncherPage, TappingAnIconOpensItsPageAndTheExitIconAnOverlay) {
    showPage(state, kPageAccess);
    renderTurn();
    // A tap the launcher has taken returns -1. The exit page opens on top, so the current page
    // remains the launcher.
    EXPECT_EQ(tap(80 + 24, 8 + 24), -1);
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageExit);

    // The overlay has to go first, so that the next tap reaches the launcher.
    setOverlay(state, kPageNone);
    tap(22 + 47, 8 + 47, 50);  // a bounce: ignored
    EXPECT_EQ(currentPage(state), kPageAccess);
    // An icon is 48 pixels wide, so one that starts at 22 ends at 69, and this tap lands on 70.
    tap(22 + 48, 8 + 48);  // the pixel past the icon's corner still counts
    EXPECT_EQ(currentPage(state), kPageClock);
    EXPECT_EQ(currentOverlay(state), kPageNone);
}

TEST_F(LauncherPage, APressIsTakenOnceAndEmptyPlacesDoNothing) {
    showPage(state, kPageAccess);
    renderTurn();
    InputEvent ev{};
    ev.x = 30;
    ev.y = 30;
    // Long enough not to pass for a bounce, so only the repeated gesture id can be the reason for
    // refusing the second press.
    ev.interval = 1000;
    ev.gestureId = 5;
    EXPECT_EQ(launcherPageInput(&ev, kEventPress, state), -1);
    EXPECT_EQ(currentPage(state), kPageClock);
    // Coming back to the launcher does not make it forget the gesture it has already taken, so a
    // finger still down cannot open the page again.
    showPage(state, kPageAccess);
    EXPECT_EQ(launcherPageInput(&ev, kEventPress, state), 0);  // same gesture again
    EXPECT_EQ(currentPage(state), kPageAccess);
    tap(200, 200);
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageNone);
}

// With every page there, the grid holds the fourteen icons that need no
// playing medium (the playlist pages among them), five to a row.
class FullLauncher : public PageFixture {
protected:
    void beforeOpen() override {
        for (PageId id = 0; id < kPageCount; ++id) stubPage(state, id);
        // Stubbed once more with the extra flag set; the cursor test below uses this page as an
        // overlay that draws nothing.
        stubPage(state, kPageTetris, true);
    }
};

TEST_F(FullLauncher, FourteenIconsInThreeRowsInTableOrder) {
    showPage(state, kPageAccess);
    renderTurn();
    // Cells are 58 pixels apart both ways, starting at 22, 8. The fourteenth icon is in the third
    // row, fourth column: 22 + 3 * 58 = 196 and 8 + 2 * 58 = 124.
    expectIcons(state, {{kPagePrimaryControl, 22, 8},
                        {kPageBrowser, 80, 8},
                        {kPageClock, 138, 8},
                        {kPageConfig, 196, 8},
                        {kPageExit, 254, 8},
                        {kPagePlaylistsShelf, 22, 66},
                        {kPageAlbumShelf, 80, 66},
                        {kPagePlaylists, 138, 66},
                        {kPagePlaylist, 196, 66},
                        {kPageSecondaryControl, 254, 66},
                        {kPageLorenz, 22, 124},
                        {kPageParticles, 80, 124},
                        {kPageRide, 138, 124},
                        {kPageTetris, 196, 124}});
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "launcher"));
    renderTurn();  // the icons are copied from what was kept
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "launcher"));
}

// The launcher looks at three playlists: the last, the displayed and the playing one. A track in
// any of them brings up the icon. Indexes 0, 1 and 2 are first, middle and last, so in the final
// case the track is in playlist 0 while the launcher looks at 1 and 2 only.
TEST_F(FullLauncher, TheMetaIconShowsWhileThePlaylistsItReadsHoldATrack) {
    PlaylistManager* manager = playlistManagerNew();
    ASSERT_NE(manager, nullptr);
    state->library.playlists = manager;
    Playlist* first = playlistManagerCreate(manager, "first");
    Playlist* middle = playlistManagerCreate(manager, "middle");
    Playlist* last = playlistManagerCreate(manager, "last");
    struct Case {
        const char* name;
        Playlist* filled;  // the one playlist holding a track
        int displayed, playing;
        bool shown;
    } cases[] = {
        {"no track anywhere", nullptr, 0, -1, false},
        {"the last playlist", last, 0, -1, true},
        {"the viewed one", middle, 1, -1, true},
        {"the playing one", first, 2, 0, true},
        {"only a playlist it does not read", first, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each case, so that a track left from the one before cannot bring up the
        // icon.
        for (Playlist* p : {first, middle, last}) playlistClear(p);
        if (c.filled != nullptr) playlistAdd(c.filled, "/m/a.mp3");
        state->library.displayedPlaylist = c.displayed;
        state->library.playingPlaylist = c.playing;
        showPage(state, kPageAccess);
        renderTurn();
        const std::vector<Spot> shown = shownIcons(state);
        // In table order right after the secondary media control.
        size_t meta = shown.size(), secondary = shown.size();
        // An index still equal to shown.size() after the loop means that the icon was not found.
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].page == kPageMeta) meta = i;
            if (shown[i].page == kPageSecondaryControl) secondary = i;
        }
        ASSERT_LT(secondary, shown.size());
        if (c.shown) {
            EXPECT_EQ(meta, secondary + 1);
        } else {
            EXPECT_EQ(meta, shown.size());
        }
    }
    // Taken out of the state before it is freed, so the fixture's teardown does not meet a
    // dangling pointer.
    state->library.playlists = nullptr;
    playlistManagerFree(manager);
}

TEST_F(FullLauncher, ModesSwitchOrOverlay) {
    showPage(state, kPageAccess);
    renderTurn();
    tap(80 + 10, 8 + 10);  // browser: switches
    EXPECT_EQ(currentPage(state), kPageBrowser);
    // The Browser has replaced the launcher, which must be current again to get the next tap.
    // After an overlay, closing it is enough.
    showPage(state, kPageAccess);
    tap(254 + 10, 66 + 10);  // secondary media control: over the launcher
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageSecondaryControl);
    setOverlay(state, kPageNone);
    tap(138 + 10, 66 + 10);  // the playlists: switches
    EXPECT_EQ(currentPage(state), kPagePlaylists);
}

TEST_F(FullLauncher, TheIconUnderTheCursorGetsItsShadowOnlyWithoutAnOverlay) {
    showPage(state, kPageAccess);
    state->cursor.mode = 1;
    state->cursor.x = 80 + 20;
    state->cursor.y = 8 + 20;
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "launcher-hover"));
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "launcher-hover"));

    // With an overlay up (one that draws nothing) the launcher draws plainly.
    // The pointer itself is drawn over every page; it is left out here so
    // that the launcher's own drawing is compared.
    state->pageImages.cursor = 0;
    // Drawn again without the pointer's picture, so that this copy and the next can differ only in
    // the shadow.
    renderTurn();
    // Copied because the next turn draws into the same frame. Row 240 is one past the last row and
    // marks the end.
    std::vector<uint32_t> hover(frameRow(state->display.mainFrame, 0),
                                frameRow(state->display.mainFrame, 240));
    setOverlay(state, kPageTetris);
    renderTurn();
    std::vector<uint32_t> plain(frameRow(state->display.mainFrame, 0),
                                frameRow(state->display.mainFrame, 240));
    EXPECT_NE(hover, plain);
    state->cursor.mode = 0;
    setOverlay(state, kPageNone);
    renderTurn();
    std::vector<uint32_t> noCursor(frameRow(state->display.mainFrame, 0),
                                   frameRow(state->display.mainFrame, 240));
    EXPECT_EQ(plain, noCursor);
}

}  // namespace

namespace {
// Delivers a key code straight to the display's handler. On the launcher 512 moves the mark
// forward, 256 moves it back, 4096 opens the marked icon and 2048 is Back.
void softKey(AppState* state, int code) {
    PixKeyCallbackRecord record{nullptr, state};
    displaySoftKey(code, &record);
}
}  // namespace

// A panel with only its keys: every icon is reached with the two keys that
// move the mark, opened with the third, and left with Back.
TEST_F(FullLauncher, EveryIconIsReachedOpenedAndLeftWithTheSoftKeysAlone) {
    showPage(state, kPageAccess);
    renderTurn();
    const std::vector<Spot> shown = shownIcons(state);
    ASSERT_FALSE(shown.empty());
    softKey(state, 512);
    EXPECT_EQ(launcherFocus(state), shown.front().page) << "the first press marks the first";
    softKey(state, 256);
    EXPECT_EQ(launcherFocus(state), shown.back().page) << "the ends wrap";
    for (const Spot& icon : shown) {
        SCOPED_TRACE(icon.page);
        // Works from wherever the mark was left by the icon before. One round of the grid is the
        // limit, so an icon that cannot be reached fails the check below and does not loop
        // forever.
        for (size_t n = 0; n < shown.size() && launcherFocus(state) != icon.page; ++n)
            softKey(state, 512);
        ASSERT_EQ(launcherFocus(state), icon.page);
        softKey(state, 4096);
        // These two open over the launcher and the others replace it, so the opened page is found
        // in a different place.
        const bool overlay = icon.page == kPageExit || icon.page == kPageSecondaryControl;
        EXPECT_EQ(overlay ? currentOverlay(state) : currentPage(state), icon.page);
        // One key leaves both kinds: it closes an overlay and also returns from a page that
        // replaced the launcher.
        softKey(state, 2048);
        EXPECT_EQ(currentPage(state), kPageAccess);
        EXPECT_EQ(currentOverlay(state), kPageNone);
        renderTurn();
    }
}

TEST_F(FullLauncher, TheMarkedIconHasTheHoverShadowUntilATouch) {
    showPage(state, kPageAccess);
    renderTurn();
    softKey(state, 512);
    softKey(state, 512);  // the Browser, second in the grid
    ASSERT_EQ(launcherFocus(state), kPageBrowser);
    renderTurn();
    // Its hover shadow, as the cursor over it would draw it (without the cursor).
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "launcher-focus"));
    tap(200, 200);  // no icon there, but the touch takes over
    // No icon belongs to kPageVideo, and here it means that nothing is marked.
    EXPECT_EQ(launcherFocus(state), kPageVideo);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "launcher"));
}

TEST_F(LauncherPage, TheExitQuestionIsAnsweredWithTheSoftKeys) {
    showPage(state, kPageAccess);
    renderTurn();
    // With only the clock and exit icons shown, the second press lands on exit.
    softKey(state, 512);
    softKey(state, 512);
    ASSERT_EQ(launcherFocus(state), kPageExit);
    softKey(state, 4096);
    ASSERT_EQ(currentOverlay(state), kPageExit);
    softKey(state, 8192);  // no
    EXPECT_EQ(currentOverlay(state), kPageNone);
    EXPECT_EQ(state->actions[kActionQuit].pendingCount.load(), 0);
    // The mark is still on the exit icon after the answer no, so one key opens the question again.
    softKey(state, 4096);
    ASSERT_EQ(currentOverlay(state), kPageExit);
    softKey(state, 4096);  // yes
    EXPECT_EQ(currentOverlay(state), kPageNone);
    // The answer only arms the quit action. No main loop turn runs here, so it is still pending
    // when it is counted.
    EXPECT_GT(state->actions[kActionQuit].pendingCount.load(), 0);
}
