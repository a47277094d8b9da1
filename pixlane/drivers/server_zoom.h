// The virtual panel's picture zoomed by the X server: the frame goes up at
// panel size through shared memory into a pixmap, and XRender scales the
// changed rows of that pixmap into the window, nearest neighbour. Four times
// fewer bytes are written and sent than for a picture zoomed in the client,
// and the server (or its GPU) does the zooming.
#pragma once

#include <X11/Xlib.h>

#include "pixlane/pixlane.h"

struct ServerZoom;

/** Sets up the shared image, the pixmap and the two pictures for a window
 *  of width x height panel pixels times zoom; nullptr when the display is
 *  not local, lacks MIT-SHM or RENDER, or the window's visual is not 24-bit
 *  XRGB (the caller then zooms itself). Called on the thread that owns the
 *  connection, as every other call here. */
ServerZoom* serverZoomOpen(Display* display, Window window, int width, int height, int zoom);

/** Shows rows top .. bottom - 1 (first `width` pixels) of `frame`, and
 *  returns once the server has read them. */
void serverZoomPresent(ServerZoom* zoom, const Frame* frame, int top, int bottom, int width);

/** Draws the whole pixmap into the window again (after an expose). */
void serverZoomRedraw(ServerZoom* zoom);

/** Frees what this process holds for a connection that broke, without a
 *  word to the server; nullptr is ignored. */
void serverZoomForget(ServerZoom* zoom);

/** Frees what serverZoomOpen made; nullptr is ignored. */
void serverZoomClose(ServerZoom* zoom);
