// The UI toolkit's own record: the skin image cache, every page's control
// list, the highlighted control, the notice lists and the swatch colours.
// It lives in the program's state; what the toolkit needs from the program
// around it (its clock, arming the end of a press highlight, whether it runs)
// comes through the host record of callbacks, so the toolkit stands on the
// display and platform layers alone.
#pragma once

#include <atomic>
#include <cstdint>

#include "pixlane/pixlane.h"
#include "ui/page_ids.h"

struct AppState;
struct Control;
struct ControlList;
struct ImageCache;
struct NoticeList;

constexpr int kSwatchColoursPerPage = 32;

struct UiHost {
    AppState* owner;  // handed to control handlers
    void* context;    // handed to the callbacks
    /** Milliseconds on the program's clock of actions and input events. */
    uint32_t (*nowMs)(const void* context);
    /** The clock value of the frame being drawn (notices expire by it). */
    float (*frameTime)(const void* context);
    /** False once shutdown began: no highlight starts or ends then. */
    bool (*running)(const void* context);
    /** Arms the end of the press highlight to run at `dueMs` (controlsHighlightEnd). */
    void (*armHighlightEnd)(void* context, uint32_t dueMs);
    /** True while the hooked cursor is shown on the panel. */
    bool (*cursorShown)(const void* context);
    /** The display library images are loaded with. */
    PixLib* (*display)(const void* context);
};

struct UiToolkit {
    UiHost host;
    char* skinName;  // owned, UTF-8; null: the default skin
    /** Folders holding the skin folders, searched in order (the user's own
     *  before the shared ones); null entries are skipped, none at all means
     *  "qrbskin" in the working directory. Not owned. */
    const char* skinRoots[2];
    ImageCache* imageCache;                    // owned; made before pages open
    uint64_t imageGeneration;                  // counts reloads of the cached images' pixels
    ControlList* controlLists[kPageCount];     // one per PageId, owned by the page
    std::atomic<Control*> highlightedControl;  // showing its press image
    NoticeList* statusNotices;                 // owned by the Video page
    NoticeList* trackNotices;                  // track banners, owned by the media controls
    Frame* audioBackground;  // under the pages while audio plays without a picture
    int32_t swatchImageId;   // "swatch.png" in the image cache
    uint32_t pageColours[kPageCount][kSwatchColoursPerPage];  // swatch colours per PageId
};
