// Drawing the Browser page: the softened picture behind, the list panel and
// buttons, the path and selected-name lines, the rows of the current folder
// with the files' sizes, and the scroll bar's thumb. A frame costs the rows
// shown: folders are read when they are opened, never while drawing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/page_draw.h"
#include "core/pages.h"
#include "pages/browser_page.h"
#include "pages/browser_page_internal.h"
#include "playlist/fs_model.h"
#include "ui/area_cache.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {

// Page colours (swatch entries of page 3).
enum : int {
    kColSpecial = 0,  // special folders and shortcuts
    kColDir = 1,
    kColFile = 2,
    kColNamed = 3,  // pseudo entries and files with a display name
    kColSelected = 4,
    kColPath = 5,
    kColSelectedName = 6,
    kColSize = 7,
    kColEmpty = 8,
};

constexpr uint32_t kPathGlow = 0x504001A0u;
constexpr uint32_t kRowGlow = 0x50400080u;
constexpr uint32_t kOutline = 0xC0000000u;  // the halo's outline, as its default
constexpr int kTextIndent = 44;             // row text starts this far into the list
constexpr int kSizeIndent = 8;

uint32_t colour(const AppState* state, int index) {
    return swatchColour(&state->ui, kPageBrowser, index);
}

void setRow(BrowserRow* row, const char* text, uint32_t rowColour) {
    browserShownText(text, row->text, sizeof row->text);
    row->colour = rowColour;
}

void setDirRow(const AppState* state, BrowserRow* row, FsNode* dir) {
    row->dir = dir;
    row->file = nullptr;
    if (dir->flags & kFsNodeDrive) {
        if (dir->label.empty()) {
            setRow(row, dir->name.c_str(), colour(state, kColDir));
        } else {
            const std::string text = dir->label + " (" + dir->name + ")";
            setRow(row, text.c_str(), colour(state, kColDir));
        }
    } else if (dir->flags & kFsNodeOwnsDisplayName) {
        setRow(row, dir->displayName.c_str(), colour(state, kColSpecial));
    } else {
        setRow(row, dir->name.c_str(), colour(state, kColDir));
    }
}

void setFileRow(const AppState* state, const BrowserModel* model, BrowserRow* row, FsEntry* file) {
    row->dir = nullptr;
    row->file = file;
    const bool named = !file->displayName.empty();
    int c = named ? kColNamed : kColFile;
    if (file == model->selected) c = kColSelected;
    setRow(row, named ? file->displayName.c_str() : file->name.c_str(), colour(state, c));
}

// Rows from the folder's first shown entry on: its folders, then its files.
int fillRows(const AppState* state, BrowserPageData* page) {
    BrowserModel* model = page->model;
    BrowserListView& v = page->list;
    FsNode* node = model->current;
    const int dirCount = static_cast<int>(node->dirs.size());
    const int total = dirCount + static_cast<int>(node->files.size());
    node->firstRow = std::max(0, std::min(node->firstRow, std::max(0, total - 1)));
    const int first = node->firstRow;
    const int step = v.rowHeight + v.spacing;
    int n = 0;
    for (int i = first; i < dirCount && n < v.rowsPerPage; ++i, ++n)
        setDirRow(state, &v.rows[n], node->dirs[i]);
    for (size_t i = first > dirCount ? first - dirCount : 0;
         i < node->files.size() && n < v.rowsPerPage; ++i, ++n)
        setFileRow(state, model, &v.rows[n], node->files[i]);
    for (int i = 0; i < n; ++i) {
        v.rows[i].x = v.x + kTextIndent;
        v.rows[i].y = v.y + i * step;
    }
    v.rowsShown = n;
    v.rowsFolder = node;
    v.rowsGeneration = model->generation;
    return n;
}

std::string pathLine(const FsNode* node) {
    if (node->flags & kFsNodeRoot) return node->name;
    std::string path;
    nodePath(node, &path);
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

enum : int { kTextPath = 0, kTextSelected = 1, kTextEmpty = 2 };

// The image of one line: the one made before while its text and colour
// stay, else a new one (halo effect; over a transparent background, so that
// it keeps its own alpha).
const Frame* textImage(PixLib* lib, BrowserTextImage* slot, const char* text, uint32_t textColour,
                       uint32_t glow, int encoding, int font) {
    if (slot->image != nullptr && slot->colour == textColour && slot->glow == glow &&
        slot->encoding == encoding && std::strcmp(slot->text, text) == 0)
        return slot->image;
    lDeleteFrame(slot->image);
    lSetCharacterEncoding(lib, encoding);
    lSetRenderEffect(lib, kPixEffectHalo);
    lSetFilterAttribute(lib, kPixEffectHalo, 0, glow);
    lSetFilterAttribute(lib, kPixEffectHalo, 1, kOutline);
    lSetForegroundColour(lib, textColour);
    lSetBackgroundColour(lib, 0);
    slot->image = lNewString(lib, kPixFormatArgb, 0, font, "%s", text);
    slot->colour = textColour;
    slot->glow = glow;
    slot->encoding = encoding;
    std::snprintf(slot->text, sizeof slot->text, "%s", text);
    return slot->image;
}

// Blends the image with its top-left at (x, y), cut at the box's right and
// bottom edges. Returns the right and bottom of what was drawn.
void blendLine(const Frame* image, Frame* frame, int x, int y, int right, int bottom, int* outRight,
               int* outBottom) {
    *outRight = x - 1;
    *outBottom = y - 1;
    if (image == nullptr) return;
    const int w = std::min(image->width, right - x + 1);
    const int h = std::min(image->height, bottom - y + 1);
    if (w <= 0 || h <= 0) return;
    blendImage(image, frame, x, y, w - 1, h - 1);
    *outRight = x + w - 1;
    *outBottom = y + h - 1;
}

// A line from x to the frame's right edge: centred when it fits, else its
// end shows from x.
void blendFitted(const Frame* image, Frame* frame, int x, int y) {
    if (image == nullptr) return;
    const int avail = frame->width - x;
    const int w = image->width, h = image->height;
    if (w < avail)
        blendImage(image, frame, x + (avail - w) / 2, y, w - 1, h - 1);
    else
        lCopyAreaEx(image, frame, x, y, w - avail, 0, w - 1, h - 1, 1, 1, kPixCopyBlend);
}

void drawLines(AppState* state, Frame* frame, BrowserPageData* page) {
    PixLib* lib = state->display.handle;
    const BrowserModel* model = page->model;
    BrowserListView& v = page->list;
    BrowserTextImage* texts = page->texts;
    const int rowSlots = v.rowsPerPage + 1;
    const int right = v.x + v.width - 1;
    const int bottom = v.y + v.height - 1;
    char text[kBrowserRowText];
    const int encoding = lGetCharacterEncoding(lib);

    browserShownText(pathLine(model->current).c_str(), text, sizeof text);
    blendFitted(textImage(lib, &texts[kTextPath], text, colour(state, kColPath), kPathGlow,
                          kPixEncodingUtf8, v.font),
                frame, v.x, 0);

    int unusedRight = 0;
    int unusedBottom = 0;
    if (v.rowsShown == 0)
        blendLine(textImage(lib, &texts[kTextEmpty], "<empty>", colour(state, kColEmpty), kRowGlow,
                            kPixEncodingUtf8, v.font),
                  frame, v.x + 6, v.y + 3, right, bottom, &unusedRight, &unusedBottom);
    for (int i = 0; i < v.rowsShown; ++i) {
        BrowserRow& row = v.rows[i];
        const Frame* image = textImage(lib, &texts[kBrowserFixedTexts + i], row.text, row.colour,
                                       kRowGlow, kPixEncodingUtf8, v.font);
        blendLine(image, frame, row.x, row.y, right, bottom, &row.right, &row.bottom);
    }
    if (model->selected != nullptr) {
        browserShownText(model->selectedName.c_str(), text, sizeof text);
        blendFitted(textImage(lib, &texts[kTextSelected], text, colour(state, kColSelectedName),
                              kRowGlow, kPixEncodingUtf8, v.font),
                    frame, v.x, v.rowHeight);
    }
    for (int i = 0; i < v.rowsShown; ++i) {
        const FsEntry* file = v.rows[i].file;
        if (file == nullptr || (file->attributes & kFsAttrPseudo)) continue;
        browserSizeText(file->size, text, 31);
        const Frame* image =
            textImage(lib, &texts[kBrowserFixedTexts + rowSlots + i], text, colour(state, kColSize),
                      kRowGlow, kPixEncodingLatin1, v.font);
        blendLine(image, frame, v.x + kSizeIndent, v.rows[i].y, right, bottom, &unusedRight,
                  &unusedBottom);
    }
    lSetRenderEffect(lib, kPixEffectNone);
    lSetCharacterEncoding(lib, encoding);
}

// Softens what is behind the page and lays the list panel on it; the same
// picture behind as last time gives the same result, which is copied back.
void drawBackdrop(AppState* state, Frame* frame, BrowserPageData* page) {
    const Frame* base = findImage(&state->ui, page->baseId);
    const AreaRect area{0, 0, frame->width, frame->height};
    const AreaKey key{{reinterpret_cast<uintptr_t>(base),
                       static_cast<uint64_t>(static_cast<uint32_t>(page->list.x)) << 32 |
                           static_cast<uint32_t>(page->list.y),
                       state->ui.imageGeneration, 0}};
    if (page->backdrop == nullptr) page->backdrop = areaCacheNew();
    if (areaCacheReplay(page->backdrop, frame, area, key)) return;
    areaCacheKeepBefore(page->backdrop, frame, area, key);
    smearFrame(frame, 1);
    if (base != nullptr)
        blendImage(base, frame, page->list.x - 4, page->list.y - 4, base->width - 1,
                   base->height - 1);
    areaCacheKeepAfter(page->backdrop, frame);
}

// The thumb: as long as the share of the folder shown, where the first row
// shown lies along the track; the top rows of the thumb image are copied.
void drawThumb(AppState* state, Frame* frame, BrowserPageData* page) {
    const int n = page->list.rowsShown;
    const int t = brpage::entryCount(page->model);
    const int track = browserTrackLength(page);
    const Control* thumb = controlAt(&state->ui, kPageBrowser, kBrThumb);
    const Frame* image = thumb != nullptr ? thumb->image.load() : nullptr;
    if (n == 0 || t == 0 || track <= 0 || image == nullptr) return;
    const float h = static_cast<float>(n) * (static_cast<float>(track) / static_cast<float>(t));
    const int rows =
        h < 5.0f ? 6 : static_cast<int>(std::min(static_cast<float>(track - 1), h) + 1.0f);
    const int f = page->model->current->firstRow;
    const int x = page->list.x - page->upWidth - 6;
    const int y = page->list.y + page->upHeight + 6 + (f > 0 ? f * track / t : 0);
    // Row 1 of the image lands on y.
    drawControlPart(image, frame, x, y - 1, 0, 1, image->width,
                    std::min(rows, image->height - 1) + 1);
}

void drawButtons(AppState* state, Frame* frame) {
    ControlList* list = controlListOf(&state->ui, kPageBrowser);
    if (list == nullptr) return;
    // The thumb is a control only for touch; the list draws it.
    Control* before = list->controls;
    Control* after = list->controls + kBrThumb + 1;
    const int afterCount = list->count - kBrThumb - 1;
    drawPageControls(state, before, kBrThumb, frame, kHoverWithoutOverlay);
    drawPageControls(state, after, afterCount, frame, kHoverWithoutOverlay);
}

// Appends the byte read as a Latin-1 character, in UTF-8.
size_t putLatin1(char* out, size_t at, size_t len, unsigned char byte) {
    if (at + 2 >= len) return at;
    out[at] = static_cast<char>(0xC0 | (byte >> 6));
    out[at + 1] = static_cast<char>(0x80 | (byte & 0x3F));
    return at + 2;
}

// Length of the UTF-8 character at p (1..4), or 0 when the bytes there are
// not one (overlong forms, surrogates and code points past U+10FFFF count
// as not).
size_t utf8Length(const unsigned char* p) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned min = 0;
    unsigned code = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
    return n;
}

}  // namespace

int browserSizeText(uint64_t size, char* out, size_t len) {
    const double s = static_cast<double>(size);
    const double gib = 1024.0 * 1024.0 * 1024.0;
    int n = 0;
    if (size >= 25ull * (1ull << 32) + 1)
        n = std::snprintf(out, len, "%.0fG", s / gib);
    else if (size > (1ull << 30))
        n = std::snprintf(out, len, "%.1fG", s / gib);
    else if (size > 0x6400000ull)
        n = std::snprintf(out, len, "%.0fM", s / (1024.0 * 1024.0));
    else if (size > (1ull << 20))
        n = std::snprintf(out, len, "%.1fM", s / (1024.0 * 1024.0));
    else if (size > 102400)
        n = std::snprintf(out, len, "%.0fK", s / 1024.0);
    else if (size > 1024)
        n = std::snprintf(out, len, "%.1fK", s / 1024.0);
    else
        n = std::snprintf(out, len, "%d", static_cast<int>(size));
    return n < 0 ? 0 : std::min(n, static_cast<int>(len) - 1);
}

size_t browserShownText(const char* name, char* out, size_t len) {
    if (len == 0) return 0;
    size_t at = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(name != nullptr ? name : "");
    while (*p != 0) {
        const size_t n = utf8Length(p);
        if (n == 0) {
            const size_t next = putLatin1(out, at, len, *p);
            if (next == at) break;
            at = next;
            ++p;
            continue;
        }
        if (at + n >= len) break;
        std::memcpy(out + at, p, n);
        at += n;
        p += n;
    }
    out[at] = '\0';
    return at;
}

void browserPageRender(AppState* state, Frame* frame, void* data) {
    BrowserPageData* page = static_cast<BrowserPageData*>(data);
    if (page == nullptr || page->model == nullptr || page->list.rows == nullptr ||
        page->texts == nullptr)
        return;
    // Idle: the clock takes over and nothing is drawn here.
    if (state->timing.activityArmed.load() == 0) return;
    brpage::RenderHold hold(state);
    browserSyncButtons(state, page);
    drawBackdrop(state, frame, page);
    drawButtons(state, frame);
    fillRows(state, page);
    drawLines(state, frame, page);
    drawThumb(state, frame, page);
}
