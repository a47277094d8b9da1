// Breaking text into lines and placing its glyphs.
#include <algorithm>

#include "pixlane/text_layout.h"

// Works out the room an effect takes, breaks the state's text into lines and gives the glyphs pen
// positions. textLayout looks the glyphs up once, then makes two passes per line: one walks the
// advances to find where the line ends, the other places glyphs up to there and widens the
// extents. Placed glyphs are plain pointers into the font's cache, so the cache must not be
// trimmed between layout and drawing.
TextMargins textEffectMargins(int effect) {
    TextMargins m;
    if (effect == kPixEffectShade) {
        m.right = m.bottom = 1;
    } else if (effect == kPixEffectHalo) {
        m.left = m.top = m.right = m.bottom = 2;
    }
    return m;
}

namespace {

// The glyph of every character, looked up once per call; null for the
// characters that only move the pen.
void lookUpGlyphs(TextState* state, FontFace* font, const std::u32string& text,
                  std::vector<const Glyph*>& glyphs) {
    glyphs.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        glyphs[i] = (c == U'\r' || c == U'\t' || c == U'\n') ? nullptr : fontGlyph(state, font, c);
    }
}

int advanceOf(const FontFace* font, const Glyph* g, char32_t c) {
    if (g) return g->advance;
    return c == U'\t' ? 4 * font->spaceAdvance : 0;
}

}  // namespace

void textLayout(TextState* state, FontFace* font, const TextLayoutRequest& rq, TextBlock& block) {
    const std::u32string& text = state->text;
    const size_t n = text.size();
    const TextMargins& m = rq.margins;
    // Distance between line tops. The last line adds its bare height to the block instead, so with
    // height 16 and spacing 1 two lines take 33 rows, not 34.
    const int lineStep = font->height + font->lineSpacing;
    block.glyphs.clear();
    block.lines = 0;
    block.endX = rq.penX;
    block.endY = rq.lineTop;
    block.left = rq.penX - m.left;
    block.top = rq.lineTop - m.top;
    block.right = block.left - 1;
    block.bottom = block.top - 1;
    if (n == 0) return;
    std::vector<const Glyph*>& glyphs = state->glyphs;
    lookUpGlyphs(state, font, text, glyphs);

    // The horizontal reach of advances and ink; the vertical one of the
    // lines and ink.
    bool anyWidth = false;
    int minX = 0, maxX = 0;  // maxX exclusive
    int minY = rq.lineTop, maxY = rq.lineTop;
    // The first call sets both ends; starting from the zeros would stretch a text at x = 100 back
    // to 0.
    auto reach = [&](int l, int r) {
        minX = anyWidth ? std::min(minX, l) : l;
        maxX = anyWidth ? std::max(maxX, r) : r;
        anyWidth = true;
    };
    int pen0 = rq.penX, top = rq.lineTop;
    size_t i = 0;
    while (true) {
        if (rq.bounded && top > rq.lastTop) break;
        // Find where this line ends and where the next one begins.
        size_t j = i, lineEnd = n, next = n;
        size_t lastSpace = SIZE_MAX;
        int pen = pen0;
        bool broke = false;
        for (; j < n; ++j) {
            const char32_t c = text[j];
            if (c == U'\n') {
                lineEnd = j;
                next = j + 1;
                broke = true;
                break;
            }
            const int adv = advanceOf(font, glyphs[j], c);
            // From pen 0 with a limit of 20 and advances of 6, glyphs end at 6, 12 and 18; the
            // fourth would end at 24 and breaks the line. Characters without an advance cannot
            // trigger a break.
            if (rq.wrap && pen + adv > rq.wrapLimit && adv > 0) {
                const bool continued = pen0 > rq.lineLeft;
                // The space at the break is neither placed nor carried over. One at the very start
                // of the line does not count, as breaking there would leave an empty line.
                if (!rq.breakAnywhere && lastSpace != SIZE_MAX && lastSpace > i) {
                    lineEnd = lastSpace;
                    next = lastSpace + 1;
                    broke = true;
                    break;
                }
                // On a line starting at lineLeft the first character stays even when too wide,
                // otherwise the loop would not advance. A continued line may end empty, because
                // the next one starts at lineLeft and is no longer continued.
                if (j > i || continued) {
                    // A continued line moves its first word down whole.
                    lineEnd = (continued && !rq.breakAnywhere && lastSpace == SIZE_MAX) ? i : j;
                    next = (c == U' ' && lineEnd == j) ? j + 1 : lineEnd;
                    broke = true;
                    break;
                }
            }
            if (c == U' ') lastSpace = j;
            pen += adv;
        }
        if (!broke) {
            lineEnd = n;
            next = n;
        }
        // Place the line.
        int x = pen0;
        for (size_t k = i; k < lineEnd; ++k) {
            const Glyph* g = glyphs[k];
            if (!g) {
                x += advanceOf(font, g, text[k]);
                continue;
            }
            block.glyphs.push_back({g, x, top});
            if (g->width > 0 && g->rows > 0) {
                // Ink may reach past the advance (a 'j', an accent).
                const int inkTop = top + font->ascent - g->top;
                reach(x + g->left, x + g->left + g->width);
                minY = std::min(minY, inkTop);
                maxY = std::max(maxY, inkTop + g->rows);
            }
            x += g->advance;
        }
        if (x > pen0) reach(pen0, x);
        maxY = std::max(maxY, top + font->height);
        ++block.lines;
        block.endX = x;
        block.endY = top;
        if (!broke || next > n) break;
        if (next == n && lineEnd == n) break;
        i = next;
        pen0 = rq.lineLeft;
        top += lineStep;
        // A closing newline earns one more, empty line, which moves endX to lineLeft; a closing
        // space swallowed by wrapping does not.
        if (i >= n && text[n - 1] != U'\n') break;
    }
    if (anyWidth) {
        block.left = minX - m.left;
        block.right = maxX - 1 + m.right;
    } else {
        block.left = rq.penX - m.left;
        // No advance or ink, as in a lone newline: the width is just the margins, 4 for the halo.
        block.right = block.left - 1 + m.left + m.right;
    }
    block.top = minY - m.top;
    block.bottom = maxY - 1 + m.bottom;
}

void textShiftBlock(TextBlock& block, int dx, int dy) {
    for (PlacedGlyph& g : block.glyphs) g.penX += dx, g.lineTop += dy;
    block.endX += dx, block.endY += dy;
    block.left += dx, block.right += dx, block.top += dy, block.bottom += dy;
}
