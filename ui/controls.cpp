/*
 * Builds the lists of pressable pictures for each page, draws them and passes presses to their
 * handlers. A press enters through dispatchToControls, which shows the highlight image, requests
 * the control's effect and calls its handler; the next drawing turns that request into a running
 * effect and steps it once per drawing until it is idle again. Both paths meet in the atomic
 * flags, position, shown image and effect state, with no lock around them, so a change that
 * depends on the old value uses an exchange or compare-exchange. An idle control is replayed from
 * its area cache, so whatever alters its look must be part of the key in drawControl and of
 * controlsPictureKey.
 */
#include "ui/controls.h"

#include <cstdio>
#include <new>

#include "platform/platform.h"
#include "ui/area_cache.h"
#include "ui/draw.h"
#include "ui/picture_cache.h"
#include "ui/scatter.h"

namespace {
// A control is drawn at its normal size unless it has no image at all.
int imageWidth(const Frame* f) {
    // A missing image counts as 0 wide, so callers can measure a control before its images are
    // loaded.
    return f != nullptr ? f->width : 0;
}
int imageHeight(const Frame* f) {
    return f != nullptr ? f->height : 0;
}

bool enabled(const Control& c) {
    return (c.flags.load() & kControlEnabled) != 0;
}

// Replaces the bits under `mask` and leaves the others alone. Enabled, repeat, effect kind, hover
// shadow, backdrop and inset share this one word. When another thread changes it in between, the
// failed exchange reloads `old` and the new value is worked out again, so neither change is lost.
// `bits` must lie within `mask`, as nothing trims it.
void setFlagBits(Control* c, uint16_t mask, uint16_t bits) {
    uint16_t old = c->flags.load();
    if (static_cast<uint16_t>((old & ~mask) | bits) == old) return;  // as they are: no locked write
    while (!c->flags.compare_exchange_weak(old, static_cast<uint16_t>((old & ~mask) | bits))) {
    }
}

// The host arms the end of the highlight on the program's clock.
void armHighlightEnd(UiToolkit* ui) {
    // The due time is a point on the host's clock, not a delay, so pressing again arms a later
    // one.
    ui->host.armHighlightEnd(ui->host.context, ui->host.nowMs(ui->host.context) + kHighlightMs);
}

// Only one control shows its highlight at a time: pressing another puts the
// previous one back at once.
void startHighlight(UiToolkit* ui, Control* c) {
    // Once the program stops running no end would be carried out, since controlsHighlightEnd does
    // nothing then either, so no highlight is begun.
    if (!ui->host.running(ui->host.context)) return;
    // The exchange hands the previous control to exactly one caller, which alone puts its image
    // back. Pressing the lit control again finds itself here: its image stays lit and only the end
    // is armed anew.
    Control* before = ui->highlightedControl.exchange(c);
    if (before != nullptr && before != c) before->image.store(before->normal);
    c->image.store(c->highlight);
    armHighlightEnd(ui);
}

// Drops whatever effect the control has, finished or not. The prepared scatter goes too, so the
// next press prepares one from the image shown then. The state turns idle last, after the pointers
// are cleared.
void releaseEffect(Control* c) {
    delete c->pulse;
    c->pulse = nullptr;
    freePreparedScatter(static_cast<PreparedScatter*>(c->transitionData));
    freeRunningScatter(static_cast<RunningScatter*>(c->transitionState));
    c->transitionData = nullptr;
    c->transitionState = nullptr;
    c->effectState.store(kEffectIdle);
}

// The rectangle is half-open and `edge` widens it to the right and below only. With x 10 and w 20,
// edge 0 accepts columns 10 to 29 and edge 1 accepts 10 to 30.
bool inside(int px, int py, int x, int y, int w, int h, int edge) {
    return px >= x && px < x + w + edge && py >= y && py < y + h + edge;
}

// One frame of the pulse: shrink by `step` down to no less than 0.8, then
// grow back; the scales drawn are 0.92, 0.84, 0.84, 0.92, 1.0.
void stepPulse(Control* c, Frame* frame) {
    // Only a waiting request is taken here; a pulse already running fails the exchange and simply
    // goes on. A press during a pulse sets the request again, so the old pulse is deleted and the
    // new one begins at full size.
    uint32_t requested = kEffectRequested;
    if (c->effectState.compare_exchange_strong(requested, kEffectRunning)) {
        delete c->pulse;
        // The image is fixed for the whole pulse. dispatchToControls lights the highlight before
        // it requests the effect, so the pulse normally shows the highlight image to its end, even
        // when the highlight is over sooner.
        c->pulse = new (std::nothrow) PulseEffect{1.0f, 1.0f, 0.08f, c->image.load(), 1};
        if (c->pulse == nullptr || c->pulse->image == nullptr) {
            releaseEffect(c);
            return;
        }
    }
    PulseEffect* p = c->pulse;
    if (p == nullptr) {
        c->effectState.store(kEffectIdle);
        return;
    }
    // Float steps of 0.08 land a hair off 1.0; within a thousandth is home.
    auto cap = [p](float s) { return s >= p->base - 0.001f ? p->base : s; };
    // Phase 1 shrinks and phase 2 grows. From 0.84 the next step would be 0.76, below the limit,
    // so the step is added back and 0.84 is drawn a second time while the phase turns. The growth
    // then passes 0.92 and reaches 1.0.
    if (p->phase == 1) {
        const float next = p->current - p->step;
        if (next < 0.8f) {
            p->phase = 2;
            p->current = cap(next + p->step);
        } else {
            p->current = next;
        }
    } else {
        p->current = cap(p->current + p->step);
    }

    const int w = p->image->width;
    const int h = p->image->height;
    const int x = c->x.load();
    const int y = c->y.load();
    const float shrink = p->base - p->current;
    // Half of the lost size is added to each coordinate, which keeps the picture centred. An image
    // 100 wide at scale 0.84 is drawn about 84 wide and starts about 8 pixels further right.
    lCopyAreaScaled(p->image, frame, 0, 0, w, h, static_cast<int>(x + 0.5f * w * shrink),
                    static_cast<int>(y + 0.5f * h * shrink), static_cast<int>(w * p->current),
                    static_cast<int>(h * p->current), kPixCopyBlend);

    // The exact float comparison works because `cap` sets the scale to `base` itself once it comes
    // close enough; without that the pulse might never be seen to end.
    if (p->current == p->base) {
        delete c->pulse;
        c->pulse = nullptr;
        // A press that came in meanwhile (state 1 again) starts a new pulse.
        uint32_t running = kEffectRunning;
        c->effectState.compare_exchange_strong(running, kEffectIdle);
    }
}

// One frame of the scatter: a press (state 1) starts it from the whole
// image, prepared on the first press and reused after; it ends when no
// particle is left. When it cannot be made the control is drawn whole.
bool stepScatterEffect(Control* c, Frame* frame) {
    uint32_t requested = kEffectRequested;
    if (c->effectState.compare_exchange_strong(requested, kEffectRunning)) {
        auto* prepared = static_cast<PreparedScatter*>(c->transitionData);
        auto* running = static_cast<RunningScatter*>(c->transitionState);
        if (prepared == nullptr) {
            // A failed preparation leaves transitionData null, so the next press tries again.
            prepared = prepareScatterNow(c->image.load(), kScatterSteps, kScatterSpread);
            c->transitionData = prepared;
        }
        // A scatter that has run before is rewound instead of allocated again. Both objects stay
        // with the control until releaseEffect frees them.
        if (prepared != nullptr && running != nullptr) {
            restartScatter(running, prepared);
        } else if (prepared != nullptr) {
            running = startScatter(prepared);
            c->transitionState = running;
        }
        // Going back to idle before returning false lets the caller draw the whole image now and
        // lets later drawings use the area cache again.
        if (running == nullptr) {
            c->effectState.store(kEffectIdle);
            return false;
        }
    }
    auto* running = static_cast<RunningScatter*>(c->transitionState);
    if (running == nullptr) {
        c->effectState.store(kEffectIdle);
        return false;
    }
    if (stepScatter(running, frame, c->x.load(), c->y.load()) == 0) {
        // A press that came in meanwhile (state 1 again) starts it anew.
        uint32_t state = kEffectRunning;
        c->effectState.compare_exchange_strong(state, kEffectIdle);
    }
    // This holds for the last step as well, so the whole image returns with the next drawing, not
    // in this one.
    return true;
}

// Runs the control's effect for this frame; false when there is none and
// the control is to be drawn normally.
bool runEffect(Control* c, Frame* frame) {
    if (c->effectState.load() == kEffectIdle) return false;
    switch (controlEffectKind(c)) {
        case kEffectPulse:
            stepPulse(c, frame);
            return true;
        case kEffectScatter:
            return stepScatterEffect(c, frame);
        default:
            // A state without a matching effect kind, for example after setControl changed the
            // kind, is cleared here. Left standing, it would keep drawControl from ever using the
            // area cache for this control.
            c->effectState.store(kEffectIdle);
            return false;
    }
}

void drawBackdrop(Control* c, Frame* frame, const Frame* image) {
    const uint16_t flags = c->flags.load();
    if (!(flags & kControlBackdrop)) return;
    const int inset = (flags & kControlInsetMask) >> kControlInsetShift;
    const int x = c->x.load();
    const int y = c->y.load();
    // The inset is taken off all four sides, and the -1 makes the far corner the last pixel
    // inside. With x 10, width 100 and inset 5 the columns passed are 15 and 104, leaving 5
    // columns free on either side.
    smearRect(frame, x + inset, y + inset, x + image->width - inset - 1,
              y + image->height - inset - 1, 2);
}

// The backdrop has to come first, since both the effect and the plain image are drawn over it.
void drawPlain(Control* c, Frame* frame, Frame* image) {
    drawBackdrop(c, frame, image);
    if (runEffect(c, frame)) return;
    blendImage(image, frame, c->x.load(), c->y.load(), image->width - 1, image->height - 1);
}

bool hovered(const Control& c, const Frame* image, int cursorX, int cursorY) {
    if (!(c.flags.load() & kControlHoverShadow)) return false;
    // drawWithShadow does not step effects. Without this test a pulse or scatter would stand still
    // for as long as the cursor rested on the control.
    if (controlEffectKind(&c) != kEffectNone && c.effectState.load() != kEffectIdle) return false;
    return inside(cursorX, cursorY, c.x.load(), c.y.load(), image->width, image->height, 0);
}

void drawWithShadow(Control* c, Frame* frame, Frame* image) {
    const int x = c->x.load();
    const int y = c->y.load();
    // The top byte of the colour is its alpha, set here to 0xC8, or 200 of 255. setHoverShadow has
    // cleared that byte, so the or puts in exactly this value.
    const uint32_t colour = c->shadowColour | 0xC8000000u;
    if (c->shadowDx != 0 || c->shadowDy != 0) {
        // Two passes with opposite offsets put a shadow on both sides, and for this reason the
        // margin in drawControl is the same all round.
        drawDropShadow(image, frame, x, y, colour, c->shadowRadius, c->shadowDx, c->shadowDy);
        drawDropShadow(image, frame, x, y, colour, c->shadowRadius, -c->shadowDx, -c->shadowDy);
    } else {
        // No offset: a glow all round.
        drawDropShadow(image, frame, x, y, colour, 2 * c->shadowRadius, 0, 0);
    }
}

void drawUncached(Control* c, Frame* frame, Frame* image, bool shadow) {
    if (shadow) {
        drawWithShadow(c, frame, image);
    } else {
        drawPlain(c, frame, image);
    }
}

// packShorts keeps 16 bits of each value, so a larger one could pass for another: 65537 would look
// like 1. drawControl asks here first and leaves the cache out when a value does not fit.
bool fitsShort(int v) {
    return v >= INT16_MIN && v <= INT16_MAX;
}

// Each value is cut to 16 unsigned bits before it is shifted; otherwise the sign of a negative one
// would run over its neighbours. 3, -2 and 5 become 0x0005FFFE0003.
uint64_t packShorts(int a, int b, int c) {
    return static_cast<uint16_t>(a) | static_cast<uint64_t>(static_cast<uint16_t>(b)) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(c)) << 32;
}

// Draws the control, plain or with its hover shadow. The drawing depends
// only on the pixels under it and on the key below, so while both stay the
// same (an idle page) it is replayed from the control's area cache. A
// running effect changes every frame and is always drawn.
void drawControl(Control* c, Frame* frame, bool shadow) {
    // The shown image can change at any moment when a highlight begins or ends. It is read once,
    // so that the area, the key and the still drawing all speak of the same image.
    Frame* image = c->image.load();
    if (image == nullptr) return;
    if (c->effectState.load() != kEffectIdle || !fitsShort(c->shadowRadius) ||
        !fitsShort(c->shadowDx) || !fitsShort(c->shadowDy)) {
        drawUncached(c, frame, image, shadow);
        return;
    }
    // The shadow's frame reaches 4 pixels past the image, moved by its offset.
    const int dx = c->shadowDx < 0 ? -c->shadowDx : c->shadowDx;
    const int dy = c->shadowDy < 0 ? -c->shadowDy : c->shadowDy;
    // The larger offset serves for all four sides. With a shadow offset of 2 and -6 the margin is
    // 4 + 6 = 10, and an image of 50 by 20 gets an area of 70 by 40. The area must hold every
    // pixel the drawing touches, because a replay restores nothing outside it.
    const int margin = shadow ? 4 + (dx > dy ? dx : dy) : 0;
    const int x = c->x.load();
    const int y = c->y.load();
    const AreaRect area{x - margin, y - margin, image->width + 2 * margin,
                        image->height + 2 * margin};
    // Only the flags that alter the still picture enter the key, so switching repeat or the effect
    // kind does not throw away the kept result.
    const uint64_t flags = c->flags.load() & (kControlBackdrop | kControlInsetMask);
    // The coordinates pass through 32-bit unsigned values, which keeps a negative y from spilling
    // into the half that holds x. The shadow bit sits at 16, just above the 16-bit flags, and the
    // colour fills the upper half of that word.
    const AreaKey key{
        {reinterpret_cast<uintptr_t>(image),
         static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y),
         flags | (shadow ? 1u << 16 : 0u) | static_cast<uint64_t>(c->shadowColour) << 32,
         packShorts(c->shadowRadius, c->shadowDx, c->shadowDy)}};
    // The cache is made at the first idle drawing. When memory is short it stays null: the replay
    // then returns false, the keep calls do nothing, and the control is simply drawn each time.
    if (c->drawCache == nullptr) c->drawCache = areaCacheNew();
    if (areaCacheReplay(c->drawCache, frame, area, key)) return;
    areaCacheKeepBefore(c->drawCache, frame, area, key);
    drawUncached(c, frame, image, shadow);
    // A press that came in meanwhile may have started its effect in this
    // drawing: such a frame is not the control's still picture.
    if (c->effectState.load() == kEffectIdle) {
        areaCacheKeepAfter(c->drawCache, frame);
    } else {
        areaCacheClear(c->drawCache);
    }
}

// The channel blend d + ((s - d) * a) / 256 on each byte.
uint32_t blendPixel(uint32_t d, uint32_t s, int a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int dc = static_cast<int>((d >> shift) & 0xFF);
        const int sc = static_cast<int>((s >> shift) & 0xFF);
        // Each result lies between the two channels, so no byte overflows into the next. With d
        // 100 and s 200, a = 128 gives 100 + 12800 / 256 = 150, and a = 255 gives 199. The alpha
        // byte is blended in the same way.
        out |= static_cast<uint32_t>(dc + ((sc - dc) * a) / 256) << shift;
    }
    return out;
}
}  // namespace

// ---------------------------------------------------------------------------
// Lists

ControlList* createControlList(UiToolkit* ui, PageId page, int count) {
    if (page < 0 || page >= kPageCount || count < 1) return nullptr;
    ControlList* list = new (std::nothrow) ControlList{};
    if (list == nullptr) return nullptr;
    list->controls = new (std::nothrow) Control[count]();
    if (list->controls == nullptr) {
        delete list;
        return nullptr;
    }
    list->count = count;
    // The page's old list goes only after both allocations have succeeded, so a failure leaves the
    // page with the controls it had. On success every pointer into the old list is invalid.
    destroyControlList(ui, page);
    ui->controlLists[page] = list;
    return list;
}

void resetControlEffects(Control* controls, int count) {
    if (controls == nullptr) return;
    for (int i = 0; i < count; ++i) releaseEffect(&controls[i]);
}

void destroyControlList(UiToolkit* ui, PageId page) {
    if (page < 0 || page >= kPageCount) return;
    ControlList* list = ui->controlLists[page];
    if (list == nullptr) return;
    // The page lets go of the list before anything is freed, so a lookup by page from here on
    // finds no list.
    ui->controlLists[page] = nullptr;
    // The highlight's end must not touch a control that is gone.
    Control* lit = ui->highlightedControl.load();
    if (lit >= list->controls && lit < list->controls + list->count) {
        // The highlight is cleared only if it is still this control; one that another list has lit
        // in the meantime stays.
        ui->highlightedControl.compare_exchange_strong(lit, nullptr);
    }
    resetControlEffects(list->controls, list->count);
    // drawControl made these caches one by one, and they must go before the array that holds the
    // only pointers to them.
    for (int i = 0; i < list->count; ++i) areaCacheFree(list->controls[i].drawCache);
    delete[] list->controls;
    delete list;
}

ControlList* controlListOf(UiToolkit* ui, PageId page) {
    if (page < 0 || page >= kPageCount) return nullptr;
    return ui->controlLists[page];
}

int controlCount(UiToolkit* ui, PageId page) {
    const ControlList* list = controlListOf(ui, page);
    return list != nullptr ? list->count : 0;
}

// Null covers a bad page, a page without a list and an index out of range alike, so callers need
// one test.
Control* controlAt(UiToolkit* ui, PageId page, int index) {
    ControlList* list = controlListOf(ui, page);
    if (list == nullptr || index < 0 || index >= list->count) return nullptr;
    return &list->controls[index];
}

// ---------------------------------------------------------------------------
// Building

int loadControlImages(UiToolkit* ui, Control* control, const char* normalFile,
                      const char* highlightFile) {
    // The result has bit 0 set for the normal image and bit 1 for the highlight: 3 means both
    // loaded, 1 only the normal one.
    int loaded = 0;
    control->normal = loadSkinImage(ui, normalFile, &control->normalId);
    control->image.store(control->normal);
    // New images may sit where freed ones were: nothing kept may be replayed.
    areaCacheClear(control->drawCache);
    if (control->normal != nullptr) loaded |= 1;
    // Without a highlight file the old highlight must not remain. A null highlight makes
    // dispatchToControls skip the highlight altogether.
    control->highlight = nullptr;
    control->highlightId = 0;
    if (highlightFile != nullptr) {
        control->highlight = loadSkinImage(ui, highlightFile, &control->highlightId);
        if (control->highlight != nullptr) loaded |= 2;
    }
    return loaded;
}

int setControl(Control* control, int32_t id, int enabledBit, int repeat, int effectKind,
               ControlHandler handler) {
    control->id = id;
    control->handler = handler;
    // Only the low bit of `enabledBit` and `repeat` and the low two bits of `effectKind` count, so
    // an `enabledBit` of 2 means disabled. Hover shadow and backdrop lie outside the mask below
    // and keep their setting.
    const uint16_t bits = static_cast<uint16_t>((enabledBit & 1) | ((repeat & 1) << 1) |
                                                ((effectKind & 3) << kControlEffectShift));
    setFlagBits(control, kControlEnabled | kControlRepeat | kControlEffectMask, bits);
    return 1;
}

void setHoverShadow(Control* control, uint32_t colour, int radius, int dx, int dy) {
    // The top byte is dropped because drawWithShadow sets its own alpha.
    control->shadowColour = colour & 0x00FFFFFFu;
    control->shadowRadius = radius;
    control->shadowDx = dx;
    control->shadowDy = dy;
    setFlagBits(control, kControlHoverShadow, kControlHoverShadow);
}

void setBackdrop(Control* control, int inset) {
    // The inset bits are in the mask, so a new call replaces the old inset instead of mixing with
    // it. At most the low 8 bits of the inset are kept: 260 would become 4.
    setFlagBits(control, kControlBackdrop | kControlInsetMask,
                static_cast<uint16_t>(kControlBackdrop | ((inset & 0xFF) << kControlInsetShift)));
}

void moveControl(Control* control, int x, int y) {
    // Pages place their controls on every turn: one already there is not
    // written (a sequentially consistent store is a locked exchange).
    if (control->x.load() != x) control->x.store(x);
    if (control->y.load() != y) control->y.store(y);
}

// ---------------------------------------------------------------------------
// Queries and switches

Control* enableControl(UiToolkit* ui, PageId page, int index) {
    Control* c = controlAt(ui, page, index);
    if (c != nullptr) setFlagBits(c, kControlEnabled, kControlEnabled);
    return c;
}

void disableControl(UiToolkit* ui, PageId page, int index) {
    Control* c = controlAt(ui, page, index);
    if (c != nullptr) setFlagBits(c, kControlEnabled, 0);
}

// The same bounds check as controlAt, for callers that hold a list rather than a page.
static Control* listControl(const ControlList* list, int index) {
    if (list == nullptr || index < 0 || index >= list->count) return nullptr;
    return &list->controls[index];
}

bool isControlEnabled(const ControlList* list, int index) {
    const Control* c = listControl(list, index);
    return c != nullptr && enabled(*c);
}

void enableListControl(ControlList* list, int index) {
    showListControl(list, index, true);
}
void disableListControl(ControlList* list, int index) {
    showListControl(list, index, false);
}

void showListControl(ControlList* list, int index, bool on) {
    Control* c = listControl(list, index);
    if (c != nullptr) setFlagBits(c, kControlEnabled, on ? kControlEnabled : 0);
}

int controlX(const Control* control) {
    return control->x.load();
}
int controlY(const Control* control) {
    return control->y.load();
}
// The size comes from the normal image, not from the one shown, so layout and hit areas do not
// jump while a highlight of another size is lit.
int controlWidth(const Control* control) {
    return imageWidth(control->normal);
}
int controlHeight(const Control* control) {
    return imageHeight(control->normal);
}

// Gives the last column that belongs to the control, not the one after it: x 10 and width 20 give
// 29. An index without a control gives 0.
int controlRight(const ControlList* list, int index) {
    const Control* c = listControl(list, index);
    return c != nullptr ? c->x.load() + controlWidth(c) - 1 : 0;
}

int controlBottom(const ControlList* list, int index) {
    const Control* c = listControl(list, index);
    return c != nullptr ? c->y.load() + controlHeight(c) - 1 : 0;
}

int controlEffectKind(const Control* control) {
    return (control->flags.load() & kControlEffectMask) >> kControlEffectShift;
}

bool controlsCursorShown(const UiToolkit* ui) {
    return ui->host.cursorShown(ui->host.context);
}

// ---------------------------------------------------------------------------
// Drawing and input

void drawControlsPlain(Control* controls, int count, Frame* frame) {
    if (controls == nullptr || frame == nullptr) return;
    // List order is drawing order: where controls overlap, the later one lies on top.
    for (int i = 0; i < count; ++i) {
        if (enabled(controls[i])) drawControl(&controls[i], frame, false);
    }
}

void drawControls(Control* controls, int count, Frame* frame, int cursorX, int cursorY) {
    if (controls == nullptr || frame == nullptr) return;
    for (int i = 0; i < count; ++i) {
        Control* c = &controls[i];
        if (!enabled(*c)) continue;
        Frame* image = c->image.load();
        drawControl(c, frame, image != nullptr && hovered(*c, image, cursorX, cursorY));
    }
}

// Adds to the key what the drawing of these controls depends on, so that equal keys mean an equal
// picture. `hover` false matches drawControlsPlain and true matches drawControls with the same
// cursor. Disabled controls and those without an image add nothing, as they draw nothing.
void controlsPictureKey(const Control* controls, int count, bool hover, int cursorX, int cursorY,
                        PictureKey* key) {
    if (controls == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const Control& c = controls[i];
        if (!enabled(c)) continue;
        const Frame* image = c.image.load();
        if (image == nullptr) continue;
        // A requested or running effect looks different from one drawing to the next, so no key
        // can stand for it and the remaining controls need not be looked at.
        if (c.effectState.load() != kEffectIdle) {
            pictureKeyUnknown(key);
            return;
        }
        const bool shadow = hover && hovered(c, image, cursorX, cursorY);
        // The index goes in as well, so that the values of one control cannot be taken for those
        // of another.
        pictureKeyAddPair(key, i, shadow ? 1 : 0);
        pictureKeyAdd(key, reinterpret_cast<uintptr_t>(image));
        pictureKeyAddPair(key, c.x.load(), c.y.load());
        pictureKeyAddPair(key, static_cast<int32_t>(c.shadowColour),
                          c.flags.load() & (kControlBackdrop | kControlInsetMask));
        pictureKeyAddPair(key, c.shadowRadius, c.shadowDx);
        pictureKeyAddPair(key, c.shadowDy, 0);
    }
}

// Draws columns c0 up to but not including c1, and rows r0 to r1 likewise. The part keeps its
// place within the whole image: with x 100 and c0 20 the first column lands at 120, not at 100.
void drawControlPart(const Frame* image, Frame* frame, int x, int y, int c0, int r0, int c1,
                     int r1) {
    if (image == nullptr || frame == nullptr) return;
    if (c0 < 0) c0 = 0;
    if (r0 < 0) r0 = 0;
    if (c1 > image->width) c1 = image->width;
    if (r1 > image->height) r1 = image->height;
    for (int r = r0; r < r1; ++r) {
        const int fy = y + r;
        // The part was clipped to the image above; the frame is checked here by row and below by
        // pixel, so the image may hang over any edge.
        if (fy < 0 || fy >= frame->height) continue;
        const uint32_t* src = frameRow(image, r);
        uint32_t* dst = frameRow(frame, fy);
        for (int c = c0; c < c1; ++c) {
            const int fx = x + c;
            const uint32_t s = src[c];
            const int a = static_cast<int>(s >> 24);
            if (fx < 0 || fx >= frame->width || a == 0) continue;
            dst[fx] = blendPixel(dst[fx], s, a);
        }
    }
}

int dispatchToControls(ControlList* list, UiToolkit* ui, InputEvent* event, int32_t kind) {
    if (list == nullptr || list->count == 0 || event == nullptr) return 0;
    Control* hit = nullptr;
    // The first enabled control in list order that holds the point takes the event, even if others
    // lie under the same point.
    for (int i = 0; i < list->count; ++i) {
        Control& c = list->controls[i];
        if (!enabled(c) || c.normal == nullptr) continue;
        // One pixel more to the right and below than the image: a touch on
        // the pixel just past the edge still counts.
        if (inside(event->x, event->y, c.x.load(), c.y.load(), imageWidth(c.normal),
                   imageHeight(c.normal), 1)) {
            hit = &c;
            break;
        }
    }
    if (hit == nullptr) return 0;
    // An event whose kind has bit 0 set goes only to a control that repeats. If the one hit does
    // not, the event counts as not taken and no further control is tried.
    if ((kind & 1) && !(hit->flags.load() & kControlRepeat)) return 0;
    if (hit->highlight != nullptr) startHighlight(ui, hit);
    // A plain store, whatever the state was: during a running effect it becomes a new request, and
    // the next drawing starts the effect over.
    if (controlEffectKind(hit) != kEffectNone) hit->effectState.store(kEffectRequested);

    // The handler gets a copy with the position relative to the control, and the caller's event
    // stays as it was. Because of the extra pixel the position can equal the size: a control at
    // 40, 30 wide, touched at 70 reports 30.
    InputEvent local = *event;
    local.x = event->x - hit->x.load();
    local.y = event->y - hit->y.load();
    // The handler comes last, and neither the control nor the list is used after it, so a handler
    // that replaces the page's list leaves no dangling pointer in use here.
    if (hit->handler != nullptr) hit->handler(&local, hit, hit->id, kind, ui->host.owner);
    return 1;
}

bool controlsTakeDragAt(const ControlList* list, int x, int y) {
    if (list == nullptr) return false;
    for (int i = 0; i < list->count; ++i) {
        const Control& c = list->controls[i];
        const uint16_t flags = c.flags.load();
        // Both bits are needed, so the masked value is compared as a whole; a plain test for
        // non-zero would accept a control with just one of them.
        if ((flags & (kControlEnabled | kControlRepeat)) != (kControlEnabled | kControlRepeat))
            continue;
        if (c.normal == nullptr) continue;
        if (inside(x, y, c.x.load(), c.y.load(), imageWidth(c.normal), imageHeight(c.normal), 1))
            return true;
    }
    return false;
}

void controlsHighlightEnd(UiToolkit* ui) {
    if (!ui->host.running(ui->host.context)) return;
    // Taking the pointer out in one exchange means a press at the same moment either finds it here
    // first or puts back the image itself. Null means that no highlight is left to end.
    Control* lit = ui->highlightedControl.exchange(nullptr);
    if (lit != nullptr) lit->image.store(lit->normal);
}
