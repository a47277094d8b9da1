// pixlane drawing, text and image-file operations. Included by pixlane.h;
// include pixlane.h, not this file.
//
// Coordinates are frame pixels; rectangles name both corners and include
// them. Every operation clips to the frames it touches: parts outside draw
// nothing and nothing is ever written outside a frame's buffer.
//
// Colours are 32-bit ARGB words. Shapes and text draw a colour with alpha 255
// exactly; a lower alpha is blended over the frame with the channel blend
// d + ((s - d) * a) / 256 (so alpha 0 draws nothing).
//
// Fonts (FreeType, DejaVu faces; height = ascent + descent in pixels)
//   2001  DejaVu Sans Condensed   9 px, height 10  small print
//   2002  DejaVu Sans            12 px, height 14  body text (details, guide)
//   2003  DejaVu Sans Bold       16 px, height 19  headings
//   2011  DejaVu Sans Mono       10 px, height 11  figures in columns
//   2012  DejaVu Sans            11 px, height 13  lists, captions, buttons
//                                                   (digits 7 px wide)
//   2013  DejaVu Sans Bold       11 px, height 13  emphasised list text
// Any other number draws in font 2012. Glyphs are cached per font (bounded).
// The faces come from /usr/share/fonts/truetype/dejavu (fonts-dejavu-core,
// Condensed from fonts-dejavu-extra); a missing face gives way, with one
// message, to DejaVu Sans, else to the fallback face. Characters the DejaVu
// faces lack (CJK, corner brackets) are drawn from the fallback face WenQuanYi
// Micro Hei (/usr/share/fonts/truetype/wqy, fonts-wqy-microhei) at the same
// size. PIXLANE_FONT_DIR names one folder that holds all of these files
// instead; with no face at all, text calls return 0.
//
// Character encodings (lSetCharacterEncoding; the default is 3001)
//   3001  UTF-8. Bytes that are not valid UTF-8 are read as Latin-1.
//   3002  UTF-16. The format argument of every printing call is then a
//         `const char16_t*` passed as `const char*`, and every %s argument is
//         a `const char16_t*` too (%c takes a char16_t). Field widths and
//         precisions of %s count UTF-8 bytes of the converted text. The
//         char16_t overloads below take UTF-16 whatever the encoding.
//   3062  Latin-1: one byte per character (figures, sizes, times).
// After formatting, numeric character references ("&#8226;", "&#x2022;") are
// drawn as the character they name. A character no face has is drawn as a
// hollow box, never skipped. '\n' starts a new line, '\t' advances four
// spaces, '\r' is ignored. Codes 5 and 6 are the edit caret: 5 draws a bar
// the height of the line, 6 takes the same room and draws nothing (so a
// blinking caret does not move the text).
//
// Layout. A printed block has its top-left at the start position; its
// lines are the font height plus the font's line spacing apart (default 1,
// lSetFontLineSpacing). Advances are whole pixels, so measuring and drawing
// agree exactly. The block holds the advances, the lines' height and any ink
// reaching past them (a pixel of a 'j' or an accent), with the active render
// effect's margin around: glyphs start at (x + left margin, y + top margin)
// and everything drawn lies inside the measured block.
//
// Render effects (lSetRenderEffect) and their filter attributes
//   0   none.
//   9   shade: a 1 px drop shade down and right in attribute 0's colour (its
//       alpha sets the strength; default 0xFF000000). Margin: 1 px right and
//       bottom.
//   19  halo: a soft glow 2 px wide in attribute 0's colour (default
//       0x50400164, a faint violet) under a crisp 1 px outline in attribute
//       1's colour (default 0xC0000000; alpha 0 leaves the outline off).
//       Margin: 2 px on every side.
//   Attributes belong to their effect (index 0..3); setting those of one
//   effect never changes another's.
//
// Print flags (lPrintf, lPrintEx, lNewString, lGetTextMetrics)
//   0x000001  kPixPrintMeasure: lPrintEx only: lay the text out and write the
//             record back exactly as drawing would, but draw nothing.
//   0x000008  kPixPrintBreakAnywhere: wrapping may break between any two
//             characters (edit lines), not only at spaces.
//   0x000010  kPixPrintWrap: lPrintEx only: a line that would pass the box's
//             right edge continues at the box's left on the next line
//             (at a space; a word wider than the box is broken). Without it
//             a line runs on and is cut at the box's right edge.
//   0x000100  kPixPrintContinue: lPrintEx only: start at the record's end
//             position (endX, endY) instead of (x, y), so that a value in
//             another colour continues its label on the same line.
//   The other bits the program passes (0x2, 0x2000, 0x4000, 0x80000,
//   0x100000, 0x200000) are accepted and select nothing here.
#pragma once

#include <cstdint>

struct PixLib;
struct Frame;

// ---------------------------------------------------------------------------
// Shapes

/** A 1 px line from (x1, y1) to (x2, y2), both ends drawn. Returns 1, or 0
 *  when the frame is null. */
int lDrawLine(Frame* frame, int x1, int y1, int x2, int y2, uint32_t colour);
/** The outline of the rectangle (corners in any order). Returns 1 or 0. */
int lDrawRectangle(Frame* frame, int x1, int y1, int x2, int y2, uint32_t colour);
/** The filled rectangle (corners in any order). Returns 1 or 0. */
int lDrawRectangleFilled(Frame* frame, int x1, int y1, int x2, int y2, uint32_t colour);
/** Fills every other pixel of the rectangle, the pixels whose frame x + y is
 *  even, so that neighbouring dotted areas line up. Returns 1 or 0. */
int lDrawRectangleDottedFilled(Frame* frame, int x1, int y1, int x2, int y2, uint32_t colour);
/** The filled triangle; every pixel centre inside or on an edge is drawn, the
 *  three corners included. Returns 1 or 0. */
int lDrawTriangleFilled(Frame* frame, int x1, int y1, int x2, int y2, int x3, int y3,
                        uint32_t colour);

// ---------------------------------------------------------------------------
// Copies

// Copy modes. A source of format 6 carries no alpha (its top byte is the
// video's padding) and is always copied as opaque.
enum : int {
    kPixCopyPlain = 0,  // overwrite
    kPixCopyBlend = 1,  // channel blend by the source's alpha
};

/** Copies the source rectangle (x1, y1)-(x2, y2) to (dx, dy), each source
 *  pixel repeated zoomX by zoomY times (values below 1 count as 1), in the
 *  given copy mode. Clipped on both frames. Returns 1, or 0 on a null
 *  frame. */
int lCopyAreaEx(const Frame* src, Frame* dst, int dx, int dy, int x1, int y1, int x2, int y2,
                int zoomX, int zoomY, int mode);
/** Bilinear copy of the source rectangle (sx, sy, sw x sh) onto the
 *  destination rectangle (dx, dy, dw x dh), pixel centres mapped onto pixel
 *  centres, in the given copy mode. Clipped on both frames. Returns 1, or 0
 *  on a null frame or an empty rectangle. */
int lCopyAreaScaled(const Frame* src, Frame* dst, int sx, int sy, int sw, int sh, int dx, int dy,
                    int dw, int dh, int mode);
/** Draws src turned by `degrees` clockwise about its own centre, that centre
 *  landing where the unturned image placed at (x, y) would have it. Bilinear,
 *  blended by the source's alpha (format 6: opaque), edges antialiased.
 *  Returns 1, or 0 on a null frame. */
int lRotate(const Frame* src, Frame* dst, int x, int y, double degrees);

// ---------------------------------------------------------------------------
// Text

enum : int {
    kPixFontSmall = 2001,
    kPixFontBody = 2002,
    kPixFontHeading = 2003,
    kPixFontMono = 2011,
    kPixFontList = 2012,
    kPixFontListBold = 2013,
};

enum : int {
    kPixEncodingUtf8 = 3001,
    kPixEncodingUtf16 = 3002,
    kPixEncodingLatin1 = 3062,
};

enum : int {
    kPixEffectNone = 0,
    kPixEffectShade = 9,
    kPixEffectHalo = 19,
};

enum : int {
    kPixPrintMeasure = 0x000001,
    kPixPrintBreakAnywhere = 0x000008,
    kPixPrintWrap = 0x000010,
    kPixPrintContinue = 0x000100,
};

/** The print record of lPrintEx. The caller fills the box and the start; the
 *  call writes the end position and the extent back (also when measuring). */
struct PixTextRect {
    int left, top, right, bottom;   // in: the print box; nothing is drawn outside it
    int x, y;                       // in: top-left of the first line
    int endX, endY;                 // out: the pen after the last character: endX just
                                    //      past it, endY the top of its line
    int extentLeft, extentTop;      // out: the block laid out inside the box (effect
    int extentRight, extentBottom;  //      margins included), corners inclusive; an
                                    //      empty text gives right = left - 1, bottom = top - 1
};

struct PixFontMetrics {
    int height;       // ascent + descent: the height of one line of text
    int ascent;       // baseline below the line's top
    int descent;      // below the baseline
    int lineSpacing;  // extra pixels between lines (lSetFontLineSpacing)
    int digitWidth;   // advance of '0'
    int maxAdvance;   // widest advance of the face
};

/** Prints the formatted text with its top-left at (x, y) in the foreground
 *  colour and the active render effect, clipped to the frame; every line
 *  starts at x. Returns 1, or 0 when the frame is null or no font could be
 *  loaded. */
int lPrintf(Frame* frame, int x, int y, int font, int flags, const char* format, ...);
int lPrintf(Frame* frame, int x, int y, int font, int flags, const char16_t* format, ...);
/** Prints into the record's box following the flags (wrapping, continuing,
 *  measuring); `mode` is 1 (box in frame pixels, the only mode). Writes the
 *  end position and extent back. Returns 1, or 0 on a null frame or record,
 *  an inverted box or no font (the record is then unchanged). */
int lPrintEx(Frame* frame, PixTextRect* rect, int font, int flags, int mode, const char* format,
             ...);
int lPrintEx(Frame* frame, PixTextRect* rect, int font, int flags, int mode, const char16_t* format,
             ...);
/** A new frame exactly the size of the text block (see lGetTextMetrics),
 *  filled with the background colour, the text drawn on it in the foreground
 *  colour and the active effect. Over a background with alpha 0 the text
 *  keeps its own alpha, so the frame can be blended onto anything. An empty
 *  text gives a 1-pixel-wide frame of one line. Null on failure (no font,
 *  unknown pixel format, no memory). The caller deletes the frame. */
Frame* lNewString(PixLib* lib, int pixelFormat, int flags, int font, const char* format, ...);
Frame* lNewString(PixLib* lib, int pixelFormat, int flags, int font, const char16_t* format, ...);
/** The size of the text block as lNewString would make it: the widest line's
 *  advance and the lines' height, effect margins included. Returns 1, or 0
 *  (sizes 0) when no font could be loaded. */
int lGetTextMetrics(PixLib* lib, int font, int flags, int* width, int* height, const char* format,
                    ...);
int lGetTextMetrics(PixLib* lib, int font, int flags, int* width, int* height,
                    const char16_t* format, ...);
/** The font's vertical metrics. Returns 1, or 0 (all zero) without a font. */
int lGetFontMetrics(PixLib* lib, int font, PixFontMetrics* metrics);
/** The extra pixels between lines of the font, 1 unless set. */
int lGetFontLineSpacing(PixLib* lib, int font);
/** Sets the font's line spacing (0..64); returns 1, or 0 when refused. */
int lSetFontLineSpacing(PixLib* lib, int font, int spacing);
/** Selects how formats and %s arguments are read (3001, 3002, 3062).
 *  Returns 1, or 0 for an unknown encoding (the current one stays). */
int lSetCharacterEncoding(PixLib* lib, int encoding);
/** The current character encoding (3001 for a null handle). */
int lGetCharacterEncoding(PixLib* lib);
/** Selects the render effect for all following text (0, 9, 19). Returns 1,
 *  or 0 for an unknown effect (then no effect is active). */
int lSetRenderEffect(PixLib* lib, int effect);
/** Sets attribute `index` (0..3) of effect 9 or 19 to a colour. Returns 1, or
 *  0 when the effect or index is unknown. */
int lSetFilterAttribute(PixLib* lib, int effect, int index, uint32_t colour);

// ---------------------------------------------------------------------------
// Image files

/** Loads a PNG, JPEG, BMP, TGA or GIF (its first picture) into a new frame
 *  of pixel format 6 or 7. Null when the file is missing, unreadable, not an
 *  image, truncated or too large (a side over 8192 or over 40 million
 *  pixels; refused before decoding). The caller deletes the frame. */
Frame* lNewImage(PixLib* lib, const char* path, int pixelFormat);
/** Loads the file into an existing frame, which keeps its identity (and its
 *  format) and takes the image's size. Returns 1, or 0 with the frame
 *  unchanged when the file cannot be loaded. */
int lLoadImage(Frame* frame, const char* path);

enum : int { kPixImagePng = 2 };
enum : int {
    kPixSaveOpaque = 0,  // what the panel shows: red, green, blue
    kPixSaveAlpha = 1,   // keep the alpha byte (RGBA)
};
/** Writes the frame as a PNG (fileType 2), opaque or with alpha by `flags`;
 *  `reserved` is ignored. Returns 1, or 0 when the type is unknown or the
 *  file cannot be written (a partial file is removed). */
int lSaveImage(const Frame* frame, const char* path, int fileType, int flags, int reserved);
