// Page 7, "Image": one picture file fitted to the panel with a thin frame,
// shown as an overlay. Previous and next step through the images of the
// file's folder in the browser's sort order, wrapping at both ends; rotate
// turns the picture a quarter turn. A touch below the buttons closes it.
#pragma once

#include "core/app_state.h"

struct Playlist;
struct PlatMutex;

/** Ids (and slots) of the viewer's buttons. */
enum : int32_t { kIvRotate = 0, kIvPrevious = 1, kIvNext = 2, kIvControlCount = 3 };

struct ImageViewerData {
    int32_t shown;     // a picture is ready
    Frame* picture;    // the scaled copy with its frame line; owned
    int32_t x, y;      // where the picture is drawn
    int32_t boxWidth;  // the largest picture: the page frame less 4
    int32_t boxHeight;
    PlatMutex* lock;                // guards picture, x, y and shown
    Playlist* images;               // "browser_image": the folder's images, or null; owned
    int32_t index;                  // current image, -1 none
    int32_t rotated;                // 0 or 1
    uint32_t lastGesture;           // gestureId of the last press taken
    int32_t areaWidth, areaHeight;  // the page frame the picture is centred on
};

int32_t imageViewerOpen(AppState* state, Frame* frame, void* data);
int32_t imageViewerClose(AppState* state, Frame* frame, void* data);
void imageViewerRender(AppState* state, Frame* frame, void* data);
int32_t imageViewerInput(InputEvent* event, int32_t kind, void* context);

/** Aspect-preserving fit of an image into a box; a side outside 1..8191
 *  counts as the box's. */
void imageFitInside(int boxWidth, int boxHeight, int imageWidth, int imageHeight, int* outWidth,
                    int* outHeight);

/** Lists the images of the file's folder (the browser's filter becomes the
 *  image filter) and shows the file over the Video page. False when the
 *  folder holds no image or the file cannot be shown (a notice says so). */
bool imageViewerShowFile(AppState* state, const char* path);

/** Closes the viewer: nothing shown, the list freed, back to the page
 *  below with no overlay. */
void imageViewerLeave(AppState* state);

/** The three buttons, as the handler and the soft keys press them. */
void imageViewerPress(AppState* state, int32_t id);
