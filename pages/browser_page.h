// Page 3, "Browser": the file system tree (playlist/fs_model.h) as a list
// of the current folder drawn over a softened copy of what was on screen:
// the path on top, the selected file's name under it, file sizes on the
// left, a scroll bar, and a column of buttons on the right (the action that
// fits the selection, close, the filter and the sort order).
//
// Threads: render runs on the main thread under renderMutex; taps, the
// buttons and the soft keys come from the input thread and the display
// library's thread. Everything that reads or changes the tree holds
// renderMutex, so the renderer never meets a folder being scanned or a tree
// being rebuilt. Playing and loading let go of it before they open media.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/app_state.h"
#include "ui/image_cache.h"

struct BrowserModel;
struct BrowserSettings;
struct FsEntry;
struct FsNode;

/** Control ids of the page (index 5 is not used). */
enum : int32_t {
    kBrView = 0,  // hands the selected image to the image viewer
    kBrDvd = 1,   // plays the DVD folder
    kBrPlay = 2,  // plays the selected file with its folder
    kBrLoad = 3,  // loads the selected playlist file
    kBrClose = 4,
    kBrFilterFirst = 6,  // 6 + filterId: one icon per filter
    kBrSortFirst = 12,   // 12 + sortId: one icon per sort order
    kBrParent = 23,
    kBrPageUp = 24,
    kBrThumb = 25,  // hit-tested and dragged as a control, drawn by the list
    kBrPageDown = 26,
    kBrControlCount = 27,
};

constexpr int kBrowserRowText = 1024;  // bytes of one row's shown text
constexpr int kBrowserFixedTexts = 3;  // the path line, the selected name, "<empty>"

/** One list row as the last render drew it: where its text lies (for hit
 *  testing), its colour and what it shows (a folder or a file). */
struct BrowserRow {
    int32_t x, y;           // where the text starts
    int32_t right, bottom;  // extent of the printed text
    uint32_t colour;
    FsNode* dir;
    FsEntry* file;
    char text[kBrowserRowText];
};

/** The list's geometry and rows. */
struct BrowserListView {
    int32_t x, y, width, height;
    int32_t font;
    int32_t rowHeight;        // the font's height + 2
    int32_t spacing;          // between rows
    BrowserRow* rows;         // rowsPerPage + 1 records, owned
    int32_t rowsPerPage;      // rows that fit: the step of page up and down
    int32_t rowsShown;        // rows the last render filled
    FsNode* rowsFolder;       // the folder they show ...
    uint32_t rowsGeneration;  // ... in this build of the tree
    Frame* frame;
};

/** One line of text as an image with its halo, made again only when its
 *  text or colour changes: a frame then costs a blend per line. */
struct BrowserTextImage {
    Frame* image;  // owned, or null
    uint32_t colour, glow;
    int32_t encoding;
    char text[kBrowserRowText];
};

struct BrowserPageData {
    BrowserModel* model;  // owned from open to close; AppState::browser points here too
    BrowserListView list;
    BrowserTextImage* texts;  // kBrowserFixedTexts + 2 * (rowsPerPage + 1), owned
    int32_t textCount;
    // The softened picture behind with the list panel on it, kept while the
    // picture stays the same (audio, a paused or stopped player).
    struct AreaCache* backdrop;
    ImageId baseId;  // "browsebase.png"
    int32_t upWidth, upHeight, downHeight;
    uint32_t lastGesture;
    // The play or DVD button pressed (its id + 1; 0 for none) whose medium
    // the main thread opens through kActionBrowserOpen.
    std::atomic<int32_t> pendingOpen;
};

int32_t browserPageOpen(AppState* state, Frame* frame, void* data);
int32_t browserPageClose(AppState* state, Frame* frame, void* data);
void browserPageRender(AppState* state, Frame* frame, void* data);
int32_t browserPageInput(InputEvent* event, int32_t kind, void* context);

/** The handler of kActionBrowserOpen: opens what the last play or DVD
 *  button press asked for. Main thread. */
void browserPageOpenPending(AppState* state);

/** The page's private block, or null before the pages are registered. */
BrowserPageData* browserPageData(AppState* state);

/** Start-up, after the settings were read: applies the sort, the filter and
 *  the shortcuts of `settings` to the tree and rebuilds it. Main thread. */
void browserPageApplySettings(AppState* state, const BrowserSettings* settings);
/** Shutdown, before the settings are written: the filter, the sort and the
 *  shortcuts of the tree go back into `settings`. */
void browserPageStoreSettings(AppState* state, BrowserSettings* settings);

// ---------------------------------------------------------------------------
// Pieces of the page, exposed for its tests and benchmarks

/** The size text of a file of `size` bytes ("1024", "1.0K", "100K",
 *  "1024K", "1.5M", "250M", "2.0G", "120G") into out. Returns its length. */
int browserSizeText(uint64_t size, char* out, size_t len);

/** `name` in UTF-8, every byte that is not part of a UTF-8 character read
 *  as Latin-1 (the rule of the display library, so that a name reads the
 *  same on every page), cut at whole characters to fit out. Returns the
 *  bytes written. */
size_t browserShownText(const char* name, char* out, size_t len);

/** The length of the scroll bar's track in pixels. */
int browserTrackLength(const BrowserPageData* page);

/** Shows the icon of the current filter and sort order and the one action
 *  button that fits the selection (none, view, DVD, play or load). The
 *  caller holds renderMutex. */
void browserSyncButtons(AppState* state, BrowserPageData* page);
