/*
 * Shows one picture file at a time, scaled to fit the page, and steps through the other images of
 * its folder. Showing a file first builds the list and finds the file's index in it; button
 * presses then change the index or rotation and load the picture again. Loading works on a
 * temporary frame and puts the scaled result into a kept picture under the viewer's lock, which
 * rendering also takes. Leaving the viewer hides the picture and frees the list, while the picture
 * frame and the lock live until the page itself is closed.
 */
#include "pages/image_viewer_page.h"

#include <string>

#include "core/main_loop.h"
#include "core/page_draw.h"
#include "core/pages.h"
#include "platform/platform.h"
#include "playlist/fs_model.h"
#include "playlist/playlist.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/notices.h"
#include "ui/swatch.h"

namespace {
constexpr int kMinInterval = 80;
constexpr int kButtonRowBottom = 64;  // touches below this close the viewer
constexpr int kImageFilter = 3;
constexpr int kMaxSide = 8191;

// Can be null, so callers check the result before use.
ImageViewerData* viewerData(AppState* state) {
    return static_cast<ImageViewerData*>(pageData(state, kPageImage));
}

// "/pics/a.png" gives "/pics", "/a.png" gives "/" and a bare "a.png" gives ".", the current
// directory.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An index without a path gives an empty string.
std::string pathAt(Playlist* images, int index) {
    char buffer[4096] = "";
    if (playlistGetPath(images, index, buffer, sizeof buffer) == nullptr) return std::string();
    return buffer;
}

// The folder's images in a fresh list; the file's index in it, or -1.
int loadImageList(ImageViewerData* viewer, AppState* state, const std::string& path) {
    BrowserModel* model = state->library.browser;
    // The old list goes before anything can fail, and the pointer is cleared so that after an
    // early return imageViewerPress finds null and does nothing.
    playlistFree(viewer->images);
    viewer->images = nullptr;
    if (model == nullptr) return -1;
    viewer->images = playlistNew("browser_image");
    if (viewer->images == nullptr) return -1;
    // The browser's tree is the main loop's while it renders.
    if (!lockRender(state)) return -1;
    setFilter(model, kImageFilter);
    addDirectoryToPlaylist(model, directoryOf(path).c_str(), viewer->images, false);
    unlockRender(state);
    // The render lock is no longer needed here, as the list belongs to the viewer and not to the
    // browser.
    const int count = playlistGetCount(viewer->images);
    for (int i = 0; i < count; ++i)
        if (pathAt(viewer->images, i) == path) return i;
    return -1;
}

// Loads, scales and places the picture; false (and nothing shown) when the
// file cannot be loaded, which a notice tells.
bool showImage(ImageViewerData* viewer, AppState* state, int areaWidth, int areaHeight,
               const std::string& path) {
    // Loading happens outside the viewer's lock, so rendering does not wait for the disk.
    Frame* image = lNewImage(state->display.handle, path.c_str(), kPixFormatArgb);
    if (image == nullptr) {
        if (mutexLock(viewer->lock)) {
            viewer->shown = 0;
            mutexUnlock(viewer->lock);
        }
        const size_t slash = path.rfind('/');
        postStatus(&state->ui, "cannot show '%s'",
                   (slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
        return false;
    }
    // Turned before the fit, so that the fit measures the sides as they will be shown.
    if (viewer->rotated != 0) rotateFrame90(image);
    int w = 0, h = 0;
    imageFitInside(viewer->boxWidth, viewer->boxHeight, image->width, image->height, &w, &h);
    if (mutexLock(viewer->lock)) {
        // Two pixels more each way leave room for a one-pixel line around the picture. On an
        // 800x480 page a 1600x1200 image fits as 634x476, the frame becomes 636x478, and it is
        // placed at 82,1.
        if (lResizeFrame(viewer->picture, w + 2, h + 2, 0) == 1) {
            // The picture starts at 1,1, inside the line drawn next along 0 and w + 1, h + 1.
            scaleArea(image, viewer->picture, 0, 0, image->width - 1, image->height - 1, 1, 1, w,
                      h);
            lDrawRectangle(viewer->picture, 0, 0, w + 1, h + 1,
                           swatchColour(&state->ui, kPageImage, 0));
            viewer->x = static_cast<int>((areaWidth - (w + 2)) * 0.5);
            viewer->y = static_cast<int>((areaHeight - (h + 2)) * 0.5);
            viewer->shown = 1;
        } else {
            // Without a resized frame there is nothing to draw, and clearing shown makes render
            // skip it.
            viewer->shown = 0;
        }
        mutexUnlock(viewer->lock);
    }
    // The full-size image is temporary; the viewer keeps just the scaled copy.
    lDeleteFrame(image);
    return true;
}

int viewerHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    imageViewerPress(state, id);
    return 0;
}

// Hides the picture before freeing the list, and the null list makes later button presses do
// nothing. The rotation is kept, so the next file opens turned the same way.
void closeViewer(AppState* state, ImageViewerData* viewer) {
    if (mutexLock(viewer->lock)) {
        viewer->shown = 0;
        mutexUnlock(viewer->lock);
    }
    playlistFree(viewer->images);
    viewer->images = nullptr;
    goBack(state);
    setOverlay(state, kPageNone);
}
}  // namespace

void imageFitInside(int boxWidth, int boxHeight, int imageWidth, int imageHeight, int* outWidth,
                    int* outHeight) {
    // Replacing a side below 1 also keeps the divisions below from dividing by zero.
    if (imageWidth < 1 || imageWidth > kMaxSide) imageWidth = boxWidth;
    if (imageHeight < 1 || imageHeight > kMaxSide) imageHeight = boxHeight;
    // Tries the full box width first and falls back to the full height if that is too tall. In a
    // 796x476 box a 100x50 image grows to 796x398, while 1600x1200 would need a height of 597 and
    // so becomes 634x476. Fractions are cut off.
    int w = boxWidth;
    int h = static_cast<int>(static_cast<float>(boxWidth) * static_cast<float>(imageHeight) /
                             static_cast<float>(imageWidth));
    if (h > boxHeight) {
        w = static_cast<int>(static_cast<float>(boxHeight) * static_cast<float>(imageWidth) /
                             static_cast<float>(imageHeight));
        h = boxHeight;
    }
    *outWidth = w;
    *outHeight = h;
}

void imageViewerLeave(AppState* state) {
    ImageViewerData* viewer = viewerData(state);
    if (viewer != nullptr) closeViewer(state, viewer);
}

bool imageViewerShowFile(AppState* state, const char* path) {
    ImageViewerData* viewer = viewerData(state);
    if (viewer == nullptr || path == nullptr || !pageIsOpen(state, kPageImage)) return false;
    // The path must be one the folder listing yields; otherwise the index is -1 and the current
    // page and overlay stay as they are.
    const int index = loadImageList(viewer, state, path);
    if (index < 0) return false;
    viewer->index = index;
    const bool shown = showImage(viewer, state, viewer->areaWidth, viewer->areaHeight,
                                 pathAt(viewer->images, index));
    showPage(state, kPageVideo);
    setOverlay(state, kPageImage);
    return shown;
}

void imageViewerPress(AppState* state, int32_t id) {
    ImageViewerData* viewer = viewerData(state);
    if (viewer == nullptr || viewer->images == nullptr) return;
    const int count = playlistGetCount(viewer->images);
    if (count <= 0) return;
    switch (id) {
        case kIvPrevious:
            // Wraps at both ends: with 5 images, previous from 0 gives 4 and next from 4 gives 0.
            viewer->index = viewer->index - 1 < 0 ? count - 1 : viewer->index - 1;
            break;
        case kIvNext:
            viewer->index = viewer->index + 1 >= count ? 0 : viewer->index + 1;
            break;
        case kIvRotate:
            // Toggles between upright and a quarter turn, so a second press turns the picture
            // back.
            viewer->rotated ^= 1;
            break;
        default:
            return;
    }
    // Catches an index outside the list, such as the initial -1 when rotate is pressed, and falls
    // back to the first image.
    if (viewer->index < 0 || viewer->index >= count) viewer->index = 0;
    // Even a rotation reads the file again, since the kept picture is already scaled and framed.
    showImage(viewer, state, viewer->areaWidth, viewer->areaHeight,
              pathAt(viewer->images, viewer->index));
}

int32_t imageViewerOpen(AppState* state, Frame* frame, void* data) {
    ImageViewerData* viewer = static_cast<ImageViewerData*>(data);
    viewer->shown = 0;
    viewer->x = viewer->y = 2;
    viewer->areaWidth = frame->width;
    viewer->areaHeight = frame->height;
    // 4 less than the page leaves, on each side, one pixel for the frame line and one of margin.
    viewer->boxWidth = frame->width - 4;
    viewer->boxHeight = frame->height - 4;
    viewer->index = -1;
    viewer->rotated = 0;
    viewer->images = nullptr;
    viewer->lastGesture = 0;
    // A small placeholder; showImage resizes it to each picture.
    viewer->picture = lNewFrame(state->display.handle, 8, 8, kPixFormatArgb);
    viewer->lock = mutexCreate();
    if (viewer->picture == nullptr || viewer->lock == nullptr) return 0;
    if (createControlList(&state->ui, kPageImage, kIvControlCount) == nullptr) return 0;
    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
    struct Button {
        int32_t id;
        const char* normal;
        const char* highlight;
    };
    // Listed from right to left, the order in which the loop places them, not in id order.
    const Button buttons[] = {{kIvNext, "inext.png", "inexthl.png"},
                              {kIvRotate, "irotate.png", "irotatehl.png"},
                              {kIvPrevious, "iprev.png", "iprevhl.png"}};
    int right = frame->width - 1;  // each button ends where the one to its right begins
    for (const Button& b : buttons) {
        Control* c = controlAt(&state->ui, kPageImage, b.id);
        loadControlImages(&state->ui, c, b.normal, b.highlight);
        setControl(c, b.id, 1, 0, kEffectNone, viewerHandler);
        setHoverShadow(c, shadow, 2, 1, 1);
        // Moves left by the button's own width before placing it. With an 800 wide frame and
        // buttons of 60, next stands at 739, rotate at 679 and previous at 619.
        right -= controlWidth(c);
        moveControl(c, right, 0);
    }
    return 1;
}

int32_t imageViewerClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    ImageViewerData* viewer = static_cast<ImageViewerData*>(data);
    // Nothing may render or press the viewer from here on, because the lock is freed ahead of the
    // picture it guards.
    mutexFree(viewer->lock);
    viewer->lock = nullptr;
    destroyControlList(&state->ui, kPageImage);
    lDeleteFrame(viewer->picture);
    viewer->picture = nullptr;
    playlistFree(viewer->images);
    viewer->images = nullptr;
    return 1;
}

void imageViewerRender(AppState* state, Frame* frame, void* data) {
    ImageViewerData* viewer = static_cast<ImageViewerData*>(data);
    // Holding the lock keeps showImage from resizing or redrawing the picture while it is blended.
    if (viewer->shown != 0 && mutexLock(viewer->lock)) {
        blendImage(viewer->picture, frame, viewer->x, viewer->y, viewer->picture->width - 1,
                   viewer->picture->height - 1);
        mutexUnlock(viewer->lock);
    }
    ControlList* list = controlListOf(&state->ui, kPageImage);
    if (list == nullptr) return;
    drawPageControls(state, list->controls, list->count, frame, kHoverAlways);
}

int32_t imageViewerInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    ImageViewerData* viewer = viewerData(state);
    if (viewer == nullptr || kind != kEventPress || event->interval < kMinInterval) return 0;
    if (!gestureFirstPress(event, &viewer->lastGesture)) return 0;
    const int y = event->y;
    // Closes the viewer when no button took the press and it lies below the button row. A press
    // between or beside the buttons at y 64 or less does nothing, so narrowly missing a button
    // does not close the picture.
    if (dispatchToControls(controlListOf(&state->ui, kPageImage), &state->ui, event, 0) == 0 &&
        y > kButtonRowBottom)
        closeViewer(state, viewer);
    return 0;
}
