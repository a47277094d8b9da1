// The console's one-line editor: at most 511 UTF-16 characters with a caret,
// cursor keys, backspace and delete, paste, an eight-line history recalled
// with Up and Down, and Ctrl+F, which starts a find command.
//
// Keys arrive on the hotkey thread while the main thread draws the line. The
// box's own lock makes every change whole: editKey, editTypeText, editSubmit
// and editSnapshot take it; the operations marked "caller holds the lock"
// expect it held (or the box to be private to the caller).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

struct Frame;
struct PlatMsgWindow;

constexpr int kEditMaxLength = 511;
constexpr int kEditHistoryCount = 8;

/** What editKey did with a key. */
enum : int {
    kEditUnused = 0,
    kEditUsed = 1,
    kEditSubmit = 2,  // Enter: the line is complete
    kEditEscape = 3,
};

struct EditBox {
    char16_t history[kEditHistoryCount][kEditMaxLength + 2];
    char16_t display[kEditMaxLength + 1];  // the text with the caret glyph, for drawing
    char16_t text[kEditMaxLength + 1];     // the line, zero-terminated
    int32_t historyIndex;                  // slot the next submitted line goes to
    int32_t caretGlyph;                    // 5 or 6: alternates on every draw
    int32_t caret;                         // 0..length
    int32_t length;
    int32_t viewStart;  // first character drawn
    std::mutex lock;
};

/** Takes a typed character: a UTF-16 unit (a pair's halves one after the
 *  other) or a whole code point; every code above 30 and Tab is inserted,
 *  a few control codes act (Enter, Escape, Backspace, Ctrl+V, Ctrl+F).
 *  Returns kEditUnused, kEditUsed, kEditSubmit (Enter) or kEditEscape. The
 *  window is the one the clipboard is read for (Ctrl+V). Takes the lock. */
int editKey(EditBox* box, PlatMsgWindow* window, int32_t key);
/** Takes a navigation key by its key code: End 35, Home 36, Left 37, Up 38,
 *  Right 39, Down 40, Delete 46; any other code is not used. Returns
 *  kEditUsed or kEditUnused. Takes the lock. */
int editNavigate(EditBox* box, int32_t keyCode);

/** Caller holds the lock. Inserts at position; caret and length grow by 1.
 *  Nothing when the line is full or position is outside 0..length. */
void insertChar(EditBox* box, char16_t c, int position);
/** Caller holds the lock. Removes the character before the caret. */
void deleteBeforeCaret(EditBox* box);
/** Caller holds the lock. Inserts the clipboard's text at the caret (line
 *  breaks and other control codes but Tab become spaces; what passes the
 *  511-character limit is dropped). An empty clipboard changes nothing. */
void pasteClipboard(EditBox* box, PlatMsgWindow* window);
/** Caller holds the lock. pasteClipboard with a given text. */
void pasteText(EditBox* box, const std::u16string& text);
/** Caller holds the lock. A copy of the line. */
std::u16string copyEditText(const EditBox* box);
/** Caller holds the lock. Copies the line into history[historyIndex]. */
void storeHistory(EditBox* box);
/** Caller holds the lock. Advances historyIndex (7 wraps to 0); returns it. */
int nextHistorySlot(EditBox* box);
/** Caller holds the lock. Empties the line; caret, length, viewStart 0. */
void clearEditBox(EditBox* box);
/** Caller holds the lock. Toggles the caret glyph and writes the line from
 *  `source` with the glyph at the caret into `destination` (room for
 *  kEditMaxLength + 1 units). */
void caretText(EditBox* box, const char16_t* source, char16_t* destination);

/** Takes the lock. The completed line: when it is not empty it is stored in
 *  the history and the box is cleared. Returns the line (possibly empty). */
std::u16string editSubmit(EditBox* box);
/** Takes the lock. Clears the line and types `text` into it as keys would
 *  (what passes the limit is dropped). */
void editTypeText(EditBox* box, const std::u16string& text);
/** Takes the lock. The line's length. */
int editLength(EditBox* box);

/** Takes the lock. Readies the line for drawing: pulls a caret past the end
 *  back, moves viewStart back to the caret when the caret is at or before
 *  it, and builds `display` with the caret glyph. Returns viewStart. The
 *  renderer then draws `display` without the lock (only it writes there). */
int editSnapshot(EditBox* box);

/** Draws the line box at (x, y), wrapping inside the frame, from character
 *  viewStart of `displayText`, in font 2012 and the current foreground
 *  colour, on translucent black with a white outline. Returns the row of
 *  the box's lower outline. */
int drawEditBox(EditBox* box, Frame* frame, int x, int y, const char16_t* displayText,
                int viewStart);
