// Page 3, the Browser: its picture over a fixed tree, paging and the thumb,
// the size texts and shown names, the action button that follows the
// selection, the filter and sort buttons, the soft keys, and the settings it
// takes at start and gives back.
#include "pages/browser_page.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "core/settings_apply.h"
#include "display/display.h"
#include "page_fixture.h"
#include "playlist/fs_model.h"
#include "support/temp_dir.h"
#include "ui/controls.h"
#include "ui/swatch.h"
#include "ui/text16.h"

namespace {

// Drives the page through taps and key events and checks the model behind it. SetUp leaves the
// page over the root as it opens; a case that needs known files calls useTree, fills media/ with
// dir and file, and then opens a folder.
class BrowserPageTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(tree.ok());
        page = browserPageData(state);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->model, nullptr);
        model = page->model;
        showPage(state, kPageBrowser);
    }

    // The tree's folder becomes the working directory (the skin is loaded
    // by then) and holds the one drive, "media", named relative to it: the
    // paths the page shows are the same in every run.
    void useTree() {
        ASSERT_EQ(mkdir(tree.file("media").c_str(), 0755), 0);
        ASSERT_EQ(chdir(tree.path().c_str()), 0);
        // Replaces what the model asks about the machine: one drive with the label "Music", and
        // "panel-pc", which becomes the name of the root.
        model->sources = {[] {
                              return std::vector<FsMount>{{"media", "/dev/sdz1", "ext4", "Music"}};
                          },
                          nullptr, [] { return std::string("panel-pc"); }};
        // The root is built again after the sources are changed, or it would not list the one
        // drive. The filter lets all files through, so a case sees each file it creates.
        setFilter(model, kFilterAll);
        buildRoot(model, &model->root);
    }
    // A file of `size` bytes (sparse) under media/.
    void file(const std::string& name, off_t size = 0) {
        const std::string path = tree.file("media/" + name);
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        // Sets the length without writing any data, so a file of 3 GB costs next to no disk space.
        ASSERT_EQ(ftruncate(fd, size), 0) << path;
        ::close(fd);
    }
    void dir(const std::string& name) {
        ASSERT_EQ(mkdir(tree.file("media/" + name).c_str(), 0755), 0);
    }
    void open(const char* path) { ASSERT_GE(navigateTo(model, path), 1) << path; }

    int first() { return model->current->firstRow; }
    bool shown(int id) { return isControlEnabled(controlListOf(&state->ui, kPageBrowser), id); }
    // Which of the four action buttons shows, -1 none.
    int action() {
        int found = -1;
        // All four buttons are looked at even after one is found, so that two showing at once fail
        // the case instead of hiding each other.
        for (int id : {kBrView, kBrDvd, kBrPlay, kBrLoad})
            if (shown(id)) {
                EXPECT_EQ(found, -1) << "two action buttons";
                found = id;
            }
        return found;
    }
    // Goes through a real tap on the middle of the button, so position and hit test are checked
    // along with the action. A button that is not showing fails the case instead of being pressed
    // unseen.
    void press(int id) {
        const Control* c = controlAt(&state->ui, kPageBrowser, id);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(shown(id)) << "control " << id;
        tap(controlX(c) + controlWidth(c) / 2, controlY(c) + controlHeight(c) / 2);
    }
    // Taps the row showing `text` (rendering first, so the rows are there).
    void tapRow(const std::string& text) {
        renderTurn();
        for (int i = 0; i < page->list.rowsShown; ++i) {
            const BrowserRow& row = page->list.rows[i];
            // Compares with the text as drawn, not with the name on disk; for a name that is not
            // UTF-8 the two differ.
            if (text == row.text) {
                tap(row.x + 2, row.y + 3);
                // Returns at once, because the tap may have opened another folder, and the
                // remaining rows would no longer fit it.
                return;
            }
        }
        ADD_FAILURE() << "no row " << text;
    }
    // `y` counts from the top of the thumb's control. The event goes straight to the page's input
    // function, so a drag or release can also lie outside the control.
    int32_t thumb(int32_t kind, int y) {
        const Control* c = controlAt(&state->ui, kPageBrowser, kBrThumb);
        InputEvent ev{};
        ev.x = controlX(c) + 4;
        ev.y = controlY(c) + y;
        ev.interval = 1000;
        // Only a press begins a new gesture; the drags and the release that follow carry the same
        // id and so belong to it.
        if (kind == kEventPress) ++gesture;
        ev.gestureId = gesture;
        return browserPageInput(&ev, kind, state);
    }

    TempDir tree;
    BrowserPageData* page = nullptr;
    BrowserModel* model = nullptr;
};

TEST_F(BrowserPageTest, OpensOverTheRootWithAudioSortedByNameAndTheCloseButton) {
    EXPECT_EQ(state->library.browser, model);
    EXPECT_EQ(model->current, &model->root);
    EXPECT_EQ(model->filterId, kFilterAudio);
    EXPECT_EQ(model->sortId, kSortNameA);
    EXPECT_TRUE(shown(kBrFilterFirst + kFilterAudio));
    EXPECT_TRUE(shown(kBrSortFirst + kSortNameA));
    EXPECT_TRUE(shown(kBrClose));
    EXPECT_EQ(action(), -1);
    // 196 px of list in rows of 13 + 2 px, 2 px apart.
    EXPECT_EQ(page->list.rowHeight, 15);
    // A row and its gap take 17 px: 11 rows need 187 px, and a twelfth would not fit into 196.
    EXPECT_EQ(page->list.rowsPerPage, 11);
    EXPECT_EQ(browserTrackLength(page), 144);
}

TEST_F(BrowserPageTest, TheRootShowsTheComputerItsDrivesWithLabelsAndThePseudoEntries) {
    useTree();
    renderTurn();
    std::vector<std::string> rows;
    for (int i = 0; i < page->list.rowsShown; ++i) rows.push_back(page->list.rows[i].text);
    // The drive shows its label with the path in brackets, and the two pseudo entries follow it.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Music (media)", "DirectShow module", "Desktop module"}));
    // Pseudo entries are drawn in another swatch colour than drives, 3 instead of 1.
    EXPECT_EQ(page->list.rows[2].colour, swatchColour(&state->ui, kPageBrowser, 3));
    EXPECT_EQ(page->list.rows[0].colour, swatchColour(&state->ui, kPageBrowser, 1));
}

TEST_F(BrowserPageTest, ReferencePictureOfAFolder) {
    useTree();
    dir("Albums");
    dir("Albums/Harbour Lights");
    dir("Albums/Salt and Stone");
    // The sizes lie on both sides of the size text's limits: 1024 is still written in bytes and
    // 1025 is not, and 102401 is just past the last size in K with a decimal. With the two folders
    // there are 13 entries, more than the 11 rows of a page.
    const struct {
        const char* name;
        off_t size;
    } files[] = {
        {"Albums/01 Morning Tide.mp3", 1024},
        {"Albums/02 Pier at Dusk.flac", 1025},
        {"Albums/03 Long Night.wav", 102401},
        {"Albums/04 Sea Glass.ogg", 1 << 20},
        {"Albums/05 Caf\xE9 Lumi\xE8re.mp3", 5 << 20},  // Latin-1 bytes: not UTF-8
        {"Albums/06 Tidal Archive.flac", 300 << 20},
        {"Albums/07 The Whole Concert.mkv", 3ll << 30},
        {"Albums/08 Lighthouse.png", 48213},
        {"Albums/09 Evening Set.m3u8", 310},
        {"Albums/10 Notes.txt", 12},
        {"Albums/11 Outro.mp3", 800000},
    };
    for (const auto& f : files) file(f.name, f.size);
    open("media/Albums");
    // A selected row belongs to the picture, together with the play button it brings up; the turn
    // rendered afterwards draws both.
    tapRow("04 Sea Glass.ogg");
    EXPECT_EQ(action(), kBrPlay);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "browser_folder"));
}

TEST_F(BrowserPageTest, ShowsNothingWhileIdle) {
    renderTurn();
    // With this at 0 the page counts as idle. The frame is cleared next, because it still holds
    // the picture of the turn before, and then only the page's own render runs, so a lit byte can
    // come from nowhere else.
    state->timing.activityArmed.store(0);
    clearFrame();
    browserPageRender(state, state->display.mainFrame, page);
    for (size_t i = 0; i < state->display.mainFrame->bufferLength; ++i)
        ASSERT_EQ(state->display.mainFrame->pixels[i], 0) << "byte " << i;
}

TEST_F(BrowserPageTest, PagingStopsAtTheFirstEntryAndAtTheLastFullPage) {
    useTree();
    dir("big");
    // Numbers from 100 to 129 all have three digits, so the order by name is the order by number.
    for (int i = 0; i < 30; ++i) file("big/" + std::to_string(100 + i) + ".mp3");
    dir("small");
    for (int i = 0; i < 5; ++i) file("small/" + std::to_string(i) + ".mp3");
    open("media/big");
    renderTurn();
    // With 30 files and 11 rows the last full page starts at 30 - 11 = 19. Down goes 0, 11, then
    // 22 cut to 19; up goes 19, 8, then -3 cut to 0. The repeated presses check that the ends
    // hold.
    const int steps[][2] = {{kBrPageDown, 11}, {kBrPageDown, 19}, {kBrPageDown, 19},
                            {kBrPageUp, 8},    {kBrPageUp, 0},    {kBrPageUp, 0}};
    for (const auto& step : steps) {
        press(step[0]);
        EXPECT_EQ(first(), step[1]) << "after control " << step[0];
    }
    // The panel's two lower soft keys press the same buttons.
    PixKeyCallbackRecord record{nullptr, state};
    // 8192 acts as page down and 4096 as page up, with the same steps as the buttons on the page.
    displaySoftKey(8192, &record);
    EXPECT_EQ(first(), 11);
    displaySoftKey(4096, &record);
    EXPECT_EQ(first(), 0);

    open("media/small");
    // 5 - 11 is negative, so the last full page has to be held at 0 here.
    press(kBrPageDown);
    EXPECT_EQ(first(), 0) << "a folder smaller than a page never scrolls";
    renderTurn();
    EXPECT_EQ(page->list.rowsShown, 5);
}

TEST_F(BrowserPageTest, TheThumbDraggedToTheEndsShowsTheFirstEntryAndTheLastFullPage) {
    useTree();
    for (int i = 0; i < 30; ++i) file(std::to_string(100 + i) + ".mp3");
    open("media");
    renderTurn();
    // Starts the gesture about halfway along the 144 px track, so that the drag to 0 has a way to
    // go.
    thumb(kEventPress, 70);
    EXPECT_GT(first(), 0);
    thumb(kEventDrag, 0);
    EXPECT_EQ(first(), 0);
    // The full track length stands for the last full page, not for the last entry: 19 and not 29.
    thumb(kEventDrag, browserTrackLength(page));
    EXPECT_EQ(first(), 30 - 11);
    thumb(kEventRelease, 2000);  // far below: off the thumb, nothing changes
    EXPECT_EQ(first(), 30 - 11);
    renderTurn();
    // The last of the 11 rows shows entry 19 + 10 = 29, which is 129.mp3.
    EXPECT_EQ(page->list.rows[10].text, std::string("129.mp3"));
}

TEST_F(BrowserPageTest, SizeTexts) {
    // A unit is kept up to and including 1024 of it, so 1024 stays in bytes and 1 << 20 is 1024K.
    // There is one decimal up to exactly 100.0 and none above: 102400 gives 100.0K, 102401 gives
    // 100K. G is the largest unit, so 5 << 40 is 5120G.
    const struct {
        uint64_t size;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1024, "1024"},
        {1025, "1.0K"},
        {102400, "100.0K"},
        {102401, "100K"},
        {1 << 20, "1024K"},
        {(1 << 20) + (1 << 19), "1.5M"},
        {0x6400000, "100.0M"},
        {0x6400001, "100M"},
        {1ull << 30, "1024M"},
        {3ull << 30, "3.0G"},
        {25ull << 32, "100.0G"},
        {(25ull << 32) + 1, "100G"},
        {5ull << 40, "5120G"},
    };
    for (const auto& c : cases) {
        char text[31];
        browserSizeText(c.size, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.size;
    }
}

// The display library's rule, so that the Playlist page and the console
// show the same name: a byte that is no part of a UTF-8 character is read
// as Latin-1.
TEST_F(BrowserPageTest, NamesThatAreNotUtf8ShowTheirBytesAsLatin1) {
    // Each stray byte becomes a character of its own: E9 turns into C3 A9, and FF into C3 BF. The
    // last three names look like UTF-8 at first but are not valid, so they too are read byte by
    // byte.
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"plain.mp3", "plain.mp3"},
        {"caf\xC3\xA9.mp3", "caf\xC3\xA9.mp3"},
        {"caf\xE9.mp3", "caf\xC3\xA9.mp3"},
        {"pic_\xFF\xFE.jpg", "pic_\xC3\xBF\xC3\xBE.jpg"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // overlong "/"
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // a surrogate
        {"end\xE2\x82", "end\xC3\xA2\xC2\x82"},        // cut inside a character
    };
    for (const auto& c : cases) {
        char out[64];
        browserShownText(c.name, out, sizeof out);
        EXPECT_STREQ(out, c.shown);
        // The same names go through the console's conversion and back, so a change to only one of
        // the two rules fails here.
        const std::u16string wide = utf8ToText16(c.name);  // as the console reads it
        EXPECT_EQ(text16ToUtf8(wide.data(), wide.size()), c.shown);
    }
    char small[6];
    // Six bytes leave five for text. "ab" and the first two-byte character make 4; the second
    // would need 6, so it is dropped whole and 4 is returned.
    EXPECT_EQ(browserShownText("ab\xC3\xA9\xC3\xA9", small, sizeof small), 4u);
    EXPECT_STREQ(small, "ab\xC3\xA9") << "cut at a whole character";
}

TEST_F(BrowserPageTest, ANameThatIsNotUtf8StillOpens) {
    useTree();
    dir("Caf\xE9");
    file("Caf\xE9/song.mp3");
    open("media");
    // The row is found by its shown text, but the model has to keep the bytes from disk: a path
    // made from the shown text would name a file that does not exist.
    tapRow("Caf\xC3\xA9");
    ASSERT_EQ(model->current->name, "Caf\xE9");
    ASSERT_EQ(model->current->files.size(), 1u);
    tapRow("song.mp3");
    EXPECT_EQ(entryPath(model->selected), "media/Caf\xE9/song.mp3");
}

TEST_F(BrowserPageTest, TheViewButtonShowsTheImageOverTheVideoPage) {
    useTree();
    file("a.mp3");
    file("c.png");
    open("media");
    tapRow("c.png");
    ASSERT_EQ(action(), kBrView);
    press(kBrView);
    // The image page is an overlay, so the page below it has become the video page and is no
    // longer the browser.
    EXPECT_EQ(currentPage(state), kPageVideo);
    EXPECT_EQ(currentOverlay(state), kPageImage);
    EXPECT_EQ(model->filterId, 3) << "the browser now lists images only";
}

TEST_F(BrowserPageTest, TheActionButtonFollowsTheSelection) {
    useTree();
    file("a.mp3");
    file("b.m3u8");
    file("c.png");
    dir("VIDEO_TS");
    file("VIDEO_TS/VIDEO_TS.IFO");
    file("VIDEO_TS/VTS_01_1.VOB");
    open("media");
    // The steps build on one another. From b.m3u8 to c.png to a.mp3 the button changes without
    // anything being unselected in between. VIDEO_TS is a folder and is entered by the tap, which
    // is why the next step leaves it with the parent button.
    const struct {
        const char* row;  // tapped; null: the parent button
        int action;
    } steps[] = {
        {"a.mp3", kBrPlay},   {"a.mp3", -1},  // tapped again: unselected
        {"b.m3u8", kBrLoad},  {"c.png", kBrView}, {"a.mp3", kBrPlay},
        {"VIDEO_TS", kBrDvd}, {nullptr, -1},
    };
    for (const auto& s : steps) {
        if (s.row != nullptr)
            tapRow(s.row);
        else
            press(kBrParent);
        EXPECT_EQ(action(), s.action) << (s.row != nullptr ? s.row : "parent");
    }
    EXPECT_EQ(model->current->name, "media");
    press(kBrParent);
    EXPECT_EQ(model->current, &model->root);
    press(kBrParent);
    EXPECT_EQ(model->current, &model->root) << "the root has no parent";
}

// A file chosen in one folder is not played from another: leaving its
// folder, by a subfolder or the parent button, lets go of it.
TEST_F(BrowserPageTest, LeavingTheFolderOfTheSelectionLetsGoOfIt) {
    useTree();
    file("a.mp3");
    dir("sub");
    file("sub/b.mp3");
    open("media");
    // Going into "sub" and back shows that the selection does not return with the folder; a.mp3
    // has to be tapped again. The last step goes up to the root, whose name "panel-pc" comes from
    // useTree.
    const struct {
        const char* row;  // tapped; null: the parent button
        const char* folder;
        int action;
    } steps[] = {
        {"a.mp3", "media", kBrPlay}, {"sub", "sub", -1},        {nullptr, "media", -1},
        {"a.mp3", "media", kBrPlay}, {nullptr, "panel-pc", -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.row != nullptr ? s.row : "parent");
        if (s.row != nullptr)
            tapRow(s.row);
        else
            press(kBrParent);
        EXPECT_EQ(model->current->name, s.folder);
        EXPECT_EQ(action(), s.action);
        EXPECT_EQ(model->selected != nullptr, s.action != -1);
        // The remembered name has to go together with the pointer, so both are checked at each
        // step.
        EXPECT_EQ(model->selectedName.empty(), s.action == -1);
    }
}

// A row answers anywhere on its line, not only on its text: a drive named
// "/" is a few pixels wide.
TEST_F(BrowserPageTest, ARowAnswersAcrossTheWholeList) {
    useTree();
    file("a.mp3");
    open("media");
    press(kBrParent);  // the root: its one drive row
    ASSERT_EQ(model->current, &model->root);
    renderTurn();
    ASSERT_GE(page->list.rowsShown, 1);
    // A copy, because each renderTurn in the loop writes the rows anew while the spots still
    // depend on this one.
    const BrowserRow row = page->list.rows[0];
    const BrowserListView& v = page->list;
    const struct {
        const char* where;
        int x, y;
    } spots[] = {
        {"far right of the text", v.x + v.width - 2, row.y + 2},
        {"on the size column", v.x + 2, row.y + 2},
        {"just above the next row", row.right + 20, row.y + v.rowHeight + v.spacing - 1},
    };
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.where);
        // Each tap that works opens the drive, so the root is made current and drawn again before
        // the next spot is tried.
        fsSetCurrent(model, &model->root);
        renderTurn();
        tap(spot.x, spot.y);
        EXPECT_EQ(model->current->name, "media");
    }
}

// The first and the last row of a full page answer where their text is
// drawn: from half the gap above their letters to half the gap below,
// and no further out.
TEST_F(BrowserPageTest, TheFirstAndLastRowsAnswerWhereTheyAreDrawn) {
    useTree();
    // 13 files are more than the 11 rows, so the page is full and its last row lies at the bottom
    // of the list.
    for (int i = 0; i < 13; ++i) file("song " + std::to_string(10 + i) + ".mp3");
    open("media");
    renderTurn();
    const BrowserListView& v = page->list;
    ASSERT_EQ(v.rowsShown, v.rowsPerPage);
    const Frame* frame = state->display.mainFrame;
    const int step = v.rowHeight + v.spacing;
    for (const int index : {0, v.rowsShown - 1}) {
        SCOPED_TRACE(index);
        const BrowserRow row = v.rows[index];
        const FsEntry* file = row.file;
        // The row's letters: the lit lines around the middle of its step.
        auto lit = [&](int y) {
            for (int x = row.x; x < row.x + 60; ++x) {
                const uint32_t p = frame->ops->getPixel(frame, x, y);
                if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) > 300) return true;
            }
            return false;
        };
        // Starts at the middle of the row's step and grows up and down while the lines stay lit,
        // so the edges come from the drawn picture and not from the layout's own numbers.
        int top = row.y + step / 2, bottom = top;
        ASSERT_TRUE(lit(top));
        while (lit(top - 1)) --top;
        while (lit(bottom + 1)) ++bottom;
        // Half of what the letters leave free: with letters 9 lines high it is (17 - 9) / 2 = 4.
        // Taps 4 lines beyond the letters must hit and taps 6 lines beyond must miss; the line
        // between is not tested, as the division may round.
        const int half = (step - (bottom - top + 1)) / 2;
        const struct {
            int y;
            bool hits;
        } taps[] = {{top, true},           {bottom, true},          {top - half, true},
                    {bottom + half, true}, {top - half - 2, false}, {bottom + half + 2, false}};
        for (const auto& t : taps) {
            SCOPED_TRACE(t.y);
            renderTurn();
            tap(row.x + 10, t.y);
            EXPECT_EQ(model->selected == file, t.hits);
            // A tap outside this row may have selected its neighbour. A second tap on the same
            // spot takes back whichever row was hit, so each tap starts with nothing selected.
            if (model->selected != nullptr) {
                renderTurn();
                tap(row.x + 10, t.y);  // taken back
            }
            ASSERT_EQ(model->selected, nullptr);
        }
    }
}

TEST_F(BrowserPageTest, ATapAfterTheTreeWasRebuiltElsewhereOpensNothingStale) {
    useTree();
    file("a.mp3");
    open("media");
    renderTurn();
    // Copied before the rebuild, to tap later where the row was last drawn.
    const BrowserRow row = page->list.rows[0];
    ASSERT_EQ(std::string(row.text), "a.mp3");
    // The command line or a hand-off rebuilds the tree between two frames:
    // the rows drawn before point at freed entries.
    refreshTree(model, model->current);
    // Nothing has been rendered since the rebuild, so the tap has to be dropped: following the old
    // row would use a freed entry.
    tap(row.x + 2, row.y + 3);
    EXPECT_EQ(model->selected, nullptr);
    // tapRow renders first, which fills the rows from the new tree.
    tapRow("a.mp3");
    EXPECT_NE(model->selected, nullptr) << "once drawn again the row opens";
}

TEST_F(BrowserPageTest, FilterAndSortButtonsCycleThroughEveryValueAndBack) {
    useTree();
    for (const char* name : {"b.mkv", "c.m3u8", "d.png", "e.txt"}) file(name);
    file("a.mp3", 100);
    file("big.flac", 5000);
    file("small.flac", 10);
    open("media");
    // Begins the round at audio, so that six presses end there again. The refresh is needed
    // because the folder was read through the filter that useTree had set.
    setFilter(model, kFilterAudio);
    refreshTree(model, model->current);
    // Each press reads the folder again through the next filter.
    const struct {
        int filter;
        size_t files;
    } filters[] = {{kFilterVideo, 1}, {kFilterPlaylists, 1}, {kFilterImage, 1},
                   {kFilterMedia, 5}, {kFilterAll, 7},       {kFilterAudio, 3}};
    for (const auto& f : filters) {
        // Each filter has its own icon and only the current one shows, so the button to press is
        // found from the current filter; press fails if another icon is up.
        press(kBrFilterFirst + model->filterId);
        EXPECT_EQ(model->filterId, f.filter);
        EXPECT_EQ(model->current->name, "media") << "the same folder stays open";
        EXPECT_EQ(model->current->files.size(), f.files) << "filter " << f.filter;
        for (int i = 0; i < kFilterCount; ++i)
            EXPECT_EQ(shown(kBrFilterFirst + i), i == f.filter) << "icon " << i;
    }
    // The n-th press must reach the n-th order after kSortNameA, wrapping at kSortCount, so the
    // last round is back at the start.
    for (int n = 1; n <= kSortCount; ++n) {
        press(kBrSortFirst + model->sortId);
        const int expected = (kSortNameA + n) % kSortCount;
        EXPECT_EQ(model->sortId, expected);
        for (int i = 0; i < kSortCount; ++i)
            EXPECT_EQ(shown(kBrSortFirst + i), i == expected) << "icon " << i;
        // The filter loop ended on audio, so the empty files are not listed. Of 100, 5000 and 10
        // bytes, big.flac leads when falling and small.flac when rising.
        if (expected == kSortSizeD) {
            EXPECT_EQ(model->current->files[0]->name, "big.flac");
        }
        if (expected == kSortSizeA) {
            EXPECT_EQ(model->current->files[0]->name, "small.flac");
        }
    }
    EXPECT_EQ(model->sortId, kSortNameA);
}

TEST_F(BrowserPageTest, SettingsAreAppliedAtStartAndWrittenBackWithTheShortcuts) {
    useTree();
    const std::string config = tree.file("config.cfg");
    // The stream is a temporary that is closed at the end of this statement, so the whole text is
    // on disk before settingsLoad reads it.
    std::ofstream(config) << "[browser]\n"
                             "filterby = image\n"
                             "sortby = sized\n"
                             "shortcut1 = "
                          << tree.file("media") << "<|>Tunes\n"
                          << "shortcut2 = /tmp<|>x\n";  // a one-letter label is not taken
    SettingsFile* settings = settingsLoad(config.c_str());
    ASSERT_NE(settings, nullptr);
    settingsApplyValues(state, settings);
    browserPageApplySettings(state, settingsBrowser(settings));
    EXPECT_EQ(model->filterId, kFilterImage);
    EXPECT_EQ(model->sortId, kSortSizeD);
    EXPECT_TRUE(shown(kBrFilterFirst + kFilterImage));
    // Only the first shortcut counts. "<|>" parts the path from the label, here the folder media
    // from "Tunes".
    ASSERT_EQ(model->shortcutCount, 1);
    int tunes = 0;
    // Counts instead of stopping at the first match, so a shortcut entered twice fails too. The
    // node keeps the path as its name and the label as its shown name.
    for (const FsNode* d : model->root.dirs)
        if (d->displayName == "Tunes" && d->name == tree.file("media")) ++tunes;
    EXPECT_EQ(tunes, 1) << "the shortcut stands in the root";

    // One press on each button changes both values, so the dump below cannot pass with the values
    // that were loaded: image becomes media and sized becomes typea.
    press(kBrFilterFirst + kFilterImage);
    press(kBrSortFirst + kSortSizeD);
    browserPageStoreSettings(state, settingsBrowser(settings));
    settingsStore(state, settings);
    const std::string dump = settingsDump(settings);
    EXPECT_NE(dump.find("filterby = media \t;"), std::string::npos) << dump;
    EXPECT_NE(dump.find("sortby = typea \t;"), std::string::npos) << dump;
    // Nothing touched the shortcut, yet it has to come out of the store as it went in, with both
    // path and label.
    EXPECT_NE(dump.find("shortcut1 = " + tree.file("media") + "<|>Tunes\n"), std::string::npos)
        << dump;
    settingsFree(settings);
}

}  // namespace
