// Laying text out in lines and drawing laid-out text with its effect. The
// measuring and the drawing calls share one layout, so they always agree.
#pragma once

#include <vector>

#include "pixlane/text_state.h"

struct TextMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

/** The room the effect needs around the glyphs. */
TextMargins textEffectMargins(int effect);

struct PlacedGlyph {
    const Glyph* glyph;
    int penX;
    int lineTop;
};

struct TextLayoutRequest {
    int penX = 0, lineTop = 0;  // where the first line's pen starts
    int lineLeft = 0;           // pen x where every following line starts
    bool wrap = false;
    bool breakAnywhere = false;
    int wrapLimit = 0;     // when wrapping, no glyph advance passes this x
    bool bounded = false;  // stop before a line whose top is below `lastTop`
    int lastTop = 0;
    TextMargins margins;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    int lines = 0;
    int endX = 0, endY = 0;
    // The block: the advances and the ink of the glyphs and the lines'
    // height, with the effect margins around; corners inclusive. An empty
    // text has right = left - 1 and bottom = top - 1.
    int left = 0, top = 0, right = -1, bottom = -1;
};

/** Lays the state's text out; needs the state's lock. */
void textLayout(TextState* state, FontFace* font, const TextLayoutRequest& request,
                TextBlock& block);

/** Moves a laid-out block by (dx, dy). */
void textShiftBlock(TextBlock& block, int dx, int dy);

struct TextClip {
    int left, top, right, bottom;  // inclusive
};

struct TextPaint {
    uint32_t colour;             // the glyphs
    int effect;                  // 0, 9 or 19
    const uint32_t* attributes;  // the effect's attribute colours
    bool over;                   // compose as a picture with its own alpha (lNewString)
};

/** Draws a laid-out block into the frame, clipped to `clip` (already inside
 *  the frame). Needs the state's lock. */
void textDraw(TextState* state, const FontFace* font, Frame* frame, const TextBlock& block,
              const TextClip& clip, const TextPaint& paint);
