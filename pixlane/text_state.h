// The text code's private state: FreeType, the fonts with their glyph caches,
// the effect attributes and scratch buffers. One per library handle, made on
// first use and freed by lClose through PixLib::freeTextState.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pixlane/internal.h"

/** A rendered glyph: an 8-bit coverage bitmap placed relative to the pen
 *  (x = pen + left, y = baseline - top). */
struct Glyph {
    int left = 0, top = 0;
    int width = 0, rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;  // rows * width
};

/** One numbered font: a face at one pixel size and its glyph cache. Glyphs
 *  the face lacks come from the fallback face at the same size, opened on
 *  the first such glyph. */
struct FontFace {
    int id = 0;
    int pixels = 0;
    FT_Face face = nullptr;
    FT_Face fallback = nullptr;
    bool fallbackFailed = false;
    int ascent = 0, descent = 0, height = 0;
    int lineSpacing = 1;
    int spaceAdvance = 0;
    std::unique_ptr<Glyph> latin[256];                          // codes below 256
    std::unordered_map<uint32_t, std::unique_ptr<Glyph>> more;  // the rest, bounded
    std::unique_ptr<Glyph> placeholder, caretOn, caretOff;
};

enum : int { kTextFontCount = 6 };

struct TextState {
    std::mutex lock;  // every text call holds it for its whole duration
    FT_Library freetype = nullptr;
    FontFace fonts[kTextFontCount];
    bool fontFailed[kTextFontCount] = {};
    uint32_t shadeAttributes[4] = {0xFF000000u, 0, 0, 0};
    uint32_t haloAttributes[4] = {0x50400164u, 0xC0000000u, 0, 0};
    // Scratch reused between calls (under `lock`).
    std::string formatted;
    std::u32string text;
    std::vector<const Glyph*> glyphs;
    std::vector<uint8_t> masks;
};

/** The handle's text state, made on first use; null without memory or
 *  FreeType. The caller locks `lock` before touching it. */
TextState* textStateOf(PixLib* lib);

/** The font for a number (unknown numbers give font 2012), its face loaded;
 *  null when no face could be opened. Needs the state's lock. */
FontFace* fontFor(TextState* state, int font);
/** The glyph for a character, rendered on first use; characters the font
 *  lacks give the placeholder box. Never null. Needs the state's lock. */
const Glyph* fontGlyph(TextState* state, FontFace* font, uint32_t code);
/** Keeps the cache bounded; called at the start of a text call, so glyph
 *  pointers stay valid for the whole call. */
void fontTrimCache(FontFace* font);

/** Formats `format` with `args` as the encoding says (see pixlane_draw.h)
 *  into state->text as code points, character references decoded. */
void textFormat(TextState* state, int encoding, const char* format, va_list args);
/** The same for a UTF-16 format, whatever the encoding. */
void textFormat16(TextState* state, const char16_t* format, va_list args);
