/*
 * Translates key symbols to virtual-key codes and back, and works out the text of a key press.
 * Letters, digits and F1 to F12 are computed from their distance to the first of their range;
 * other keys are looked up in one table, searched by either column. Several symbols may share a
 * code, so going there and back need not return the same symbol.
 */
#include "hook/x11_keys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include "hook/hook.h"

namespace {

struct KeyName {
    uint32_t key;
    unsigned long keysym;
};

// The first entry of a key is the symbol its hotkey is grabbed by.
const KeyName kKeys[] = {
    {kVkBack, XK_BackSpace},
    {kVkTab, XK_Tab},
    {kVkTab, XK_ISO_Left_Tab},
    {kVkReturn, XK_Return},
    {kVkReturn, XK_KP_Enter},
    {kVkShift, XK_Shift_L},
    {kVkShift, XK_Shift_R},
    {kVkControl, XK_Control_L},
    {kVkControl, XK_Control_R},
    {kVkAlt, XK_Alt_L},
    {kVkAlt, XK_Alt_R},
    {kVkEscape, XK_Escape},
    {kVkSpace, XK_space},
    {kVkPrior, XK_Prior},
    {kVkPrior, XK_KP_Prior},
    {kVkNext, XK_Next},
    {kVkNext, XK_KP_Next},
    {kVkEnd, XK_End},
    {kVkEnd, XK_KP_End},
    {kVkHome, XK_Home},
    {kVkHome, XK_KP_Home},
    {kVkLeft, XK_Left},
    {kVkLeft, XK_KP_Left},
    {kVkUp, XK_Up},
    {kVkUp, XK_KP_Up},
    {kVkRight, XK_Right},
    {kVkRight, XK_KP_Right},
    {kVkDown, XK_Down},
    {kVkDown, XK_KP_Down},
    {kVkSelect, XK_Select},
    {kVkExecute, XK_Execute},
    {kVkSnapshot, XK_Print},
    {kVkInsert, XK_Insert},
    {kVkInsert, XK_KP_Insert},
    {kVkDelete, XK_Delete},
    {kVkDelete, XK_KP_Delete},
    {kVkVolumeDown, XF86XK_AudioLowerVolume},
    {kVkVolumeUp, XF86XK_AudioRaiseVolume},
    {kVkMediaNextTrack, XF86XK_AudioNext},
    {kVkMediaPrevTrack, XF86XK_AudioPrev},
    {kVkMediaStop, XF86XK_AudioStop},
    {kVkMediaPlayPause, XF86XK_AudioPlay},
    {kVkMediaPlayPause, XF86XK_AudioPause},
};

}  // namespace

uint32_t x11KeyOfKeysym(unsigned long keysym) {
    // Both cases of a letter give one code: XK_b is one past XK_a, so it becomes 'A' + 1 = 66, as
    // XK_B does.
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<uint32_t>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<uint32_t>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<uint32_t>(keysym);
    // Keypad digits share the codes of the main row, so callers cannot tell them apart.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<uint32_t>('0' + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<uint32_t>(kVkF1 + (keysym - XK_F1));
    for (const KeyName& k : kKeys) {
        if (k.keysym == keysym) return k.key;
    }
    return 0;
}

unsigned long x11KeysymOfKey(uint32_t key) {
    // The unshifted, lower-case symbol stands for the letter; Shift travels separately as a
    // modifier bit.
    if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
    if (key >= '0' && key <= '9') return XK_0 + (key - '0');
    if (key >= kVkF1 && key < kVkF1 + 12) return XK_F1 + (key - kVkF1);
    // The first match wins, so the order of entries matters: kVkReturn gives XK_Return, not
    // XK_KP_Enter.
    for (const KeyName& k : kKeys) {
        if (k.key == key) return k.keysym;
    }
    return 0;
}

// At most units[0] and units[1] are written, and nothing when the result is 0. Alt is tested
// first, so Ctrl+Alt+letter gives no text either.
int x11KeyText(unsigned long keysym, bool ctrl, bool alt, uint16_t units[2]) {
    if (alt) return 0;
    if (ctrl) {
        const uint32_t key = x11KeyOfKeysym(keysym);
        if (key >= 'A' && key <= 'Z') {
            // The low five bits of a letter are its place in the alphabet: V is 0x56, giving 0x16
            // = 22. Ctrl with other keys falls through to their ordinary text.
            units[0] = static_cast<uint16_t>(key & 0x1F);
            return 1;
        }
    }
    const uint32_t code = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
    // Delete is a key, not a character, on the desktops this program knows.
    if (code == 0 || code == 0x7F || code > 0x10FFFF) return 0;
    if (code < 0x10000) {
        units[0] = static_cast<uint16_t>(code);
        return 1;
    }
    // Splits the code into a surrogate pair: U+1F600 leaves v = 0xF600, whose top bits 0x3D give
    // 0xD83D and low ten bits 0x200 give 0xDE00.
    const uint32_t v = code - 0x10000;
    units[0] = static_cast<uint16_t>(0xD800 | (v >> 10));
    units[1] = static_cast<uint16_t>(0xDC00 | (v & 0x3FF));
    return 2;
}
