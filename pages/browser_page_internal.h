// Inside the Browser page: what its life, drawing, input and action files
// share.
#pragma once

#include "pages/browser_page.h"
#include "platform/platform.h"

struct Control;

namespace brpage {

/** Holds renderMutex for a scope when the program has one (tests may run
 *  pages without it). The mutex is recursive: the soft keys hold it when
 *  they press a button. */
class RenderHold {
public:
    explicit RenderHold(AppState* state)
        : mutex_(state->renderMutex), held_(mutex_ != nullptr && mutexLock(mutex_)) {}
    ~RenderHold() { release(); }
    void release() {
        if (held_) mutexUnlock(mutex_);
        held_ = false;
    }
    RenderHold(const RenderHold&) = delete;
    RenderHold& operator=(const RenderHold&) = delete;

private:
    PlatMutex* mutex_;
    bool held_;
};

/** The control handler of every button (event may be null: a soft key). */
int controlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state);

/** Entries of the current folder: its folders, then its files. */
int entryCount(const BrowserModel* model);

// The buttons' actions (browser_page_actions.cpp). Each one takes what it
// needs from the tree under renderMutex and lets go of it before the
// library and the player are touched.
void playDvd(AppState* state, BrowserPageData* page);
void playSelected(AppState* state, BrowserPageData* page);
void loadSelected(AppState* state, BrowserPageData* page);
void viewSelected(AppState* state, BrowserPageData* page);

}  // namespace brpage
