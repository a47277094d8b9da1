// Software drawing primitives on frames: blends, bilinear scaling, blurs,
// shadows, the quarter turn, the smear, composed text and time texts.
//
// All frames are 32-bit ARGB (formats 6 and 7 alike). None of these keeps
// state or takes a lock; the caller holds whatever guards the frame. Every
// operation stays inside the frames' buffers whatever the coordinates: where
// the caller is to keep an area inside the frame, pixels outside are skipped.
//
// The channel blend used throughout: each byte of the destination d becomes
// d + ((s - d) * a) / 256, rounded down, alpha included (so an opaque source
// over a transparent destination leaves alpha a * a / 256).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixlane/pixlane.h"

// ---------------------------------------------------------------------------
// Copies and blends

/** Copies all of src with its top-left at (x, y), row by row; rows above or
 *  below dst are cut, and a y at or past dst's bottom draws into its last
 *  row. No blending. */
void copyFrame(const Frame* src, Frame* dst, int x, int y);
/** Blends the source area (0, 0)-(x2, y2) onto dst at (x, y) by each source
 *  pixel's alpha. A negative position skips the leading source columns or
 *  rows; the rest is clipped to dst. */
void blendImage(const Frame* src, Frame* dst, int x, int y, int x2, int y2);
/** Every pixel of (x1, y1)-(x2, y2) becomes (p >> 1) & 0x007F7F7F. */
void darkenRect(Frame* frame, int x1, int y1, int x2, int y2);

// ---------------------------------------------------------------------------
// Bilinear scaling (weights in 1/256, sums rounded with 0x8000 / 65536;
// at the last column or row the sample is that column or row)

/** Overwrites (dx, dy, dw x dh) with the bilinear copy of the source span
 *  starting at (sx, sy) with extents sw, sh: target pixel (dx + j, dy + i)
 *  samples (sx + j * sw / dw, sy + i * sh / dh), single-precision. Pass
 *  sw = width - 1, sh = height - 1 for the whole source. */
void scaleArea(const Frame* src, Frame* dst, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
               int dh);
/** As scaleArea, each sample's red, green and blue multiplied by fade and its
 *  alpha by min(fade * 1.3, 1), then blended onto dst. A fade of 0.96 or more
 *  copies the whole of src unscaled at (dx, dy) (copyFrame). Negative fades
 *  count as 0. */
void blendScaledFaded(const Frame* src, Frame* dst, int sx, int sy, int sw, int sh, int dx, int dy,
                      int dw, int dh, double fade);
/** Overwrites dst from (x, y) with the whole of src scaled by factor: the
 *  target is int(factor * width) by int(factor * height). */
void scaleFrame(const Frame* src, Frame* dst, int x, int y, float factor);

// ---------------------------------------------------------------------------
// Blur, shadows, turns, smears

/** Stack Blur of the whole frame in place, all four channels, rows then
 *  columns, edge pixels repeated. Radius <= 0, or no memory for the working
 *  plane, leaves the frame unchanged. */
void stackBlur(Frame* frame, int radius);
/** Draws a blurred shadow of the image's shape in colour's red, green and
 *  blue (offset by ox, oy; blur radius), then the image itself at (x, y).
 *  Draws nothing when the working frame cannot be made. */
void drawDropShadow(const Frame* image, Frame* dst, int x, int y, uint32_t colour, int radius,
                    int ox, int oy);
/** Turns the frame a quarter clockwise in place: width and height swap and
 *  the frame takes a new pixel buffer. Unchanged when memory runs out. */
void rotateFrame90(Frame* frame);
/** Softens the rectangle in place: each pass sweeps down, right, up and
 *  left, every pixel becoming the mean of itself and its smoothed
 *  predecessor in 4-bit fixed point. Clamped to the frame; passes <= 0 or an
 *  empty rectangle change nothing. */
void smearRect(Frame* frame, int x1, int y1, int x2, int y2, int passes);
/** smearRect over the whole frame. */
void smearFrame(Frame* frame, int passes);
/** The album-art shadow on the right and bottom of (x, y, w, h), tiled from
 *  the 16-pixel corners and edges of `shadowImage` (the skin's
 *  artshadow.png) with plain area copies. A null image draws nothing. */
void drawArtShadowImage(const Frame* shadowImage, Frame* dst, int x, int y, int w, int h);
/** As drawArtShadowImage, each piece blended by its alpha: over pictures
 *  already drawn (the shelves' covers) the shadow's clear parts stay clear. */
void blendArtShadowImage(const Frame* shadowImage, Frame* dst, int x, int y, int w, int h);
/** Fills the rectangle with a translucent dark shade, clipped: fill mode 1
 *  blends black at 25 %, 2 at 50 %, 3 at 62.5 %, 4 at 75 %; other modes do
 *  nothing. Colours keep their alpha byte. */
void shadeRect(Frame* frame, int x1, int y1, int x2, int y2, int mode);

// ---------------------------------------------------------------------------
// Text (fonts, flags and effects are the display library's, pixlane_draw.h).
// Texts are in the library's current character encoding (for 3002 a
// `const char16_t*` passed as `const char*`).

/** Draws one line in colour from x to the frame's right edge: centred there
 *  when it fits, else its last (width - x) pixels from x, so the end of a
 *  long name shows. Sets the library's foreground colour (not restored). */
void drawTextFitted(Frame* frame, const char* text, int font, int x, int y, uint32_t colour);
/** Selects the shade effect (9) in colour for all following text. */
void setTextShade(PixLib* lib, uint32_t colour);
/** Switches the render effect off. */
void clearTextEffect(PixLib* lib);
/** One line centred across the frame at row y with the halo effect (19):
 *  glow 0x50400164, outline effectColour. Restores the foreground colour and
 *  leaves no effect selected. */
void drawCaption(Frame* frame, int font, int y, uint32_t colour, uint32_t effectColour,
                 const char* text);
/** A box from (x - 3, y + 2) to (x + k, y + 14) in boxColour, k = 8, 15, 22,
 *  29 or 36 for 1, 2, 3, 4 or more digits, then the number at (x, y) in font
 *  2012 in the current foreground colour. */
void drawCountBadge(Frame* frame, int x, int y, int number, uint32_t boxColour);

// ---------------------------------------------------------------------------
// Time texts

/** Writes "h:mm:ss", "m:ss" or "0:ss" into buffer (bounded by size) and
 *  returns the length written; 0 seconds writes "" and returns 0. */
int formatSeconds(int64_t seconds, char* buffer, size_t size);
/** Seconds from "h:m:s", "m:s" or "s"; fields that do not parse count as 0
 *  (reading stops at the first that fails). */
int parseTimeText(const char* text);
int parseTimeText(const char16_t* text);
