// The context backends of the off-screen renderer, tried in order until one
// makes a context: a hidden GLFW window where there is an X display, a
// surfaceless EGL context drawing into a frame-buffer object elsewhere.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdint>

struct OffscreenBackend {
    const char* name;
    /** Makes a context of that size current; false when it cannot. */
    bool (*create)(int width, int height);
    /** Makes the picture readable with glReadPixels (the back buffer). */
    void (*selectReadBuffer)();
    /** Handles pending window events; shows the window and swaps when asked. */
    void (*pump)(bool show, bool swap);
    /** Releases the context and whatever carries it. */
    void (*destroy)();
    /** The address of an OpenGL function of the current context, or null. */
    void* (*proc)(const char* name);
    /** Makes a second context that shares the first one's objects, to read
     *  pictures back in, and leaves the first current. False where the two
     *  cannot be made so that leaving one hands none of its drawing over:
     *  only so does reading in the second spare the first's next picture
     *  the wait. */
    bool (*createReader)();
    /** Makes the reading context (true) or the drawing one current. */
    void (*useReader)(bool reader);
};

extern const OffscreenBackend kOffscreenGlfw;
extern const OffscreenBackend kOffscreenEgl;

// The frame-buffer object calls, looked up once per context (OpenGL 3.0).
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
};

/** Looks the calls up through `proc` (a backend's); false when one is missing. */
bool framebufferCallsLoad(FramebufferCalls* gl, void* (*proc)(const char* name));

// The fence calls (OpenGL 3.2).
struct FenceCalls {
    PFNGLFENCESYNCPROC fenceSync;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync;
    PFNGLDELETESYNCPROC deleteSync;
};

// Two framebuffers the pictures are drawn into in turn and read back from a
// turn late (offscreen_late.cpp). The function pointers come from the
// backend.
struct LateCopies {
    bool ready;               // the framebuffers exist
    GLuint framebuffers[2];   // each holding a picture
    GLuint renderbuffers[4];  // their colour buffers, then their depth buffers
    int current;              // the framebuffer being drawn into
    bool handedOver;          // the other one holds a picture not yet collected
    int width, height;
    FramebufferCalls gl;
    // The reading context, where the backend has one: its own framebuffers
    // over the same renderbuffers, and the fence of the picture handed over.
    const OffscreenBackend* reader;  // null: pictures are read in the drawing context
    GLuint readerFramebuffers[2];
    FenceCalls fences;
    GLsync handedFence;
    int collected;            // the framebuffer whose picture was read last
    bool collectedViaReader;  // and whether it was read in the reading context
};

/** Makes the two framebuffers of that size in the current context and
 *  binds the first for drawing. False (and nothing made) when the context
 *  lacks frame-buffer objects. */
bool lateStart(LateCopies* late, const OffscreenBackend* backend, int width, int height);
/** Before or after the next picture is drawn: reads the picture handed over
 *  last into `pixels` (`height` rows of `width` RGBA pixels, bottom row
 *  first), waiting for the renderer to finish it. False when there is none. */
bool lateCollect(LateCopies* late, uint8_t* pixels);
/** Reads a rectangle of the bound read framebuffer's depths as 16-bit
 *  values, rows bottom first. */
void readDepthRectangle(int x, int y, int width, int height, uint16_t* out);
/** Reads depths of the picture collected last, as readDepthRectangle. */
void lateReadDepth(LateCopies* late, int x, int y, int width, int height, uint16_t* out);
/** Hands the picture drawn over to the renderer threads. Unless
 *  `collected`, first reads the picture itself into `pixels`, as
 *  lateCollect would. When `collecting` (the turn began with lateCollect),
 *  binds the other framebuffer for the next picture, to be collected
 *  then; otherwise the next picture is drawn over this one, as in a single
 *  colour buffer. Returns whether it read into `pixels`. */
bool lateHandOver(LateCopies* late, uint8_t* pixels, bool collecting, bool collected);
/** Copies the picture handed over last into the window's back buffer, for a
 *  shown window to swap to. */
void lateShow(const LateCopies* late);
/** Deletes the framebuffers. */
void lateStop(LateCopies* late);
