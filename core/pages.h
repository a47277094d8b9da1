// The page table and navigation history.
#pragma once

#include <cstddef>

#include "core/app_state.h"

/** Fills the first free page record. Returns 1; 0 when all records are in use,
 *  the name is null or the private block cannot be allocated. */
int registerPage(AppState* state, const char* name, PageId id, PageOpenFn open, PageCloseFn close,
                 PageRenderFn render, Frame* frame, size_t dataSize, PageInputFn input,
                 void* inputContext);

/** Gives the page's records a picture key (see PagePictureKeyFn). */
void setPagePictureKey(AppState* state, PageId id, PagePictureKeyFn pictureKey);

/** The private block of the first record with that id, or null. */
void* pageData(AppState* state, PageId id);

/** Makes `page` current with no overlay (page 1 also arms its timeout). */
void showPage(AppState* state, PageId page);
/** Whether the page opened at start-up, so that it draws and takes input.
 *  Buttons lead only to such pages: any other could be entered, never left. */
bool pageIsOpen(AppState* state, PageId page);
/** Bit `id` set for each open page (pageIsOpen of every page in one pass). */
uint32_t pagesOpenMask(AppState* state);

/** Returns to the previous history entry. */
void goBack(AppState* state);
/** Sets the overlay of the current entry; -1 removes it. */
void setOverlay(AppState* state, PageId overlay);

PageId currentPage(AppState* state);
PageId currentOverlay(AppState* state);
PageId previousPage(AppState* state);
PageId previousOverlay(AppState* state);
/** Sets every history entry to {0, -1}. */
void resetHistory(AppState* state);

/** Calls every enabled open callback in table order and marks the result. */
void pagesOpenAll(AppState* state);
/** Clears every render mark, then closes opened pages in reverse table order
 *  and frees their blocks and names. */
void pagesCloseAll(AppState* state);
