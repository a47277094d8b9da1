// pixlane: Quorbel's display library.
//
// Frames (32-bit drawing surfaces), output devices (the attached panel, the
// virtual window, a null device), asynchronous refresh, drawing, text and
// image files. Every operation reports failure as 0 / null and never aborts.
//
// Pixel formats
//   7  32-bit ARGB: one little-endian word, alpha in bits 24-31, red 16-23,
//      green 8-15, blue 0-7 (bytes in memory: blue, green, red, alpha).
//   6  the video frames' format; same 32-bit layout as 7 (libvlc "RV32").
// Rows are `pitch` bytes apart; pitch is width * 4 for frames made here.
#pragma once

#include <cstddef>
#include <cstdint>

struct PixLib;  // library handle, from lOpen
struct Frame;

/** Per-frame pixel operations; coordinates outside the frame are ignored
 *  (set) or read as 0 (get) and give null (address). */
struct FramePixelOps {
    void (*setPixel)(Frame* frame, int x, int y, uint32_t colour);
    uint32_t (*getPixel)(const Frame* frame, int x, int y);
    uint8_t* (*pixelAddress)(Frame* frame, int x, int y);
};

struct Frame {
    PixLib* lib;
    int width;
    int height;
    int pitch;            // bytes per row
    size_t bufferLength;  // bytes in `pixels`
    uint8_t* pixels;      // owned by the frame
    uint8_t format;       // 6 or 7
    const FramePixelOps* ops;
};

enum : int { kPixFormatVideo = 6, kPixFormatArgb = 7 };

inline uint32_t* frameRow(Frame* f, int y) {
    return reinterpret_cast<uint32_t*>(f->pixels + static_cast<size_t>(y) * f->pitch);
}
inline const uint32_t* frameRow(const Frame* f, int y) {
    return reinterpret_cast<const uint32_t*>(f->pixels + static_cast<size_t>(y) * f->pitch);
}

// ---------------------------------------------------------------------------
// Library handle

/** Opens the library. Both folders name the data folder the library reads its
 *  own resources from (fonts may also come from the system). Returns null on
 *  failure. */
PixLib* lOpen(const char* dataFolder, const char* resourceFolder);
/** Closes every open device and frees the handle. Frames made on it must be
 *  deleted first. */
void lClose(PixLib* lib);

// ---------------------------------------------------------------------------
// Frames

/** A zero-filled frame of w x h pixels in `format` (6 or 7). Null when the
 *  size is not positive, too large (over 16384 on a side) or memory runs out. */
Frame* lNewFrame(PixLib* lib, int w, int h, int format);
/** A deep copy of `src`, or null. */
Frame* lCloneFrame(const Frame* src);
/** Resizes in place; the content is not kept (the new pixels are zero).
 *  Returns 1, or 0 with the frame unchanged. */
int lResizeFrame(Frame* frame, int w, int h, int flags);
/** Frees the frame and its pixels; null is ignored. */
void lDeleteFrame(Frame* frame);

/** Copies all of src onto dst at (x, y), clipped to dst; no blending. */
int lDrawImage(const Frame* src, Frame* dst, int x, int y);
/** Copies the source rectangle (x1, y1)-(x2, y2), corners inclusive, to
 *  (dx, dy) of dst, clipped on both frames; no blending. */
int lCopyArea(const Frame* src, Frame* dst, int dx, int dy, int x1, int y1, int x2, int y2);

// ---------------------------------------------------------------------------
// Devices
//
// Driver names: "G19" the attached framebuffer panel with soft keys,
// "DDRAW" the virtual panel window, "NULL" a device that only counts frames,
// "WEB" the panel served to web browsers, its port name "ADDRESS:PORT"
// ("127.0.0.1:8320", "[::1]:0"; port 0 takes any free one), with soft keys
// (options 0 and 1 as "G19"), touches (option 2) and keys (option 8).
// Every open device receives every lRefreshAsync frame.
//
// Environment:
//   QUORBEL_FB_DEVICE  "G19" framebuffer path; else the port name when it
//                      starts with '/', else /dev/fb1. A regular file stands
//                      in for the panel: frames are written to its start.
//   QUORBEL_FB_FORMAT  pixel format of such a file: "xrgb8888" (default) or
//                      "rgb565".
//   QUORBEL_FB_KEYS    "G19" soft-key source: an evdev device or any file or
//                      FIFO delivering struct input_event records.
//   QUORBEL_ZOOM       "DDRAW" window zoom, 1..8 (default 2).
//   SDL_VIDEODRIVER    honoured by "DDRAW" ("offscreen" needs no X display).
// Only one "DDRAW" device is open at a time.

/** Region record handed to lSelectDevice: eight words, normally
 *  {0, h - 1, 0, w - 1, 0, 0, 0, 0} (top, bottom, left, right, spare). */
struct PixRegion {
    int32_t words[8];
};

/** Opens a device of the named driver. Returns its id (> 0) or 0 when the
 *  driver is unknown or its hardware is not there. */
int lSelectDevice(PixLib* lib, const char* driverName, const char* portName, int w, int h,
                  int format, int flags, PixRegion* region);
/** The id of an open device of that driver, or 0. */
int lDriverNameToID(PixLib* lib, const char* driverName, int openOnly);
/** Closes the device; unknown ids are ignored. */
void lCloseDevice(PixLib* lib, int deviceId);

// Display options (lSetDisplayOption / lGetDisplayOption).
enum : int {
    // "G19": reading gives a PixKeyCallbackRecord* (as intptr_t); the program
    // keeps its own pointer in the record's `user` word.
    kPixOptionKeyRecord = 0,
    // "G19": value is a PixKeyCallback (as intptr_t), 0 switches soft keys off.
    kPixOptionKeyCallback = 1,
    // "DDRAW": value is a PixTouchCallback, called on the window's thread.
    kPixOptionTouchCallback = 2,
    // "DDRAW": value is a PixCloseCallback, called when the window is closed.
    kPixOptionCloseCallback = 3,
    // any device: the user word handed to touch and close callbacks.
    kPixOptionCallbackUser = 4,
    // "DDRAW": integer zoom of the window (1..8); read-only after open.
    kPixOptionZoom = 5,
    // any device: number of frames the device has shown (read-only).
    kPixOptionFramesShown = 6,
    // "NULL": reading gives a new Frame* (as intptr_t), a copy of the last
    // frame shown, which the caller deletes with lDeleteFrame; 0 when no
    // frame has been shown yet.
    kPixOptionLastFrame = 7,
    // "WEB": value is a PixWindowKeyCallback for the browsers' keyboard (the
    // console), called with the user word; "DDRAW" does not take it yet.
    kPixOptionWindowKeyCallback = 8,
    // "G19": 1 powers the panel down (the framebuffer's blank ioctl), 0 lights
    // it again. Setting returns 0 where the device cannot blank (a stand-in file).
    kPixOptionBlank = 9,
    // "WEB": value is a const char* of 32 hex digits, the token every request
    // must carry; until it is set every request is refused.
    kPixOptionWebToken = 10,
    // "WEB": reading gives the port the panel listens on (read-only).
    kPixOptionWebPort = 11,
    // "WEB": reading gives the number of browsers connected (read-only).
    kPixOptionWebClients = 12,
};

// Soft-key codes of "G19" and the evdev keys they come from.
enum : int {
    kPixSoftKey1 = 256,    // KEY_F1
    kPixSoftKey2 = 512,    // KEY_F2
    kPixSoftKey3 = 1024,   // KEY_F3
    kPixSoftKey4 = 2048,   // KEY_F4
    kPixSoftKey5 = 4096,   // KEY_F5
    kPixSoftKey6 = 8192,   // KEY_F6
    kPixSoftKey7 = 16384,  // KEY_F7
};

struct PixKeyCallbackRecord {
    void* driver;  // the driver's own word
    void* user;    // the program's word
};
/** Soft-key callback: the key code (256, 512, ... 16384) and the record. */
using PixKeyCallback = int (*)(int keyCode, PixKeyCallbackRecord* record);
/** Touch callback: kind 0 press, 1 drag, 3 release; panel coordinates. */
using PixTouchCallback = void (*)(void* user, int kind, int x, int y);
/** What a PixWindowKeyCallback is told. */
enum : int {
    kPixKeyDown = 0,       // a key without a character: code 27 Escape, 33..46 editing keys
    kPixKeyCharacter = 1,  // a typed character: code is its Unicode code point
    kPixKeyConsole = 2,    // the user asks to open or close the console
};
using PixWindowKeyCallback = void (*)(void* user, int kind, int32_t code);
/** The window's close button was pressed. */
using PixCloseCallback = void (*)(void* user);

int lSetDisplayOption(PixLib* lib, int deviceId, int option, intptr_t value);
int lGetDisplayOption(PixLib* lib, int deviceId, int option, intptr_t* value);

/** lRefreshAsync flag: the caller has not touched the frame since it last
 *  handed this same frame over, so a device it went to is not even compared
 *  with it (a device opened since then still gets it). */
constexpr int kPixRefreshUnchanged = 2;
/** lRefreshAsync flag: the caller knows the frame differs from the one it
 *  handed over last (a new video picture), so it is handed over without a
 *  comparison and no copy is kept for the next one; the refresh after it
 *  without this flag is handed over again. */
constexpr int kPixRefreshChanged = 4;

/** Hands the frame to every open device and returns without waiting for a
 *  slow panel: the frame is copied, the device shows the newest copy. */
int lRefreshAsync(const Frame* frame, int flags);

/** Services window-system events of the virtual window on the calling thread
 *  where the driver needs it; harmless otherwise. */
void lPumpEvents(PixLib* lib);

/** Sleeps for ms milliseconds. */
void lSleep(int ms);

// ---------------------------------------------------------------------------
// Colours and write mode

enum : int { kPixMaskForeground = 3, kPixMaskBackground = 4 };
/** The default foreground (3: opaque white) or background (4: opaque black)
 *  colour of the frame's format. */
uint32_t lGetRGBMask(const Frame* frame, int which);
void lSetForegroundColour(PixLib* lib, uint32_t colour);
void lSetBackgroundColour(PixLib* lib, uint32_t colour);
uint32_t lGetForegroundColour(PixLib* lib);
uint32_t lGetBackgroundColour(PixLib* lib);
/** Write mode 1 is plain copy (the only mode the program uses). */
void lSetPixelWriteMode(Frame* frame, int mode);

// ---------------------------------------------------------------------------
// Drawing, text and image files: see the sections below (filled by the
// drawing and text part of the library).
#include "pixlane/pixlane_draw.h"
