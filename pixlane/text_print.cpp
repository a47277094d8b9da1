// The text operations of the library: printing, measuring, text images,
// fonts' metrics and spacing, encodings and render effects.
#include <algorithm>

#include "pixlane/text_layout.h"

namespace {

// The text of one call, narrow (read by the encoding) or UTF-16.
struct TextSource {
    const char* narrow;
    const char16_t* wide;
};

// Holds the state's lock for one call and knows the font.
struct TextCall {
    TextState* state = nullptr;
    // Empty until begin() locks it, then released when the TextCall goes out of scope, so
    // formatting, layout and drawing run under one lock.
    std::unique_lock<std::mutex> hold;
    FontFace* font = nullptr;

    // Must succeed before the other members are used. The cache is trimmed here, before any glyph
    // is looked up, because a later trim could free glyphs the layout points to.
    bool begin(PixLib* lib, int fontId) {
        state = textStateOf(lib);
        if (!state) return false;
        hold = std::unique_lock<std::mutex>(state->lock);
        font = fontFor(state, fontId);
        if (!font) return false;
        fontTrimCache(font);
        return true;
    }

    // Leaves the result in state->text, where textLayout reads it, so it has to run before the
    // layout. The encoding is read under the lock that lSetCharacterEncoding also takes.
    void format(PixLib* lib, const TextSource& src, va_list args) {
        if (src.wide)
            textFormat16(state, src.wide, args);
        else
            textFormat(state, lib->characterEncoding, src.narrow, args);
    }

    // Layout margins and paint both take the effect from here under the same lock, so they agree
    // within a call; an unknown value counts as no effect.
    int effect(PixLib* lib) const {
        const int e = lib->renderEffect;
        return (e == kPixEffectShade || e == kPixEffectHalo) ? e : kPixEffectNone;
    }

    // The attributes point into the state rather than being copied, so the paint is for use while
    // the lock is held. With no effect they still point at the halo colours.
    TextPaint paint(PixLib* lib, bool over) const {
        TextPaint p;
        p.colour = lib->foreground;
        p.effect = effect(lib);
        p.attributes = p.effect == kPixEffectShade ? state->shadeAttributes : state->haloAttributes;
        p.over = over;
        return p;
    }
};

// The block laid out from (x, y), without a box.
void layoutFree(TextCall& call, PixLib* lib, int x, int y, TextBlock& block) {
    TextLayoutRequest rq;
    rq.margins = textEffectMargins(call.effect(lib));
    // Moves the pen in by the margin so that the block's edge lands on x: with the halo and x = 10
    // the pen starts at 12 and the left edge is 12 - 2 = 10. Ink left of the pen can still reach
    // past it.
    rq.penX = rq.lineLeft = x + rq.margins.left;
    rq.lineTop = y + rq.margins.top;
    textLayout(call.state, call.font, rq, block);
}

// The block laid out with its top-left at (0, 0), as text images hold it.
void layoutImage(TextCall& call, PixLib* lib, TextBlock& block) {
    layoutFree(call, lib, 0, 0, block);
    // Ink reaching left of the pen or above the line can give a negative corner; a block whose
    // left is -1 moves right by 1, so that the image does not cut it.
    textShiftBlock(block, -block.left, block.lines > 0 ? -block.top : 0);
}

// Width and height of a block laid out from (0, 0); one line at least.
void blockSize(const TextCall& call, PixLib* lib, const TextBlock& block, int* w, int* h) {
    // Needed for empty text, which has no lines: its width comes out as 0 and its height as the
    // font's, plus 4 for the halo.
    const TextMargins m = textEffectMargins(call.effect(lib));
    *w = block.right - block.left + 1;
    *h = block.lines > 0 ? block.bottom - block.top + 1 : call.font->height + m.top + m.bottom;
}

int printAt(Frame* frame, int x, int y, int font, const TextSource& src, va_list args) {
    if (!frame || !frame->pixels || !frame->lib) return 0;
    PixLib* lib = frame->lib;
    TextCall call;
    if (!call.begin(lib, font)) return 0;
    call.format(lib, src, args);
    TextBlock block;
    layoutFree(call, lib, x, y, block);
    const TextClip clip{0, 0, frame->width - 1, frame->height - 1};
    textDraw(call.state, call.font, frame, block, clip, call.paint(lib, false));
    return 1;
}

int printInBox(Frame* frame, PixTextRect* rect, int font, int flags, const TextSource& src,
               va_list args) {
    if (!frame || !frame->pixels || !frame->lib || !rect) return 0;
    if (rect->left > rect->right || rect->top > rect->bottom) return 0;
    PixLib* lib = frame->lib;
    TextCall call;
    if (!call.begin(lib, font)) return 0;
    call.format(lib, src, args);
    TextLayoutRequest rq;
    rq.margins = textEffectMargins(call.effect(lib));
    if (flags & kPixPrintContinue) {
        // The stored end is a pen position that already includes the margins, so none are added.
        rq.penX = rect->endX;
        rq.lineTop = rect->endY;
    } else {
        rq.penX = rect->x + rq.margins.left;
        rq.lineTop = rect->y + rq.margins.top;
    }
    // Following lines start at the box's edge, not at rect->x. A first pen to the right of this
    // makes textLayout treat the line as continued, so its first word may move down whole.
    rq.lineLeft = rect->left + rq.margins.left;
    rq.wrap = (flags & kPixPrintWrap) != 0;
    rq.breakAnywhere = (flags & kPixPrintBreakAnywhere) != 0;
    // An exclusive limit: for right = 99 and the halo's margin of 2 it is 98, so advances fill
    // columns up to 97 and leave 98 and 99 for the effect.
    rq.wrapLimit = rect->right + 1 - rq.margins.right;
    rq.bounded = true;
    // A line whose top is still inside the box is laid out even if its lower part is not; the clip
    // cuts the rest.
    rq.lastTop = rect->bottom;
    TextBlock block;
    textLayout(call.state, call.font, rq, block);

    // What was laid out, as far as it lies inside the box.
    rect->endX = block.endX;
    rect->endY = block.endY;
    const int l = std::max(block.left, rect->left), t = std::max(block.top, rect->top);
    const int r = std::min(block.right, rect->right), b = std::min(block.bottom, rect->bottom);
    rect->extentLeft = l;
    rect->extentTop = t;
    // Keeps an empty overlap at width 0: a block from 120 to 150 in a box ending at 99 gives l =
    // 120, r = 99 and extentRight = 119.
    rect->extentRight = std::max(r, l - 1);
    rect->extentBottom = std::max(b, t - 1);

    if (!(flags & kPixPrintMeasure)) {
        const TextClip clip{std::max(rect->left, 0), std::max(rect->top, 0),
                            std::min(rect->right, frame->width - 1),
                            std::min(rect->bottom, frame->height - 1)};
        textDraw(call.state, call.font, frame, block, clip, call.paint(lib, false));
    }
    return 1;
}

Frame* newString(PixLib* lib, int pixelFormat, int font, const TextSource& src, va_list args) {
    if (!lib || (pixelFormat != kPixFormatVideo && pixelFormat != kPixFormatArgb)) return nullptr;
    TextCall call;
    if (!call.begin(lib, font)) return nullptr;
    call.format(lib, src, args);
    TextBlock block;
    layoutImage(call, lib, block);
    int w = 0, h = 0;
    blockSize(call, lib, block, &w, &h);
    // Empty text has width 0 but still yields an image one pixel wide and a line high. The state's
    // lock is held here and is not recursive, so frame creation must not call back into the text
    // functions.
    Frame* f = lNewFrame(lib, std::max(w, 1), h, pixelFormat);
    if (!f) return nullptr;
    const uint32_t bg = lib->background;
    // The background goes in first, since the glyphs are then composed over it.
    for (int y = 0; y < f->height; ++y) std::fill(frameRow(f, y), frameRow(f, y) + f->width, bg);
    const TextClip clip{0, 0, f->width - 1, f->height - 1};
    textDraw(call.state, call.font, f, block, clip, call.paint(lib, true));
    return f;
}

int measure(PixLib* lib, int font, int* width, int* height, const TextSource& src, va_list args) {
    // Cleared up front so that failures report 0 by 0; either pointer may be null.
    if (width) *width = 0;
    if (height) *height = 0;
    if (!lib) return 0;
    TextCall call;
    if (!call.begin(lib, font)) return 0;
    call.format(lib, src, args);
    TextBlock block;
    layoutFree(call, lib, 0, 0, block);
    int w = 0, h = 0;
    blockSize(call, lib, block, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return 1;
}

}  // namespace

int lPrintf(Frame* frame, int x, int y, int font, int /*flags*/, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = printAt(frame, x, y, font, {format, nullptr}, args);
    va_end(args);
    return r;
}

int lPrintf(Frame* frame, int x, int y, int font, int /*flags*/, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    // A null wide format is swapped for a non-null literal, because a null wide pointer would send
    // the call down the narrow path.
    const int r = printAt(frame, x, y, font, {nullptr, format ? format : u""}, args);
    va_end(args);
    return r;
}

int lPrintEx(Frame* frame, PixTextRect* rect, int font, int flags, int /*mode*/, const char* format,
             ...) {
    va_list args;
    va_start(args, format);
    const int r = printInBox(frame, rect, font, flags, {format, nullptr}, args);
    va_end(args);
    return r;
}

int lPrintEx(Frame* frame, PixTextRect* rect, int font, int flags, int /*mode*/,
             const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = printInBox(frame, rect, font, flags, {nullptr, format ? format : u""}, args);
    va_end(args);
    return r;
}

Frame* lNewString(PixLib* lib, int pixelFormat, int /*flags*/, int font, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Frame* f = newString(lib, pixelFormat, font, {format, nullptr}, args);
    va_end(args);
    return f;
}

Frame* lNewString(PixLib* lib, int pixelFormat, int /*flags*/, int font, const char16_t* format,
                  ...) {
    va_list args;
    va_start(args, format);
    Frame* f = newString(lib, pixelFormat, font, {nullptr, format ? format : u""}, args);
    va_end(args);
    return f;
}

int lGetTextMetrics(PixLib* lib, int font, int /*flags*/, int* width, int* height,
                    const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = measure(lib, font, width, height, {format, nullptr}, args);
    va_end(args);
    return r;
}

int lGetTextMetrics(PixLib* lib, int font, int /*flags*/, int* width, int* height,
                    const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = measure(lib, font, width, height, {nullptr, format ? format : u""}, args);
    va_end(args);
    return r;
}

int lGetFontMetrics(PixLib* lib, int font, PixFontMetrics* metrics) {
    if (!metrics) return 0;
    *metrics = PixFontMetrics{};
    TextCall call;
    if (!lib || !call.begin(lib, font)) return 0;
    FontFace* f = call.font;
    metrics->height = f->height;
    metrics->ascent = f->ascent;
    metrics->descent = f->descent;
    metrics->lineSpacing = f->lineSpacing;
    // The zero stands for all digits. Looking it up may render it into the cache, so even this
    // query needs the lock.
    metrics->digitWidth = fontGlyph(call.state, f, '0')->advance;
    // FreeType gives 26.6 fixed point; adding 63 rounds up, so 641, just over 10 pixels, becomes
    // 11 while 640 stays 10.
    metrics->maxAdvance = int((f->face->size->metrics.max_advance + 63) >> 6);
    return 1;
}

int lGetFontLineSpacing(PixLib* lib, int font) {
    TextCall call;
    if (!lib || !call.begin(lib, font)) return 0;
    return call.font->lineSpacing;
}

int lSetFontLineSpacing(PixLib* lib, int font, int spacing) {
    if (spacing < 0 || spacing > 64) return 0;
    TextCall call;
    if (!lib || !call.begin(lib, font)) return 0;
    call.font->lineSpacing = spacing;
    return 1;
}

int lSetCharacterEncoding(PixLib* lib, int encoding) {
    if (!lib) return 0;
    if (encoding != kPixEncodingUtf8 && encoding != kPixEncodingUtf16 &&
        encoding != kPixEncodingLatin1) {
        return 0;
    }
    TextState* state = textStateOf(lib);
    if (state) {
        std::lock_guard<std::mutex> hold(state->lock);
        lib->characterEncoding = encoding;
    } else {
        // Without a text state there is no lock to take; the setting lives in the library handle
        // and can be stored all the same.
        lib->characterEncoding = encoding;
    }
    return 1;
}

int lGetCharacterEncoding(PixLib* lib) {
    if (!lib) return kPixEncodingUtf8;
    TextState* state = textStateOf(lib);
    if (!state) return lib->characterEncoding;
    std::lock_guard<std::mutex> hold(state->lock);
    return lib->characterEncoding;
}

int lSetRenderEffect(PixLib* lib, int effect) {
    if (!lib) return 0;
    const bool known =
        effect == kPixEffectNone || effect == kPixEffectShade || effect == kPixEffectHalo;
    TextState* state = textStateOf(lib);
    std::unique_lock<std::mutex> hold;
    if (state) hold = std::unique_lock<std::mutex>(state->lock);
    // An unknown effect also switches the current one off, and the call returns 0.
    lib->renderEffect = known ? effect : kPixEffectNone;
    return known ? 1 : 0;
}

int lSetFilterAttribute(PixLib* lib, int effect, int index, uint32_t colour) {
    if (!lib || index < 0 || index > 3) return 0;
    if (effect != kPixEffectShade && effect != kPixEffectHalo) return 0;
    TextState* state = textStateOf(lib);
    // The colours live in the text state, so unlike the encoding they cannot be stored without
    // one.
    if (!state) return 0;
    std::lock_guard<std::mutex> hold(state->lock);
    (effect == kPixEffectShade ? state->shadeAttributes : state->haloAttributes)[index] = colour;
    return 1;
}
