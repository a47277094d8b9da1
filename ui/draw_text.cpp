// Text composed from the display library's operations: fitted lines,
// captions, count badges and the shade effect switch.
#include "ui/draw.h"

namespace {

// The library reads formats in its current encoding; under UTF-16 the
// format itself must be UTF-16 as well.
const char* formatFor(PixLib* lib, const char* narrow, const char16_t* wide) {
    return lGetCharacterEncoding(lib) == kPixEncodingUtf16 ? reinterpret_cast<const char*>(wide)
                                                           : narrow;
}

const int kFittedFlags = 0x100000;
const int kCaptionFits = 0x12;
const int kCaptionCut = 0x4002;
const uint32_t kCaptionGlow = 0x50400164u;

}  // namespace

// Renders the whole text into a frame of its own, then copies what fits between x and the right
// edge. In a frame 200 wide with x = 20 there are 180 columns: text 100 wide starts at 20 + 40 =
// 60, while text 230 wide is copied from its column 50, so its end shows and its start is cut. The
// foreground colour stays changed afterwards.
void drawTextFitted(Frame* frame, const char* text, int font, int x, int y, uint32_t colour) {
    if (!frame || !frame->lib || !text) return;
    PixLib* lib = frame->lib;
    lSetForegroundColour(lib, colour);
    Frame* s =
        lNewString(lib, frame->format, kFittedFlags, font, formatFor(lib, "%s", u"%s"), text);
    if (!s) return;
    const int avail = frame->width - x, sw = s->width, sh = s->height;
    if (sw < avail) {
        lCopyAreaEx(s, frame, x + (avail - sw) / 2, y, 0, 0, sw - 1, sh - 1, 1, 1, 1);
    } else {
        lCopyAreaEx(s, frame, x, y, sw - avail, 0, sw - 1, sh - 1, 1, 1, 1);
    }
    lDeleteFrame(s);
}

// The shade stays on in the library until clearTextEffect or another render effect replaces it.
void setTextShade(PixLib* lib, uint32_t colour) {
    lSetFilterAttribute(lib, kPixEffectShade, 0, colour);
    lSetRenderEffect(lib, kPixEffectShade);
}

void clearTextEffect(PixLib* lib) {
    lSetRenderEffect(lib, kPixEffectNone);
}

void drawCaption(Frame* frame, int font, int y, uint32_t colour, uint32_t effectColour,
                 const char* text) {
    if (!frame || !frame->lib || !text) return;
    PixLib* lib = frame->lib;
    const uint32_t previous = lGetForegroundColour(lib);
    lSetForegroundColour(lib, colour);
    lSetFilterAttribute(lib, kPixEffectHalo, 0, kCaptionGlow);
    lSetFilterAttribute(lib, kPixEffectHalo, 1, effectColour);
    lSetRenderEffect(lib, kPixEffectHalo);
    const char* format = formatFor(lib, "%s", u"%s");
    int tw = 0, th = 0;
    lGetTextMetrics(lib, font, 0, &tw, &th, format, text);
    const int w = frame->width;
    PixTextRect box{};
    // Assumes text at least as wide as the frame: left edge 0 and the cut flags. Narrower text is
    // centred instead: w = 300 and tw = 101 give 99.5, truncated to 99.
    int flags = kCaptionCut;
    box.left = 0;
    if (w > tw) {
        box.left = int((w - tw) * 0.5);
        flags = kCaptionFits;
    }
    box.top = y;
    box.right = w - 1;
    box.bottom = frame->height - 1;
    box.x = box.left;
    box.y = y;
    lPrintEx(frame, &box, font, flags, 1, format, text);
    // The caller's colour comes back, but the effect is set to none even if another one was on
    // before the call.
    lSetRenderEffect(lib, kPixEffectNone);
    lSetForegroundColour(lib, previous);
}

void drawCountBadge(Frame* frame, int x, int y, int number, uint32_t boxColour) {
    if (!frame) return;
    // Each further digit up to five widens the box by 7 pixels: 250 gives k = 22, a box from x - 3
    // to x + 22.
    int k = number < 10 ? 8 : number < 100 ? 15 : number < 1000 ? 22 : number < 10000 ? 29 : 36;
    // Six digits and more (a big library's count) stay inside their box.
    int w = 0, h = 0;
    if (number >= 100000 &&
        lGetTextMetrics(frame->lib, kPixFontList, 1, &w, &h, formatFor(frame->lib, "%i", u"%i"),
                        number) &&
        w + 1 > k)
        k = w + 1;
    // The box goes first, since it would otherwise cover the number.
    lDrawRectangleFilled(frame, x - 3, y + 2, x + k, y + 14, boxColour);
    lPrintf(frame, x, y, kPixFontList, 1, formatFor(frame->lib, "%i", u"%i"), number);
}
