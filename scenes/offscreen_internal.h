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
};

extern const OffscreenBackend kOffscreenGlfw;
extern const OffscreenBackend kOffscreenEgl;

// Two pixel-pack buffers the pictures are read back through, a present late
// (offscreen_pack.cpp). The function pointers come from the backend.
struct PackBuffers {
    bool ready;       // the buffers exist
    GLuint names[2];  // OpenGL buffer names
    int next;         // the buffer the next picture is read into
    bool filled;      // the other buffer holds the previous picture
    GLuint mapped;    // the buffer mapped for reading, or 0
    int width, height;
    size_t size;  // bytes of one picture, four a pixel
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLMAPBUFFERRANGEPROC mapBufferRange;
    PFNGLUNMAPBUFFERPROC unmapBuffer;
    PFNGLDELETEBUFFERSPROC deleteBuffers;
};

/** Makes the two buffers for pictures of that size in the current context.
 *  False (and nothing made) when the context lacks buffer objects. */
bool packStart(PackBuffers* pack, const OffscreenBackend* backend, int width, int height);
/** Queues the read-back of the current picture and maps the one read by the
 *  previous call (this call's own on the first): `height` rows of BGRA
 *  pixels, bottom row first. Null when mapping fails. packDone releases it. */
const uint8_t* packRead(PackBuffers* pack);
/** Unmaps what packRead returned. */
void packDone(PackBuffers* pack);
/** Deletes the buffers. */
void packStop(PackBuffers* pack);
