// The off-screen OpenGL renderer of the 3D scene pages. The panel is no
// OpenGL surface, so a scene draws into a hidden context the size of its page
// frame and copies every finished picture into that frame. One scene runs at
// a time, so the renderer is one process-wide instance: start, present, stop.
// Every call comes from the main thread, which renders all pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixlane/pixlane.h"

enum : int32_t {
    kOffscreenCreateContext = 1,  // offscreenStart: make the hidden context
    kOffscreenDirect = 2,         // offscreenPresent: read BGRA straight into the frame
    kOffscreenPumpMessages = 4,   // offscreenPresent: handle the hidden window's events
    kOffscreenShowWindow = 8,     // offscreenPresent: show the window, then swap
};

/** To be called before the program starts any thread: unless the user set
 *  LP_NUM_THREADS, limits Mesa's software renderer to four drawing threads
 *  where there are more cores. A 320 x 240 picture is twenty of its 64 x 64
 *  tiles; more threads cost more in waking and waiting than they draw. */
void offscreenChooseRendererThreads();

/** Starts the renderer for `frame`'s size. With kOffscreenCreateContext makes
 *  an OpenGL context (a hidden window under X, else a surfaceless EGL context
 *  with a frame-buffer object) current on the calling thread. Returns 1 when
 *  the read-back buffer could be allocated, else 0; whether a context came up
 *  is offscreenHasContext(). */
int offscreenStart(Frame* frame, int32_t flags);

/** Copies a picture into `frame`: kOffscreenDirect copies it as BGRA rows
 *  (bottom row first, so it lands mirrored top to bottom); otherwise it is
 *  written upright and opaque. Where the context has frame-buffer objects,
 *  the picture drawn is only handed over to Mesa's renderer threads, and
 *  the frame receives it when the scene calls offscreenCollect before its
 *  next picture; a present with nothing collected since the last one (the
 *  first after a start) reads its own picture at once. Returns 0 when not
 *  started, else 1. */
int offscreenPresent(Frame* frame, int32_t flags);

/** Called before presenting the next picture, before or after drawing it:
 *  copies the picture the last present handed over into `frame`, as that
 *  present's `flags` ask, waiting for the renderer to finish it. Does
 *  nothing without the late read-back or without such a picture. Returns
 *  whether `frame` received one. */
bool offscreenCollect(Frame* frame, int32_t flags);

/** Reads the depths of a rectangle of the picture last copied into a frame
 *  (x, y its bottom-left pixel) as 16-bit values, rows bottom first, into
 *  `out` (width x height values). With the late read-back the next picture
 *  may have been drawn since; without it, it must not. False without a
 *  context or with an empty rectangle. */
bool offscreenReadDepth(int x, int y, int width, int height, uint16_t* out);

/** Releases the context, the window and the read-back buffer. Does nothing
 *  unless started. */
void offscreenStop();

/** Whether a started renderer has a current OpenGL context. */
bool offscreenHasContext();

/** A number for the current context, new with every context made; 0 when
 *  there is none. What a scene made in a context (lists, textures) goes
 *  with that context: a scene whose context was replaced by another
 *  scene's has nothing left to delete. */
uint32_t offscreenContextId();

/** The name of the backend whose context is current ("glx window",
 *  "egl surfaceless") or null. */
const char* offscreenBackendName();

/** Bytes of the RGB read-back buffer for a frame of that size: rows padded
 *  to a multiple of four bytes, as OpenGL packs them by default. */
size_t offscreenReadBufferSize(int width, int height);

/** Turns a picture read back as RGBA bytes into the frame's pixels, in
 *  place: blue in the low byte, opaque, and with `upright` the rows turned
 *  top to bottom (OpenGL hands the bottom row over first). */
void offscreenFinishRgba(Frame* frame, bool upright);

/** The converted copy: `rgb` holds `height` rows of `width` RGB pixels,
 *  bottom row first, each row padded to four bytes; the frame receives the
 *  picture upright as opaque ARGB. */
void offscreenCopyConverted(const uint8_t* rgb, int width, int height, Frame* frame);
