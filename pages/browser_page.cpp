// The Browser page's life (open, close), its buttons, and the settings it
// takes at start-up and gives back at shutdown.
#include "pages/browser_page.h"

#include <algorithm>
#include <new>

#include "config/settings_file.h"
#include "core/actions.h"
#include "core/pages.h"
#include "pages/browser_page_internal.h"
#include "playlist/fs_model.h"
#include "ui/area_cache.h"
#include "ui/controls.h"
#include "ui/swatch.h"

namespace {

// The list's place on the page and the size browsebase.png is laid out for
// (used when the image is missing).
constexpr int kListX = 23;
constexpr int kListY = 35;
constexpr int kBaseWidth = 244;
constexpr int kBaseHeight = 206;
constexpr int kRowSpacing = 2;
constexpr int kColumnInset = 55;  // the button column starts this far from the right edge
// The column starts at kListY - 2 = 33, so its four places lie at y = 33, 82, 131 and 180.
constexpr int kRowGap = 49;       // from one button of the column to the next

struct Button {
    int32_t id;
    const char* image;
    const char* highlight;
};

// All four share the column's top place and start hidden; browserSyncButtons shows at most one, so
// they never cover each other.
const Button kActionButtons[] = {
    {kBrView, "view.png", "viewhl.png"},
    {kBrDvd, "dvdplay.png", "dvdplayhl.png"},
    {kBrPlay, "play.png", "playhl.png"},
    {kBrLoad, "load.png", "loadhl.png"},
};
// Indexed by filterId: entry f belongs to control kBrFilterFirst + f, so the order here must match
// the filter numbers.
const char* const kFilterIcons[kFilterCount] = {"audio.png", "video.png", "m3u8.png",
                                                "image.png", "media.png", "all.png"};
// Indexed by sortId in the same way, from kBrSortFirst.
const char* const kSortIcons[kSortCount] = {"unsorted.png",    "name_up.png",     "name_dn.png",
                                            "modified_up.png", "modified_dn.png", "created_up.png",
                                            "created_dn.png",  "size_up.png",     "size_dn.png",
                                            "type_up.png",     "type_dn.png"};

// One control: its images, its place, whether it shows now.
Control* build(AppState* state, ControlList* list, int32_t id, const char* image,
               const char* highlight, int x, int y, bool enabled, bool repeat) {
    // The id doubles as the index into the list, so it must stay below kBrControlCount.
    Control* c = &list->controls[id];
    loadControlImages(&state->ui, c, image, highlight);
    setControl(c, id, enabled, repeat, kEffectNone, brpage::controlHandler);
    setHoverShadow(c, swatchColour(&state->ui, kPagePlaylist, 1), 2, 1, 1);
    moveControl(c, x, y);
    return c;
}

// Reads the list's geometry, so browserPageOpen fills that in first. The button sizes measured
// here are what browserTrackLength later subtracts.
void buildControls(AppState* state, BrowserPageData* page, const Frame* frame) {
    ControlList* list = createControlList(&state->ui, kPageBrowser, kBrControlCount);
    if (list == nullptr) return;
    const BrowserListView& v = page->list;
    const int x = frame->width - kColumnInset;
    for (const Button& b : kActionButtons)
        build(state, list, b.id, b.image, b.highlight, x, kListY - 2, false, false);
    build(state, list, kBrClose, "close.png", nullptr, x, kListY - 2 + kRowGap, true, false);
    // Every filter icon lies on the same spot, and the sort icons below do likewise. A press
    // therefore always lands on the icon of the current setting.
    for (int f = 0; f < kFilterCount; ++f)
        build(state, list, kBrFilterFirst + f, kFilterIcons[f], nullptr, x,
              kListY - 2 + 2 * kRowGap, false, false);
    for (int s = 0; s < kSortCount; ++s)
        build(state, list, kBrSortFirst + s, kSortIcons[s], nullptr, x, kListY - 2 + 3 * kRowGap,
              false, false);
    build(state, list, kBrParent, "bpathback.png", "bpathbackhl.png", v.x + 5, 0, true, false);
    const Control* up = build(state, list, kBrPageUp, "up.png", "uphl.png", 2, v.y, true, false);
    page->upWidth = controlWidth(up);
    page->upHeight = controlHeight(up);
    // The thumb control begins 6 pixels below the up button, the same gap that browserTrackLength
    // allows for at each end. It is the one control built with repeat on.
    build(state, list, kBrThumb, "bsbar.png", "bsbarhl.png", 1, v.y + page->upHeight + 6, true,
          true);
    // Built at y = 0 first, because its final place is measured from the list's bottom edge and
    // needs the height of the loaded image.
    Control* down = build(state, list, kBrPageDown, "down.png", "downhl.png", 2, 0, true, false);
    page->downHeight = controlHeight(down);
    moveControl(down, 2, v.y + v.height - page->downHeight - 1);
}

bool isImageName(const char* name) {
    return matchesExtensions(name, fsFilterTable(kFilterImage)) != 0;
}

// The action that fits what is chosen: the DVD folder shown, else the
// selected file by its kind; -1 for none.
int actionFor(AppState* state, const BrowserModel* model) {
    // The null test matters: without it a tree with no DVD folder and no current folder would
    // compare equal and offer the DVD button.
    if (model->dvd != nullptr && model->current == model->dvd) return kBrDvd;
    const FsEntry* file = model->selected;
    if (file == nullptr) return -1;
    // Tested before the name, so a pseudo entry gets the play button whatever its extension.
    if (file->attributes & kFsAttrPseudo) return kBrPlay;
    // The viewer's button shows only once there is a viewer to hand to.
    if (isImageName(file->name.c_str())) return pageIsOpen(state, kPageImage) ? kBrView : -1;
    if (isPlaylistFile(file->name.c_str())) return kBrLoad;
    return kBrPlay;
}

// Moves the first visible row by `rows` and clamps it so that the last page stays full. With 30
// entries and 11 rows a page, the last start is 19: paging down from 11 gives 22, cut to 19. A
// folder shorter than a page stays at 0.
void scrollBy(BrowserModel* model, int rows, int pageRows) {
    FsNode* node = model->current;
    const int last = std::max(0, brpage::entryCount(model) - pageRows);
    node->firstRow = std::max(0, std::min(last, node->firstRow + rows));
}

// The thumb follows the finger: its middle goes where the finger is.
void dragThumb(BrowserPageData* page, int y) {
    BrowserModel* model = page->model;
    const int t = brpage::entryCount(model);
    const int track = browserTrackLength(page);
    // An empty or absent folder counts 0 entries, so this also keeps the division and the use of
    // model->current below from running without one.
    if (t == 0 || track <= 0) return;
    const float rowsPerPixel = static_cast<float>(t) / static_cast<float>(track);
    const int n = page->list.rowsPerPage;
    // Half a page, turned into pixels, is taken off y before scaling back to rows. With 100
    // entries, a 200 pixel track and 10 rows a page, a pixel is 0.5 rows; y = 60 gives (60 - 10) *
    // 0.5 = row 25. The clamp below handles both ends of the track.
    const int first =
        static_cast<int>((static_cast<float>(y) - n * 0.5f / rowsPerPixel) * rowsPerPixel);
    model->current->firstRow = std::max(0, std::min(std::max(0, t - n), first));
}

// Serves both the normal close and an open that failed halfway, so the arrays may still be null.
// The pointers are reset afterwards, and a null model is what makes the page's other entry points
// return early.
void freePage(BrowserPageData* page) {
    if (page->model != nullptr) browserModelFree(page->model);
    delete page->model;
    page->model = nullptr;
    delete[] page->list.rows;
    page->list.rows = nullptr;
    for (int i = 0; page->texts != nullptr && i < page->textCount; ++i)
        lDeleteFrame(page->texts[i].image);
    delete[] page->texts;
    page->texts = nullptr;
    areaCacheFree(page->backdrop);
    page->backdrop = nullptr;
}

}  // namespace

namespace brpage {

int entryCount(const BrowserModel* model) {
    const FsNode* node = model->current;
    return node != nullptr ? static_cast<int>(node->dirs.size() + node->files.size()) : 0;
}

// Works in two stages: the first switch handles the buttons that open, load or leave and returns
// without the render hold; the second changes the tree or the scroll position under it.
int controlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)control;
    (void)kind;
    BrowserPageData* page = browserPageData(state);
    if (page == nullptr || page->model == nullptr) return 0;
    BrowserModel* model = page->model;
    // Any filter icon means "next filter" and any sort icon "next order", so each range is folded
    // to its first id to fit one case label.
    if (id >= kBrFilterFirst && id < kBrFilterFirst + kFilterCount) id = kBrFilterFirst;
    if (id >= kBrSortFirst && id < kBrSortFirst + kSortCount) id = kBrSortFirst;
    switch (id) {
        case kBrView:
            viewSelected(state, page);
            return 0;
        case kBrDvd:
        case kBrPlay:
            // Opening a medium can take long: the main thread does it, and
            // the thread that delivered the press is free for the next one.
            page->pendingOpen.store(id + 1);
            // The request is stored before the action is armed, so the main thread finds it when
            // the action runs. A second press before then replaces the first.
            scheduleAction(state, kActionBrowserOpen, 0);
            eventSet(state->loop.tickEvent);
            return 0;
        case kBrLoad:
            loadSelected(state, page);
            return 0;
        case kBrClose:
            goBack(state);
            setOverlay(state, kPageNone);
            return 0;
        default:
            break;
    }
    // Held until the function returns, so the renderer sees the tree and the buttons change
    // together.
    RenderHold hold(state);
    switch (id) {
        case kBrFilterFirst:
            // The new filter decides what the folders hold: read them again.
            setFilter(model, (model->filterId + 1) % kFilterCount);
            refreshTree(model, model->current);
            break;
        case kBrSortFirst:
            setSort(model, (model->sortId + 1) % kSortCount);
            // A new order leaves the folders' contents as they are, so the whole tree is sorted in
            // place from the root and nothing is read again.
            sortTree(model, &model->root);
            break;
        case kBrParent: {
            FsNode* node = model->current;
            // A folder flagged as root ends the climb even if it has a parent.
            if (node->parent != nullptr && !(node->flags & kFsNodeRoot))
                fsSetCurrent(model, node->parent);
            break;
        }
        case kBrPageUp:
            scrollBy(model, -page->list.rowsPerPage, page->list.rowsPerPage);
            break;
        case kBrPageDown:
            scrollBy(model, page->list.rowsPerPage, page->list.rowsPerPage);
            break;
        case kBrThumb:
            if (event != nullptr) dragThumb(page, event->y);
            break;
        default:
            break;
    }
    // Filter, order or folder may have changed, and with them the button that fits the selection.
    browserSyncButtons(state, page);
    return 0;
}

}  // namespace brpage

void browserPageOpenPending(AppState* state) {
    BrowserPageData* page = browserPageData(state);
    if (page == nullptr || page->model == nullptr) return;
    // The exchange takes the request and clears it in one step, so one press opens one medium.
    // With nothing pending, 0 - 1 = -1 matches neither button.
    const int32_t id = page->pendingOpen.exchange(0) - 1;
    if (id == kBrDvd) brpage::playDvd(state, page);
    if (id == kBrPlay) brpage::playSelected(state, page);
}

BrowserPageData* browserPageData(AppState* state) {
    return static_cast<BrowserPageData*>(pageData(state, kPageBrowser));
}

// The 12 is a 6 pixel gap at each end. A list 196 high with two 20 pixel buttons leaves 196 - 20 -
// 20 - 12 = 144.
int browserTrackLength(const BrowserPageData* page) {
    return page->list.height - page->upHeight - page->downHeight - 12;
}

void browserSyncButtons(AppState* state, BrowserPageData* page) {
    ControlList* list = controlListOf(&state->ui, kPageBrowser);
    const BrowserModel* model = page->model;
    if (list == nullptr || model == nullptr) return;
    for (int f = 0; f < kFilterCount; ++f)
        showListControl(list, kBrFilterFirst + f, f == model->filterId);
    for (int s = 0; s < kSortCount; ++s)
        showListControl(list, kBrSortFirst + s, s == model->sortId);
    // -1 equals no button's id, so the loop then hides all four.
    const int action = actionFor(state, model);
    for (const Button& b : kActionButtons) showListControl(list, b.id, b.id == action);
}

int32_t browserPageOpen(AppState* state, Frame* frame, void* data) {
    BrowserPageData* page = static_cast<BrowserPageData*>(data);
    const Frame* base = loadSkinImage(&state->ui, "browsebase.png", &page->baseId);
    page->model = new (std::nothrow) BrowserModel();
    if (page->model == nullptr) return 0;
    browserModelInit(page->model);

    BrowserListView& v = page->list;
    v.x = kListX;
    v.y = kListY;
    // The margins come off the panel image's size; without the image the list is 230 by 196.
    v.width = (base != nullptr ? base->width : kBaseWidth) - 14;
    v.height = (base != nullptr ? base->height : kBaseHeight) - 10;
    v.font = kPixFontList;
    PixFontMetrics metrics{};
    lGetFontMetrics(state->display.handle, v.font, &metrics);
    v.rowHeight = (metrics.height > 0 ? metrics.height : 13) + 2;
    v.spacing = kRowSpacing;
    // The last row needs no spacing after it, hence the spacing added to the height. With the
    // fallback font height, rows are 15 high: (2 + 196) / (2 + 15) = 11.6, so 11 fit.
    v.rowsPerPage = static_cast<int>(static_cast<float>(v.spacing + v.height) /
                                     static_cast<float>(v.spacing + v.rowHeight));
    v.rows = new (std::nothrow) BrowserRow[v.rowsPerPage + 1]();
    v.frame = frame;
    // For 11 rows a page this makes 3 + 2 * 12 = 27 images. The trailing () below zeroes the
    // records, so every image pointer starts null and freePage can run at any time.
    page->textCount = kBrowserFixedTexts + 2 * (v.rowsPerPage + 1);
    page->texts = new (std::nothrow) BrowserTextImage[page->textCount]();
    if (v.rows == nullptr || page->texts == nullptr) {
        freePage(page);
        return 0;
    }
    buildControls(state, page, frame);

    // Order and filter are set before the root is built, since the filter decides what the folders
    // hold.
    setSort(page->model, kSortNameA);
    setFilter(page->model, kFilterAudio);
    buildRoot(page->model, &page->model->root);
    browserSyncButtons(state, page);
    // Published last, once the tree is built and the buttons agree with it.
    state->library.browser = page->model;
    return 1;
}

int32_t browserPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    BrowserPageData* page = static_cast<BrowserPageData*>(data);
    {
        // The shared pointer is withdrawn under the hold, which ends with this block, before the
        // controls and then the page's memory go.
        brpage::RenderHold hold(state);
        state->library.browser = nullptr;
    }
    destroyControlList(&state->ui, kPageBrowser);
    freePage(page);
    return 1;
}

void browserPageApplySettings(AppState* state, const BrowserSettings* settings) {
    BrowserPageData* page = browserPageData(state);
    if (page == nullptr || page->model == nullptr || settings == nullptr) return;
    BrowserModel* model = page->model;
    // One hold spans all the changes, so no frame is drawn with the new filter but the old
    // shortcuts. The tree is rebuilt once, after everything is in place.
    brpage::RenderHold hold(state);
    setSort(model, settings->sort);
    setFilter(model, settings->filter);
    model->shortcuts.clear();
    model->shortcutCount = 0;
    for (const BrowserShortcut& s : settings->shortcuts)
        addShortcut(model, s.path.c_str(), s.label.c_str());
    refreshTree(model, model->current);
    browserSyncButtons(state, page);
}

void browserPageStoreSettings(AppState* state, BrowserSettings* settings) {
    BrowserPageData* page = browserPageData(state);
    if (page == nullptr || page->model == nullptr || settings == nullptr) return;
    const BrowserModel* model = page->model;
    brpage::RenderHold hold(state);
    settings->filter = model->filterId;
    settings->sort = model->sortId;
    // The stored list is replaced, not extended, so repeated saves do not pile up duplicates. Each
    // shortcut's displayName goes back as the label that browserPageApplySettings reads.
    settings->shortcuts.clear();
    for (const Shortcut& s : model->shortcuts)
        settings->shortcuts.push_back({s.path, s.displayName});
}
