// Track lengths as the tag store keeps them ("3:35", "1:00:05") and back.
// The same rules as the drawing helpers' time texts; kept here so the
// playlist library does not depend on the UI toolkit.
#pragma once

#include <cstddef>
#include <cstdint>

/** Writes the length text of `seconds` into buffer (size bytes, always
 *  terminated): "%i:%02i:%02i" from an hour up, "%i:%02i" from a minute up,
 *  "0:%.2i" below. 0 or a negative length writes the empty text. Returns the
 *  length written. */
int lengthFormat(int64_t seconds, char* buffer, size_t size);

/** Reads "h:m:s", "m:s" or "s" (decided by the number of colons); a field
 *  that is not a number counts as 0. Returns the seconds, limited to the
 *  range of int32. */
int32_t lengthParse(const char* text);

/** The number at the start of text as strtol reads it, saturated to the
 *  range of int64; 0 when there is none. */
int64_t lengthReadNumber(const char* text);
