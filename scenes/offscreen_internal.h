// The context backends of the off-screen renderer, tried in order until one
// makes a context: a hidden GLFW window where there is an X display, a
// surfaceless EGL context drawing into a frame-buffer object elsewhere.
#pragma once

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
};

extern const OffscreenBackend kOffscreenGlfw;
extern const OffscreenBackend kOffscreenEgl;
