// Default colours, the library's current colours and the write mode.
#include "pixlane/internal.h"

uint32_t lGetRGBMask(const Frame* frame, int which) {
    // Both formats are 32-bit with alpha on top: opaque white and opaque black.
    (void)frame;
    if (which == kPixMaskForeground) return 0xFFFFFFFFu;
    if (which == kPixMaskBackground) return 0xFF000000u;
    return 0;
}

void lSetForegroundColour(PixLib* lib, uint32_t colour) {
    if (lib) lib->foreground = colour;
}

void lSetBackgroundColour(PixLib* lib, uint32_t colour) {
    if (lib) lib->background = colour;
}

uint32_t lGetForegroundColour(PixLib* lib) {
    return lib ? lib->foreground : 0xFFFFFFFFu;
}

uint32_t lGetBackgroundColour(PixLib* lib) {
    return lib ? lib->background : 0xFF000000u;
}

void lSetPixelWriteMode(Frame* frame, int mode) {
    // Plain copy is the only mode; other values are kept so a reader sees what
    // was asked, but every copy and shape still writes plainly.
    if (frame && frame->lib) frame->lib->writeMode = mode;
}
