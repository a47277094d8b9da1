// UTF-16 text, the encoding of the console's edit line, and its conversion
// to and from the UTF-8 the rest of the program uses.
#pragma once

#include <cstddef>
#include <string>

/** Length of a zero-terminated UTF-16 text (0 for null). */
size_t text16Length(const char16_t* text);

/** The UTF-8 form of `length` units of text. A lone surrogate becomes
 *  U+FFFD. A null text gives "". */
std::string text16ToUtf8(const char16_t* text, size_t length);

/** The UTF-16 form of a UTF-8 text. Bytes that are not valid UTF-8 are read
 *  as Latin-1, as the display library reads them. Null gives "". */
std::u16string utf8ToText16(const char* text);
