// What the two shelf pages share: the requests other threads leave for the
// next frame, the strip and its hit places, the texts under the middle
// picture, the slider band, the touch rules and the pictures' decoration.
#include <algorithm>
#include <cstdio>

#include "core/page_draw.h"
#include "core/pages.h"
#include "pages/media_control_page.h"
#include "pages/shelf_page_internal.h"
#include "platform/platform.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/notices.h"
#include "ui/swatch.h"

namespace {

constexpr int kTextFont = kPixFontBody;
constexpr uint32_t kTextBackdrop = 0x64101010;
constexpr int kTextFromBottom = 44;

// Holds the shelf's lock for one scope, so an early return still unlocks it. The lock must exist
// already, and copying is deleted because a second destructor would unlock it twice.
class HitLock {
public:
    explicit HitLock(ShelfPageData* shelf) : lock_(shelf->lock) { mutexLock(lock_); }
    ~HitLock() { mutexUnlock(lock_); }
    HitLock(const HitLock&) = delete;
    HitLock& operator=(const HitLock&) = delete;

private:
    PlatMutex* lock_;
};

// The box with a downward pointer that shows the item under the cursor.
void drawBubble(AppState* state, Frame* frame, int cx, int bottom, int value) {
    PixLib* lib = state->display.handle;
    int w = 0, h = 0;
    lGetTextMetrics(lib, kPixFontList, 0, &w, &h, " %i ", value);
    if (w <= 0 || h <= 0) return;
    // The box is shifted to stay inside the frame, while the pointer below keeps aiming at cx, so
    // near an edge the two are no longer centred on each other.
    const int x1 = std::min(std::max(cx - w / 2, 0), frame->width - w - 1);
    // Leaves room for the pointer: its four rows run from y2 + 1 to y2 + 4, the last one just
    // above `bottom`.
    const int y2 = bottom - 5;
    const int y1 = y2 - h;
    const uint32_t edge = 0xFF000000u | swatchColour(&state->ui, kPagePlaylist, 1);
    lDrawRectangleFilled(frame, x1, y1, x1 + w, y2, 0xE0101820u);
    lDrawRectangle(frame, x1, y1, x1 + w, y2, edge);
    for (int i = 0; i < 4; ++i)
        lDrawLine(frame, cx - 3 + i, y2 + 1 + i, cx + 3 - i, y2 + 1 + i, edge);
    lSetForegroundColour(lib, 0xFFFFFFFFu);
    lPrintf(frame, x1, y1 + 1, kPixFontList, 0, " %i ", value);
}

}  // namespace

namespace shelf {

bool open(AppState* state, ShelfPageData* shelf, PageId page, CarouselImageFn image) {
    shelf->state = state;
    shelf->page = page;
    shelf->lock = mutexCreate();
    // The null lock left behind here is what makes shelfPageData and input treat the page as
    // absent.
    if (shelf->lock == nullptr) return false;
    carouselInit(&shelf->carousel, image, releaseImage, nullptr, shelf);
    shelfSliderInit(&shelf->slider);
    shelf->current.store(0);
    shelf->target.store(0);
    shelf->pendingIndex.store(0);
    shelf->pendingJump.store(1);  // the first frame positions the strip
    shelf->glideRequest.store(-1);
    shelf->hitCount = 0;
    loadSkinImage(&state->ui, "shelf/noart128x128.png", &shelf->placeholderId);
    loadSkinImage(&state->ui, "artshadow.png", &shelf->shadowId);
    return true;
}

void close(ShelfPageData* shelf) {
    carouselClear(&shelf->carousel);
    {
        // The inner scope ends the hold before mutexFree below; a lock still held there would be
        // unlocked after it was freed.
        HitLock hold(shelf);
        shelf->hitCount = 0;
    }
    mutexFree(shelf->lock);
    shelf->lock = nullptr;
}

void applyRequests(ShelfPageData* shelf, int count) {
    Carousel* c = &shelf->carousel;
    // Writers store pendingIndex before they raise pendingJump, so a raised flag guarantees its
    // index is there. A jump arriving between the exchange and the load is applied now and again
    // next frame, which does no harm.
    if (shelf->pendingJump.exchange(0) != 0) {
        // The upper bound is applied first: an empty strip gives min(index, -1) = -1, which max
        // then lifts to 0.
        const int i = std::max(0, std::min(shelf->pendingIndex.load(), count - 1));
        carouselSetCount(c, count);
        carouselSetPosition(c, i, i, 0.0);
        carouselSetSpeed(c, kCarouselSpeed);
        shelfSliderSetCount(&shelf->slider, count);
        // A jump cancels a glide that was waiting, which would otherwise pull the strip away from
        // its new place at once.
        shelf->glideRequest.store(-1);
    }
    carouselSetCount(c, count);
    shelfSliderSetCount(&shelf->slider, count);
    // The request packs item and speed in one word, so both are always read together. A tap on
    // item 7 is stored as 15: 15 / 2 = 7, and the odd bit picks the tap glide. shelfGlideTo stores
    // 14 for the same item and takes the plain glide.
    const int glide = shelf->glideRequest.exchange(-1);
    if (glide >= 0) {
        const int t = std::min(glide / 2, std::max(count - 1, 0));
        if (glide & 1) {
            carouselTapGlide(c, t);
        } else {
            carouselGlideTo(c, t);
        }
    }
    // Runs after the glide, so when both requests arrive in one frame the resting speed is the one
    // set last.
    if (shelf->stepReset.exchange(0) != 0) carouselSetSpeed(c, kCarouselSpeed);
    shelf->target.store(c->target);
}

void drawStrip(ShelfPageData* shelf, Frame* frame) {
    Carousel* c = &shelf->carousel;
    carouselScales(c);
    carouselDraw(c, frame);
    // Taken only after the drawing, so the input thread waits for the table to be filled and not
    // for the pictures.
    HitLock hold(shelf);
    shelf->hitCount = 0;
    // Walks the draw order backwards so the frontmost picture comes first in the table and wins
    // where pictures overlap. Places without an item or width are left out, so hitCount can't
    // exceed kCarouselPlaces.
    for (int n = kCarouselPlaces - 1; n >= 0; --n) {
        const CarouselItem& item = c->places[c->order[n]];
        if (item.index < 0 || item.w <= 0) continue;
        shelf->hits[shelf->hitCount++] = ShelfHit{item.x, item.y, item.w, item.h, item.index};
    }
}

// Publishes both words for the other threads: input compares a tapped item with them to tell a
// side picture, a moving middle one and a resting middle one apart.
int stepStrip(ShelfPageData* shelf) {
    const int current = carouselStep(&shelf->carousel, shelf->state->loop.lastFrameTime);
    shelf->current.store(current);
    shelf->target.store(shelf->carousel.target);
    return current;
}

void drawTexts(AppState* state, Frame* frame, const char* name, const char* detail) {
    PixLib* lib = state->display.handle;
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    lSetBackgroundColour(lib, 0xFF000000u);
    setTextShade(lib, kTextBackdrop);
    PixFontMetrics metrics{};
    lGetFontMetrics(lib, kTextFont, &metrics);
    const int y = frame->height - kTextFromBottom;
    // From x 2, so a name wider than the frame shows its last W - 2 pixels.
    if (name != nullptr && name[0] != '\0')
        drawTextFitted(frame, name, kTextFont, 2, y, 0xFFFFFFFFu);
    if (detail != nullptr && detail[0] != '\0')
        drawTextFitted(frame, detail, kTextFont, 2, y + metrics.height + metrics.lineSpacing,
                       0xFFFFFFFFu);
    // The shade is set on the library handle, not on one text, so it is cleared here before
    // anything else prints.
    clearTextEffect(lib);
}

// Needs a list that is not null and holds both indices. The controls are shown only when the strip
// is long enough for a slider and their images have loaded.
void updateSlider(ShelfPageData* shelf, Frame* frame, ControlList* list, int band, int tip) {
    AppState* state = shelf->state;
    ShelfSlider* s = &shelf->slider;
    showListControl(list, band, s->visible && list->controls[band].normal != nullptr);
    showListControl(list, tip, s->visible && list->controls[tip].normal != nullptr);
    // Consumed before the visibility test, so a grab left over from a slider that is now hidden is
    // dropped and can't move the strip when the slider returns.
    const bool grabbed = shelf->sliderGrabbed.exchange(0) != 0;
    if (!s->visible) return;
    Control* knob = &list->controls[tip];
    const int current = shelf->current.load();
    moveControl(knob, shelfSliderTipX(s, frame->width, current, controlWidth(knob)),
                controlY(knob));
    if (controlsCursorShown(&state->ui) &&
        shelfSliderContains(s, frame->width, frame->height, state->cursor.x, state->cursor.y)) {
        // Slider values count from 0 and the bubble counts from 1, so item 0 is shown as 1.
        const int value = shelfSliderValueAt(s, frame->width, state->cursor.x);
        drawBubble(state, frame, state->cursor.x, static_cast<int>(frame->height * s->y),
                   value + 1);
    }
    if (grabbed) {
        // This only leaves a jump; applyRequests carries it out in the next frame. The index goes
        // in before the flag, as applyRequests expects.
        shelf->pendingIndex.store(shelfSliderValueAt(s, frame->width, shelf->grabX.load()));
        shelf->pendingJump.store(1);
    }
}

void drawControlList(AppState* state, ControlList* list, Frame* frame) {
    if (list == nullptr) return;
    drawPageControls(state, list->controls, list->count, frame, kHoverAlways);
}

int32_t input(ShelfPageData* shelf, InputEvent* event, int32_t kind, OpenFn openMiddle) {
    if (shelf == nullptr || shelf->lock == nullptr || event == nullptr) return 0;
    AppState* state = shelf->state;
    const int k = kind & 0xFFF;
    if (k == kEventRelease) return 0;
    const bool press = k == kEventPress;
    ShelfHit hit{0, 0, 0, 0, -1};
    {
        // Each gesture is taken once: a newer press, then its own samples.
        HitLock hold(shelf);
        if (!gestureTake(event, press, &shelf->lastGesture)) return 0;
        // Samples skip the search because only a press can hit a picture. The match is copied out,
        // so the lock is already released when openMiddle runs.
        for (int n = 0; press && n < shelf->hitCount; ++n) {
            const ShelfHit& h = shelf->hits[n];
            if (event->x >= h.x && event->x < h.x + h.w && event->y >= h.y &&
                event->y < h.y + h.h) {
                hit = h;
                break;
            }
        }
    }
    if (press && hit.index >= 0 && event->interval > kMinPressInterval) {
        // With current 4 and target 9, a tap on 7 glides to 7, and a tap on 4 asks for a glide to
        // 4, which ends the one to 9. Only when current and target are both 4 does a tap on 4 open
        // it.
        if (hit.index != shelf->current.load()) {
            shelf->glideRequest.store(hit.index * 2 + 1);
        } else if (hit.index != shelf->target.load()) {
            shelf->glideRequest.store(hit.index * 2 + 1);  // stop where it is
        } else if (openMiddle != nullptr) {
            openMiddle(state, hit.index);
        }
        return 0;
    }
    if (press && hit.index >= 0) return 0;  // a bounce on a picture
    const bool byControl =
        dispatchToControls(controlListOf(&state->ui, shelf->page), &state->ui, event, k) != 0;
    // A press that neither a picture nor a control took puts the strip back to its resting speed
    // in the next frame.
    if (!byControl && press) shelf->stepReset.store(1);
    return 0;
}

// The frame lies one pixel outside the picture on each side, and the second one a pixel further
// out.
void decorate(ShelfPageData* shelf, Frame* frame, const CarouselItem* item, uint32_t rgb,
              double alphaShare, bool doubleFrame) {
    const Frame* shadow = findImage(&shelf->state->ui, shelf->shadowId);
    const int x1 = item->x - 1, y1 = item->y - 1;
    const int x2 = item->x + item->w, y2 = item->y + item->h;
    if (shadow != nullptr) blendArtShadowImage(shadow, frame, x1, y1, item->w + 2, item->h + 2);
    double scale = std::min(1.0, std::max(0.0, item->scale));
    // The scale is limited to 0..1 first, then the product is cut to an integer: scale 0.5 with
    // share 1.0 gives 127.5, so alpha 127, and white becomes 0x7FFFFFFF.
    const int alpha = std::min(255, static_cast<int>(scale * 255.0 * alphaShare));
    const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | (rgb & 0x00FFFFFFu);
    lDrawRectangle(frame, x1, y1, x2, y2, colour);
    if (doubleFrame) lDrawRectangle(frame, x1 - 1, y1 - 1, x2 + 1, y2 + 1, colour);
}

Frame* scaledArt(AppState* state, const Frame* art) {
    if (art == nullptr) return nullptr;
    // The size is truncated, so 248 pixels give 130.82 and then 130. The lower limit of 1 keeps
    // very small artwork from asking for an empty frame. The caller owns the result.
    const int w = std::max(1, static_cast<int>(art->width * kArtScale));
    const int h = std::max(1, static_cast<int>(art->height * kArtScale));
    Frame* copy = lNewFrame(state->display.handle, w, h, kPixFormatArgb);
    if (copy != nullptr) scaleArea(art, copy, 0, 0, art->width - 1, art->height - 1, 0, 0, w, h);
    return copy;
}

// A copy is needed because the carousel's images are deleted through releaseImage, while the
// skin's own picture has to stay for the next item.
Frame* placeholderCopy(ShelfPageData* shelf) {
    const Frame* source = findImage(&shelf->state->ui, shelf->placeholderId);
    if (source == nullptr) return nullptr;
    Frame* copy =
        lNewFrame(shelf->state->display.handle, source->width, source->height, kPixFormatArgb);
    if (copy != nullptr) copyFrame(source, copy, 0, 0);
    return copy;
}

void releaseImage(void* user, Frame* image) {
    (void)user;
    lDeleteFrame(image);
}

// On a 1000 x 800 frame the anchor is 675, 740, which puts the band at 667, 740 and the knob at
// 659, 739. Later updateSlider moves the knob sideways only, so the height set here stays.
void addSlider(AppState* state, ControlList* list, PageId page, int band, int tip,
               const Frame* frame) {
    (void)page;
    const struct {
        int index;
        const char* image;
        int dx, dy;
    } parts[] = {{band, "shelf/shelfslidermid.png", -8, 0},
                 {tip, "shelf/shelfslidertip.png", -16, -1}};
    for (const auto& p : parts) {
        Control* c = &list->controls[p.index];
        loadControlImages(&state->ui, c, p.image, nullptr);
        setControl(c, p.index, 0, 1, kEffectNone, sliderHandler);
        moveControl(c, static_cast<int>(frame->width * 0.675) + p.dx,
                    static_cast<int>(frame->height * 0.925) + p.dy);
    }
}

int sliderHandler(InputEvent* event, Control* control, int32_t id, int32_t kind, AppState* state) {
    (void)id;
    (void)kind;
    ShelfPageData* shelf = shelfPageData(state, currentPage(state));
    if (shelf == nullptr || event == nullptr) return 0;
    // The event's x counts from the control's left edge; adding the control's x gives the frame
    // column that updateSlider turns into an item. It is stored before the flag so the flag never
    // announces an old column.
    shelf->grabX.store(controlX(control) + event->x);
    shelf->sliderGrabbed.store(1);
    return 0;
}

}  // namespace shelf

// ---------------------------------------------------------------------------

ShelfPageData* shelfPageData(AppState* state, PageId page) {
    // Only these two pages keep a ShelfPageData block, so the cast below depends on this test.
    if (page != kPagePlaylistsShelf && page != kPageAlbumShelf) return nullptr;
    ShelfPageData* shelf = static_cast<ShelfPageData*>(pageData(state, page));
    return shelf != nullptr && shelf->lock != nullptr ? shelf : nullptr;
}

void shelfMoveTo(AppState* state, PageId page, int index) {
    ShelfPageData* shelf = shelfPageData(state, page);
    if (shelf == nullptr) return;
    // Only the lower bound is applied here; the item count is known to the next frame, where
    // applyRequests applies the upper one.
    shelf->pendingIndex.store(std::max(index, 0));
    shelf->pendingJump.store(1);
}

void shelfRefresh(AppState* state, PageId page) {
    ShelfPageData* shelf = shelfPageData(state, page);
    // Uses the current item, not the target, so a glide under way ends where the strip is now.
    if (shelf != nullptr) shelfMoveTo(state, page, shelf->current.load());
}

void shelfGlideTo(AppState* state, PageId page, int index) {
    ShelfPageData* shelf = shelfPageData(state, page);
    // A negative index must not get through: its double would overwrite a waiting glide with a
    // value that reads as none.
    if (shelf != nullptr && index >= 0) shelf->glideRequest.store(index * 2);
}

void albumShelfFollow(AppState* state, int index) {
    // Nothing is kept for later: while another page is shown, the call has no effect.
    if (currentPage(state) == kPageAlbumShelf) shelfGlideTo(state, kPageAlbumShelf, index);
}

int shelfCurrent(AppState* state, PageId page) {
    ShelfPageData* shelf = shelfPageData(state, page);
    // The result 0 means either the first item or no open shelf; callers can't tell them apart.
    return shelf != nullptr ? shelf->current.load() : 0;
}
