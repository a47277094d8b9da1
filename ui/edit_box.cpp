/*
 * Edits one line of UTF-16 text under a lock and draws it with a blinking caret. Keys come in
 * through editKey and editNavigate, which lock the box and pass on to helpers that expect the lock
 * held; typed, pasted and preset text all ends in typeChar, which enforces the length limit and
 * keeps surrogate pairs whole. Submitted lines go into a ring of history slots that Up and Down
 * load back. For drawing, editSnapshot builds a separate copy with the caret glyph under the lock,
 * and drawEditBox then works from the text and view start it is given.
 */
#include "ui/edit_box.h"

#include <cstring>

#include "pixlane/pixlane.h"
#include "platform/platform.h"
#include "ui/text16.h"

namespace {
constexpr char16_t kCaretBar = 5;    // the font draws a bar the height of a line
constexpr char16_t kCaretBlank = 6;  // the same room, nothing drawn
constexpr uint32_t kBoxFill = 0xB4000000u;
constexpr uint32_t kBoxOutline = 0xFFFFFFFFu;
constexpr int kPrintMeasureFlags = 0x300019;
constexpr int kPrintDrawFlags = 0x300018;

// Navigation key codes (the system's virtual keys).
enum : int32_t {
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
    kKeyDelete = 46,
};

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether the caret stands between the two halves of a character written as
// a surrogate pair.
bool insidePair(const EditBox* box, int at) {
    return at > 0 && at < box->length && isHighSurrogate(box->text[at - 1]) &&
           isLowSurrogate(box->text[at]);
}

// The append branch has no room check of its own, so typeChar must have made sure that length is
// below the limit. A caret past the end counts as being at the end.
void putUnit(EditBox* box, char16_t c) {
    if (box->caret >= box->length) {
        box->text[box->length] = c;
        box->length += 1;
        box->text[box->length] = 0;
        box->caret = box->length;
    } else {
        insertChar(box, c, box->caret);
    }
}

// Typing inserts only while the line has room; at the end it appends. A
// character beyond U+FFFF arrives as its two halves: the first goes in only
// when the second has room too, the second only after a first.
void typeChar(EditBox* box, char16_t c) {
    // With 510 units in the line a plain character still fits, but a high half is refused because
    // its partner would not. The low half that follows is then refused too, unless an unpaired
    // high half stands before the caret. A low half is also refused inside a complete pair, whose
    // high half already has its partner.
    if (box->length > kEditMaxLength - 1) return;
    if (isHighSurrogate(c) && box->length > kEditMaxLength - 2) return;
    if (isLowSurrogate(c) && (box->caret < 1 || !isHighSurrogate(box->text[box->caret - 1]) ||
                              insidePair(box, box->caret)))
        return;
    putUnit(box, c);
}

// Backspace and Delete take a surrogate pair as the one character it is.
void deleteCharBeforeCaret(EditBox* box) {
    // Asks whether the position one unit back splits a pair, meaning the two units before the
    // caret belong together. This has to be read before the first deletion changes the text.
    const bool pair = insidePair(box, box->caret - 1);
    deleteBeforeCaret(box);
    if (pair) deleteBeforeCaret(box);
}

void loadLine(EditBox* box, const char16_t* line) {
    size_t n = text16Length(line);
    if (n > static_cast<size_t>(kEditMaxLength)) n = kEditMaxLength;
    std::memcpy(box->text, line, n * sizeof(char16_t));
    box->text[n] = 0;
    box->length = static_cast<int32_t>(n);
    box->caret = box->length;
    box->viewStart = 0;
}

// Replaces the current line without saving it. Adding the count keeps the remainder from going
// negative: slot 0 with step -1 gives 7. The index is also where storeHistory writes, so a line
// recalled from slot 3 and then submitted overwrites slot 3.
void recallHistory(EditBox* box, int step) {
    box->historyIndex = (box->historyIndex + step + kEditHistoryCount) % kEditHistoryCount;
    loadLine(box, box->history[box->historyIndex]);
}

int navigate(EditBox* box, int32_t code) {
    switch (code) {
        case kKeyEnd:
            box->caret = box->length;
            box->viewStart = 0;
            return kEditUsed;
        case kKeyHome:
            box->caret = 0;
            box->viewStart = 0;
            return kEditUsed;
        case kKeyLeft:
            if (box->caret <= 1) {
                box->caret = 0;
                box->viewStart = 0;
            } else {
                box->caret -= insidePair(box, box->caret - 1) ? 2 : 1;
            }
            return kEditUsed;
        case kKeyRight:
            // Steps two units when a single step would land between the halves of a pair.
            if (box->caret < box->length) box->caret += insidePair(box, box->caret + 1) ? 2 : 1;
            return kEditUsed;
        case kKeyUp:
            recallHistory(box, -1);
            return kEditUsed;
        case kKeyDown:
            recallHistory(box, 1);
            return kEditUsed;
        case kKeyDelete:
            if (box->caret < box->length) {
                // Deletes forward by stepping over the next character and then deleting backwards,
                // which leaves the caret where it started.
                box->caret += insidePair(box, box->caret + 1) ? 2 : 1;
                deleteCharBeforeCaret(box);
            } else {
                box->caret = box->length;
            }
            return kEditUsed;
        default:
            return kEditUnused;
    }
}

int typeKey(EditBox* box, PlatMsgWindow* window, int32_t key) {
    switch (key) {
        case 16:
        case 160:
        case 161:
            return kEditUnused;  // shift keys
        case 22:                 // Ctrl+V
            pasteClipboard(box, window);
            return kEditUsed;
        case 6:  // Ctrl+F: the line is kept in the history and a find begins
            // The line must be stored before it is cleared. Unlike editSubmit, this stores an
            // empty line as well.
            storeHistory(box);
            nextHistorySlot(box);
            clearEditBox(box);
            for (const char16_t* c = u"#find "; *c != 0; ++c) typeChar(box, *c);
            return kEditUsed;
        case 13:
            return kEditSubmit;
        case 27:
            return kEditEscape;
        case 8:
            if (box->length != 0 && box->caret != 0) deleteCharBeforeCaret(box);
            return kEditUsed;
        default:
            if (key > 0xFFFF && key <= 0x10FFFF) {
                // A whole character beyond U+FFFF: typed as its two halves.
                const int32_t v = key - 0x10000;
                // For example, U+1F600 gives v = 0xF600, which splits into 0xD83D and 0xDE00.
                typeChar(box, static_cast<char16_t>(0xD800 | (v >> 10)));
                typeChar(box, static_cast<char16_t>(0xDC00 | (v & 0x3FF)));
            } else if (key == 9 || (key > 30 && key <= 0xFFFF)) {
                typeChar(box, static_cast<char16_t>(key));
            }
            // Codes that insert nothing, such as 30, and characters refused for lack of room still
            // count as used.
            return kEditUsed;
    }
}
}  // namespace

int editKey(EditBox* box, PlatMsgWindow* window, int32_t key) {
    if (box == nullptr) return kEditUnused;
    // The mutex is not recursive, so nothing reached from typeKey may call a function that takes
    // the lock itself, such as editSubmit or editTypeText.
    std::lock_guard<std::mutex> hold(box->lock);
    return typeKey(box, window, key);
}

int editNavigate(EditBox* box, int32_t keyCode) {
    if (box == nullptr) return kEditUnused;
    std::lock_guard<std::mutex> hold(box->lock);
    return navigate(box, keyCode);
}

void insertChar(EditBox* box, char16_t c, int position) {
    if (box->length >= kEditMaxLength || position < 0 || position > box->length) return;
    // The count includes the terminating zero: inserting at 2 in a line of 5 moves four units,
    // three characters and the zero.
    std::memmove(box->text + position + 1, box->text + position,
                 static_cast<size_t>(box->length - position + 1) * sizeof(char16_t));
    box->text[position] = c;
    box->length += 1;
    box->caret += 1;
}

void deleteBeforeCaret(EditBox* box) {
    if (box->caret <= 0 || box->caret > box->length) return;
    std::memmove(box->text + box->caret - 1, box->text + box->caret,
                 static_cast<size_t>(box->length - box->caret + 1) * sizeof(char16_t));
    box->caret -= 1;
    box->length -= 1;
    // The text after the deleted unit moved left by one, so the view start moves with it and stops
    // at 0.
    if (box->viewStart > 0) box->viewStart -= 1;
}

void pasteClipboard(EditBox* box, PlatMsgWindow* window) {
    (void)window;  // the clipboard belongs to the desktop session here
    std::string utf8;
    if (!clipboardGetText(&utf8) || utf8.empty()) return;
    pasteText(box, utf8ToText16(utf8.c_str()));
}

void pasteText(EditBox* box, const std::u16string& text) {
    for (char16_t c : text) {
        // Each control unit becomes its own space, so a carriage return with a line feed leaves
        // two.
        if (c < 32 && c != 9) c = u' ';
        typeChar(box, c);
    }
}

std::u16string copyEditText(const EditBox* box) {
    return std::u16string(box->text, static_cast<size_t>(box->length));
}

void storeHistory(EditBox* box) {
    // Copies the zero too, at most 512 units into a slot of 513, so that loadLine can find the end
    // of the line.
    std::memcpy(box->history[box->historyIndex], box->text,
                static_cast<size_t>(box->length + 1) * sizeof(char16_t));
}

int nextHistorySlot(EditBox* box) {
    box->historyIndex = (box->historyIndex + 1) % kEditHistoryCount;
    return box->historyIndex;
}

void clearEditBox(EditBox* box) {
    box->text[0] = 0;
    box->caret = 0;
    box->length = 0;
    box->viewStart = 0;
}

void caretText(EditBox* box, const char16_t* source, char16_t* destination) {
    // The blink advances once per call. Any value other than the bar, including an initial 0,
    // turns into the bar.
    box->caretGlyph = box->caretGlyph == kCaretBar ? kCaretBlank : kCaretBar;
    const int n = static_cast<int>(text16Length(source));
    const int caret = box->caret < 0 ? 0 : (box->caret > n ? n : box->caret);
    int out = 0;
    // For "abc" with the caret at 1 this writes a, the glyph, b, c. Output stops at 511 units so
    // that the closing zero still fits in the destination.
    for (int i = 0; i < n && out < kEditMaxLength; ++i) {
        if (i == caret) destination[out++] = static_cast<char16_t>(box->caretGlyph);
        if (out < kEditMaxLength) destination[out++] = source[i];
    }
    // The loop ends before reaching a caret at the end of the text, so the glyph is added here; an
    // empty line gets its caret this way.
    if (caret >= n && out < kEditMaxLength)
        destination[out++] = static_cast<char16_t>(box->caretGlyph);
    destination[out] = 0;
}

std::u16string editSubmit(EditBox* box) {
    // One lock covers copying, storing and clearing, so no key can slip in between and be lost
    // with the cleared line.
    std::lock_guard<std::mutex> hold(box->lock);
    std::u16string line = copyEditText(box);
    if (!line.empty()) {
        storeHistory(box);
        nextHistorySlot(box);
        clearEditBox(box);
    }
    return line;
}

void editTypeText(EditBox* box, const std::u16string& text) {
    std::lock_guard<std::mutex> hold(box->lock);
    clearEditBox(box);
    // Characters go in as they are, without the replacement of control codes that pasteText does.
    for (char16_t c : text) typeChar(box, c);
}

int editLength(EditBox* box) {
    std::lock_guard<std::mutex> hold(box->lock);
    return box->length;
}

int editSnapshot(EditBox* box) {
    std::lock_guard<std::mutex> hold(box->lock);
    // The caret is clamped first because the view start may be set from it on the next line. With
    // viewStart 10 and caret 4, the view moves back to 4.
    if (box->caret > box->length) box->caret = box->length;
    if (box->caret <= box->viewStart) box->viewStart = box->caret;
    caretText(box, box->text, box->display);
    // The glyph sits at or after the caret, so the view start never skips it.
    return box->viewStart;
}

int drawEditBox(EditBox* box, Frame* frame, int x, int y, const char16_t* displayText,
                int viewStart) {
    (void)box;
    if (frame == nullptr || displayText == nullptr) return y;
    const int n = static_cast<int>(text16Length(displayText));
    // A start equal to n is allowed and shows an empty line; anything outside the text falls back
    // to the beginning.
    if (viewStart < 0 || viewStart > n) viewStart = 0;
    const char16_t* shown = displayText + viewStart;

    PixTextRect rect{};
    rect.left = x + 2;
    rect.top = y + 2;
    rect.right = frame->width - 3;
    rect.bottom = frame->height - 5;
    rect.x = x + 2;
    rect.y = y + 2;
    rect.endX = x;
    rect.endY = y + 7;
    // This first pass is there for the height of the wrapped text, which the background needs
    // before the visible text is printed over it.
    lPrintEx(frame, &rect, kPixFontList, kPrintMeasureFlags, 1, u"%s", shown);
    int bottom = rect.extentBottom;
    if (shown[0] == 0) bottom += 1;
    // Short or empty text still gets a minimum height, with the lower outline no higher than y +
    // 8.
    if (bottom < y + 7) bottom = y + 7;
    const int right = frame->width - 2;
    lDrawRectangleFilled(frame, x, y, right, bottom + 1, kBoxFill);
    PixTextRect draw = rect;
    // The start point is set again so that the second pass begins where the first did, whatever
    // the first left in the rectangle.
    draw.x = x + 2;
    draw.y = y + 2;
    lPrintEx(frame, &draw, kPixFontList, kPrintDrawFlags, 1, u"%s", shown);
    lDrawRectangle(frame, x, y, right, bottom + 1, kBoxOutline);
    return bottom + 1;
}
