// The skin image cache: every image of the interface, loaded once from the
// skin folder and kept as a Frame for the whole run, found again by a small
// integer id. Main thread only (page open and render callbacks); it has no
// lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/toolkit.h"

using ImageId = int32_t;  // > 0; 0 means no image

constexpr int kImageNameLength = 262;  // the name keeps at most 260 bytes
constexpr int kImagePathLimit = 260;   // longer image paths are not loaded
constexpr const char* kDefaultSkinName = "GlassLite320";

struct ImageCacheEntry {
    Frame* frame;  // owned by the cache
    int32_t format;
    char name[kImageNameLength];  // relative to the skin folder, e.g. "media/play.png"
    ImageId id;                   // 0: free entry
};

struct ImageCache {
    ImageCacheEntry* entries;  // capacity + 1 entries, the last always free
    int32_t capacity;
};

/** A new cache with `capacity` free entries, or null when memory is short
 *  or the capacity is below 1. Freed with destroyImageCache. */
ImageCache* createImageCache(int capacity);
/** Deletes every loaded frame, then the cache; null is ignored. */
void destroyImageCache(ImageCache* cache);

/** Loads <root>/<skin>/<fileName> (imagePath) in `format` and keeps it. Returns the
 *  frame (owned by the cache) and writes its new id to *outId; on failure
 *  returns null, writes 0 and leaves the cache as it was. Prints nothing.
 *  Loading the same name twice gives two entries. */
Frame* addImage(UiToolkit* ui, const char* fileName, int format, ImageId* outId);
/** The frame of the entry with that id, or null for id <= 0 or no entry. */
Frame* findImage(UiToolkit* ui, ImageId id);
/** Reloads every cached file into its existing frame (frames keep their
 *  identity). The caller holds renderMutex. Returns 1. */
int reloadAllImages(UiToolkit* ui);

/** addImage in format 7 for a page's own image; a failure prints
 *  "unable to load image '<name>'" on standard output and returns null. */
Frame* loadSkinImage(UiToolkit* ui, const char* fileName, ImageId* outId);

/** Forms "<root>/<skin>/<fileName>" into buf, root being the first of
 *  ui->skinRoots (default "qrbskin") that holds the skin. The skin is
 *  ui->skinName, or "GlassLite320" when it is unset, not a plain folder name
 *  or in no root (said once per name on standard error). Returns false when
 *  the path does not fit in kImagePathLimit characters. */
bool imagePath(const UiToolkit* ui, const char* fileName, char* buf, int size);

/** True when the last image path found no skin folder at all (false is
 *  returned for the path then, said once on standard error); buffer (may be
 *  null) gets the folder that is missing, "qrbskin/GlassLite320". Any
 *  thread. */
bool uiMissingSkinFolder(char* buffer, size_t size);

/** Start-up: creates the image cache (capacity 16) before any page opens.
 *  Returns 1, or 0 when it cannot be made (start-up then ends). */
int uiStart(UiToolkit* ui);
/** Shutdown, after every page closed: frees the image cache. */
void uiStop(UiToolkit* ui);
