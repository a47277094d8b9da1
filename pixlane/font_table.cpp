// The numbered fonts, their faces and their glyph caches.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pixlane/text_state.h"

#ifndef QUORBEL_FONT_DIR
#define QUORBEL_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif
#ifndef QUORBEL_FALLBACK_FONT_DIR
#define QUORBEL_FALLBACK_FONT_DIR "/usr/share/fonts/truetype/wqy"
#endif

namespace {

struct FontSpec {
    int id;
    const char* file;
    int pixels;
};

// The sizes suit a 320 x 240 panel: 2012 gives the 13-pixel list rows and
// 7-pixel digits the count badges are measured for.
const FontSpec kFonts[kTextFontCount] = {
    {kPixFontSmall, "DejaVuSansCondensed.ttf", 9}, {kPixFontBody, "DejaVuSans.ttf", 12},
    {kPixFontHeading, "DejaVuSans-Bold.ttf", 16},  {kPixFontMono, "DejaVuSansMono.ttf", 10},
    {kPixFontList, "DejaVuSans.ttf", 11},          {kPixFontListBold, "DejaVuSans-Bold.ttf", 11},
};
const int kDefaultFont = 4;  // 2012

// The face every other stands in for, and the face of the glyphs DejaVu
// lacks (CJK text, corner brackets).
const char* const kPlainFile = "DejaVuSans.ttf";
const char* const kFallbackFile = "wqy-microhei.ttc";

// Glyphs beyond the first 256 codes kept per font before the cache restarts.
const size_t kMaxCachedGlyphs = 1024;

int fontIndex(int font) {
    for (int i = 0; i < kTextFontCount; ++i) {
        if (kFonts[i].id == font) return i;
    }
    return kDefaultFont;
}

// Rounds a length in font units to whole pixels at the face's size.
int unitsToPixels(FT_Face face, long units, int pixels) {
    return int(std::lround(double(units) * pixels / face->units_per_EM));
}

// The folder a face file is taken from: PIXLANE_FONT_DIR when set (then the
// only place looked in), else the system folder of its package.
std::string facePath(const char* systemDir, const char* file) {
    const char* dir = getenv("PIXLANE_FONT_DIR");
    return std::string(dir && *dir ? dir : systemDir) + "/" + file;
}

std::string fallbackPath() {
    return facePath(QUORBEL_FALLBACK_FONT_DIR, kFallbackFile);
}

FT_Face loadFace(TextState* state, const std::string& path, int pixels) {
    FT_Face face = nullptr;
    if (FT_New_Face(state->freetype, path.c_str(), 0, &face) != 0) return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

bool openFace(TextState* state, FontFace& font, const FontSpec& spec) {
    const std::string wanted = facePath(QUORBEL_FONT_DIR, spec.file);
    FT_Face face = loadFace(state, wanted, spec.pixels);
    if (!face) {
        // A missing face gives way to the plain one, then to the fallback
        // face, so text stays readable at the font's size.
        for (const std::string& other : {facePath(QUORBEL_FONT_DIR, kPlainFile), fallbackPath()}) {
            if (other == wanted || !(face = loadFace(state, other, spec.pixels))) continue;
            pixLog("font %d: cannot open '%s'; using '%s'", spec.id, wanted.c_str(), other.c_str());
            break;
        }
    }
    if (!face) {
        pixLog("cannot open font %d from '%s'", spec.id, wanted.c_str());
        return false;
    }
    font.id = spec.id;
    font.pixels = spec.pixels;
    font.face = face;
    font.ascent = unitsToPixels(face, face->ascender, spec.pixels);
    font.descent = unitsToPixels(face, -face->descender, spec.pixels);
    font.height = font.ascent + font.descent;
    return true;
}

// The fallback face at the font's size, opened on first use; null when it
// is not installed (its glyphs are then boxes).
FT_Face fallbackFace(TextState* state, FontFace* font) {
    if (!font->fallback && !font->fallbackFailed) {
        font->fallback = loadFace(state, fallbackPath(), font->pixels);
        font->fallbackFailed = font->fallback == nullptr;
    }
    return font->fallback;
}

std::unique_ptr<Glyph> boxGlyph(int left, int top, int width, int rows, int advance, bool hollow) {
    auto g = std::make_unique<Glyph>();
    g->left = left;
    g->top = top;
    g->width = width;
    g->rows = rows;
    g->advance = advance;
    g->coverage.assign(size_t(width) * rows, 255);
    if (hollow) {
        for (int y = 1; y + 1 < rows; ++y) {
            for (int x = 1; x + 1 < width; ++x) g->coverage[size_t(y) * width + x] = 0;
        }
    }
    return g;
}

// Renders a glyph the face has; null when FreeType fails on it.
std::unique_ptr<Glyph> renderGlyph(FT_Face face, FT_UInt index) {
    // The auto-hinter snaps stems to whole pixels: crisper on a small panel.
    if (FT_Load_Glyph(face, index, FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL) != 0) {
        return nullptr;
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    const FT_Bitmap& bm = face->glyph->bitmap;
    auto g = std::make_unique<Glyph>();
    g->left = face->glyph->bitmap_left;
    g->top = face->glyph->bitmap_top;
    g->width = int(bm.width);
    g->rows = int(bm.rows);
    g->advance = int((face->glyph->advance.x + 32) >> 6);
    g->coverage.resize(size_t(g->width) * g->rows);
    for (int y = 0; y < g->rows; ++y) {
        const unsigned char* row = bm.buffer + (bm.pitch >= 0 ? y : y - g->rows + 1) * bm.pitch;
        uint8_t* to = g->coverage.data() + size_t(y) * g->width;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < g->width; ++x) to[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            memcpy(to, row, size_t(g->width));
        }
    }
    return g;
}

const Glyph* placeholderOf(FontFace* font) {
    if (!font->placeholder) {
        // A hollow box about the size of a capital, so a missing character
        // is plain to see.
        const int rows = std::max(font->ascent - 1, 4);
        const int width = std::max(rows * 6 / 10, 3);
        font->placeholder = boxGlyph(1, rows, width, rows, width + 2, true);
    }
    return font->placeholder.get();
}

}  // namespace

FontFace* fontFor(TextState* state, int font) {
    const int i = fontIndex(font);
    FontFace& f = state->fonts[i];
    if (f.face) return &f;
    if (state->fontFailed[i] || !openFace(state, f, kFonts[i])) {
        state->fontFailed[i] = true;
        return nullptr;
    }
    f.spaceAdvance = fontGlyph(state, &f, ' ')->advance;
    return &f;
}

const Glyph* fontGlyph(TextState* state, FontFace* font, uint32_t code) {
    if (code == 5 || code == 6) {
        // The edit caret: on draws a bar the line's height, off takes its room.
        if (!font->caretOn) {
            font->caretOn = boxGlyph(0, font->ascent, 1, font->height, 2, false);
            font->caretOff = boxGlyph(0, 0, 0, 0, 2, false);
        }
        return code == 5 ? font->caretOn.get() : font->caretOff.get();
    }
    std::unique_ptr<Glyph>* slot = nullptr;
    if (code < 256) {
        slot = &font->latin[code];
    } else {
        auto found = font->more.find(code);
        if (found != font->more.end()) return found->second.get();
        slot = &font->more[code];
    }
    if (!*slot) {
        const FT_UInt index = code < 32 ? 0 : FT_Get_Char_Index(font->face, code);
        if (index != 0) {
            *slot = renderGlyph(font->face, index);
        } else if (code >= 32) {
            FT_Face other = fallbackFace(state, font);
            const FT_UInt otherIndex = other ? FT_Get_Char_Index(other, code) : 0;
            if (otherIndex != 0) *slot = renderGlyph(other, otherIndex);
        }
        if (!*slot) {
            // Not in the face: share the placeholder's look in this slot.
            const Glyph* box = placeholderOf(font);
            *slot = std::make_unique<Glyph>(*box);
        }
    }
    return slot->get();
}

void fontTrimCache(FontFace* font) {
    if (font->more.size() > kMaxCachedGlyphs) font->more.clear();
}
