// Between X key symbols and the virtual-key codes of hook.h.
#pragma once

#include <cstdint>

/** The virtual-key code of an X key symbol; 0 when it has none. */
uint32_t x11KeyOfKeysym(unsigned long keysym);
/** The X key symbol that stands for a virtual-key code; 0 when none. */
unsigned long x11KeysymOfKey(uint32_t key);
/** The text a key press makes, as UTF-16 units into units[2] (the count is
 *  returned, 0 for none): Ctrl+letter gives its control code, keys pressed
 *  with Alt give nothing. */
int x11KeyText(unsigned long keysym, bool ctrl, bool alt, uint16_t units[2]);
