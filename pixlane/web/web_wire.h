// The web panel's messages on its WebSocket, both ways.
//
// To the browser (binary):
//   picture    'F', x, y, w, h (u16 little-endian each), then the w x h
//              pixels of that rectangle, row by row, as a picture stream
//              (below). The first picture after connecting is the whole panel.
//   moving     'J', x, y, w, h as above, then a JPEG picture of that
//              rectangle: pictures that keep changing (a film, a scene) go
//              lossy, and once they stand still the rectangle comes again
//              as a picture.
//   heartbeat  'H' alone: the panel has not changed for a while.
//
// Picture stream: each pixel is opaque RGB, coded against the pixel before it
// (black before the first) and a table of 64 recently seen colours:
//   0b00iiiiii            the colour in table slot i
//   0b01rrggbb            red, green, blue each differ by -2..1 (stored +2)
//   0b10gggggg rrrrbbbb   green differs by -32..31 (+32), red and blue by
//                         -8..7 (+8) more than green did
//   0b11nnnnnn            the pixel before repeats n + 1 times (1..62)
//   0xFE r g b            the colour itself
// A colour goes into slot (r * 3 + g * 5 + b * 7 + 255 * 11) % 64 whenever it
// is coded. Runs, small steps and the table make pages (flat areas and a few
// colours) small, and each pixel costs a handful of instructions, so a video
// picture is coded in well under a millisecond.
//
// From the browser (binary, at most kWebInputMaxBytes):
//   'T' kind x y     a touch: kind (u8) 0 press, 1 move, 3 release; x, y
//                    (i16) in panel pixels
//   'K' n            soft key n, 0..6
//   'C' c            a typed character, c a Unicode code point (u32)
//   'D' k            a key down without a character (u8 key code: Escape 27,
//                    Page Up 33 .. Delete 46)
//   'O'              open or close the console
//   'H'              the browser is still there
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixlane/pixlane.h"

enum : uint8_t {
    kWebMsgPicture = 'F',
    kWebMsgMoving = 'J',
    kWebMsgHeartbeat = 'H',
    kWebInTouch = 'T',
    kWebInSoftKey = 'K',
    kWebInCharacter = 'C',
    kWebInKeyDown = 'D',
    kWebInConsole = 'O',
    kWebInHeartbeat = 'H',
};

constexpr size_t kWebInputMaxBytes = 8;
constexpr size_t kWebPictureHeaderBytes = 9;
constexpr int kWebSoftKeyCount = 7;

struct WebRect {
    int x, y, w, h;  // w or h 0: empty
};

/** One message from the browser, checked. */
struct WebInput {
    uint8_t type;  // kWebIn...
    int kind;      // touch: 0 press, 1 move, 3 release
    int x, y;      // touch, panel pixels (not yet clipped)
    int32_t code;  // soft key 0..6, code point, key code
};

/** Decodes one browser message. Returns true with *out filled; false for a
 *  message of an unknown type, a wrong length or a value out of range (a
 *  code point beyond U+10FFFF or a surrogate, a key outside the console's). */
bool webInputDecode(const uint8_t* data, size_t length, WebInput* out);

/** The most bytes a picture message of w x h pixels can take. */
size_t webPictureBound(int w, int h);

/** Writes the picture message of rectangle r of frame into out (room for
 *  webPictureBound bytes) and returns its length. r lies inside the frame. */
size_t webPictureEncode(const Frame* frame, WebRect r, uint8_t* out);

/** Writes the moving-picture message (JPEG, quality 80) of rectangle r of
 *  frame into out (room for `room` bytes) with the compressor `jpeg` (a
 *  tjhandle from tjInitCompress). Returns its length, 0 when it does not fit
 *  or the compressor fails. */
size_t webMovingEncode(void* jpeg, const Frame* frame, WebRect r, uint8_t* out, size_t room);

/** Decodes a picture message into a w x h ARGB buffer (the browser's work,
 *  kept here for tests and the fuzzer). Returns false when it is malformed
 *  or does not fit. */
bool webPictureDecode(const uint8_t* data, size_t length, uint32_t* pixels, int w, int h);

/** The smallest rectangle holding every pixel that differs between a and b
 *  (same size) within rows [firstRow, firstRow + rowCount); empty when none. */
WebRect webChangedRect(const Frame* a, const Frame* b, int firstRow, int rowCount);

/** The smallest rectangle holding both. */
WebRect webRectUnion(WebRect a, WebRect b);
