#include "pages/exit_page.h"

#include "core/actions.h"
#include "core/console_state.h"
#include "core/cursor_mode.h"
#include "core/page_draw.h"
#include "core/pages.h"
#include "hook/hook.h"
#include "ui/area_cache.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/image_cache.h"
#include "ui/picture_cache.h"
#include "ui/skin_images.h"
#include "ui/swatch.h"

namespace {
// A slower tap than elsewhere: the answer ends the program.
constexpr int kMinInterval = 100;
// Indexes into state->pageImages.exit, used by open, render and the picture key alike.
enum { kBox, kTitle };

int exitHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    if (id == kExitYes) {
        // Give the desktop its mouse and keyboard back before leaving.
        if (mHookGetState()) {
            cursorModeLeave(state);
            mHookUninstall();
        }
        consoleClose(state);
        setOverlay(state, kPageNone);
        requestQuit(state, kExitQuitDelayMs);
    } else {
        setOverlay(state, kPageNone);
    }
    return 0;
}

// A missing image counts as 0 wide, so the layout sums need no null checks of their own.
int width(const Frame* f) {
    return f != nullptr ? f->width : 0;
}
int height(const Frame* f) {
    return f != nullptr ? f->height : 0;
}

// The smallest rectangle holding both; an empty one adds nothing.
AreaRect unionOf(AreaRect a, AreaRect b) {
    // Without these two tests an empty rectangle at 0,0 would stretch the result to the frame's
    // corner. Example: {100,100,200,100} and {150,60,100,50} give corners 100,60 and 300,200, so
    // {100,60,200,140}.
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x0 = a.x < b.x ? a.x : b.x;
    const int y0 = a.y < b.y ? a.y : b.y;
    const int x1 = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
    const int y1 = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
    return AreaRect{x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

int32_t exitPageOpen(AppState* state, Frame* frame, void* data) {
    ExitData* exit = static_cast<ExitData*>(data);
    if (createControlList(&state->ui, kPageExit, 2) == nullptr) return 0;
    // The returned frame is not needed here, as render finds the title again through its stored
    // image handle.
    loadSkinImage(&state->ui, skinImage(kImgExitTitle), &state->pageImages.exit[kTitle]);
    const Frame* box =
        loadSkinImage(&state->ui, skinImage(kImgExitBox), &state->pageImages.exit[kBox]);
    // Without a box both sizes are 0, and the buttons are then centred on the middle of the frame
    // itself.
    const int bw = width(box);
    const int bh = height(box);
    const int W = frame->width;
    const int H = frame->height;
    exit->boxX = (W - bw) / 2;
    exit->boxY = (H - bh) / 2;
    const int cx = (W - bw) / 2 + bw / 2;
    const int cy = (H - bh) / 2 + bh / 2;

    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
    // Indexed by control id, so the order must follow kExitYes = 0 and kExitNo = 1.
    const SkinImage images[2] = {kImgExitYes, kImgExitNo};
    for (int id = kExitYes; id <= kExitNo; ++id) {
        Control* c = controlAt(&state->ui, kPageExit, id);
        // A button whose image is missing stays disabled; the other works.
        const bool loaded =
            (loadControlImages(&state->ui, c, skinImage(images[id]), nullptr) & 1) != 0;
        setControl(c, id, loaded, 0, 0, exitHandler);
        setHoverShadow(c, shadow, 2, 1, 1);
        const int w = controlWidth(c);
        // The buttons stand one button width apart around the centre. With cx = 400 and w = 80,
        // yes starts at 280 and ends at 360, and no starts at 440. The centre line cy is their top
        // edge.
        moveControl(c, id == kExitYes ? cx - w / 2 - w : cx + w - w / 2, cy);
    }
    return 1;
}

int32_t exitPageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    ExitData* exit = static_cast<ExitData*>(data);
    // The pointer is cleared after the free because render creates a new cache whenever it finds
    // null.
    areaCacheFree(exit->boxCache);
    exit->boxCache = nullptr;
    destroyControlList(&state->ui, kPageExit);
    return 1;
}

void exitPageRender(AppState* state, Frame* frame, void* data) {
    ExitData* exit = static_cast<ExitData*>(data);
    const Frame* box = findImage(&state->ui, state->pageImages.exit[kBox]);
    const Frame* title = findImage(&state->ui, state->pageImages.exit[kTitle]);
    const int W = frame->width;
    const int H = frame->height;
    const int bw = width(box);
    const int bh = height(box);
    exit->boxX = (W - bw) / 2;
    exit->boxY = (H - bh) / 2;

    // The page below shows through the box, softened. Box and title depend
    // only on the page under them, so while it stays the same they are
    // copied from the cache.
    AreaRect area{exit->boxX, exit->boxY, bw, bh};
    // The title's lower edge lies on the middle of the frame, and it may reach outside the box, so
    // the cached area has to cover both.
    if (title != nullptr)
        area = unionOf(area, AreaRect{(W - title->width) / 2, H / 2 - title->height, title->width,
                                      title->height});
    // Changed images, frame size or image generation make the cached pixels unusable. Width and
    // height share one 64-bit word, width in the upper half; going through uint32_t first keeps a
    // sign from spreading into the other half.
    const AreaKey key{
        {reinterpret_cast<uintptr_t>(box), reinterpret_cast<uintptr_t>(title),
         static_cast<uint64_t>(static_cast<uint32_t>(W)) << 32 | static_cast<uint32_t>(H),
         state->ui.imageGeneration}};
    if (exit->boxCache == nullptr) exit->boxCache = areaCacheNew();
    if (!areaCacheReplay(exit->boxCache, frame, area, key)) {
        // Must come before the smear and the blends, while the area still holds the untouched page
        // below; areaCacheKeepAfter then takes the finished result.
        areaCacheKeepBefore(exit->boxCache, frame, area, key);
        if (box != nullptr) {
            // The softening is inset from the box's edges, and it must precede the blend or it
            // would blur the box image too.
            smearRect(frame, exit->boxX + 6, exit->boxY + 6, exit->boxX + bw - 8,
                      exit->boxY + bh - 5, 2);
            blendImage(box, frame, exit->boxX, exit->boxY, bw - 1, bh - 1);
        }
        if (title != nullptr) {
            blendImage(title, frame, (W - title->width) / 2, H / 2 - title->height,
                       title->width - 1, title->height - 1);
        }
        areaCacheKeepAfter(exit->boxCache, frame);
    }

    ControlList* list = controlListOf(&state->ui, kPageExit);
    if (list == nullptr) return;
    // The buttons are drawn outside the cached part, so their hover and press looks can change
    // without rebuilding the box.
    drawPageControls(state, list->controls, list->count, frame, kHoverAlways);
}

void exitPagePictureKey(AppState* state, const Frame* frame, void* data, PictureKey* key) {
    (void)frame;
    (void)data;
    pictureKeyAdd(key,
                  reinterpret_cast<uintptr_t>(findImage(&state->ui, state->pageImages.exit[kBox])));
    pictureKeyAdd(
        key, reinterpret_cast<uintptr_t>(findImage(&state->ui, state->pageImages.exit[kTitle])));
    ControlList* list = controlListOf(&state->ui, kPageExit);
    if (list != nullptr) pageControlsKey(state, list->controls, list->count, kHoverAlways, key);
}

int32_t exitPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    // The question holds every touch while it is up.
    if (kind != kEventPress || event->interval < kMinInterval) return 0;
    ExitData* exit = static_cast<ExitData*>(pageData(state, kPageExit));
    // Tested after kind and interval, so a touch refused by those does not use up its gesture. One
    // gesture then answers the question at most once.
    if (exit == nullptr || !gestureFirstPress(event, &exit->lastGesture)) return 0;
    dispatchToControls(controlListOf(&state->ui, kPageExit), &state->ui, event, kEventPress);
    return 0;
}
