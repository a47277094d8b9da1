// The backend for machines without an X display (the panel on a bare
// console): a surfaceless EGL context of the desktop OpenGL API, drawing into
// a frame-buffer object of the frame's size with a 16-bit depth buffer.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "scenes/offscreen_internal.h"

namespace {
// State of the single context this backend holds. A display other than EGL_NO_DISPLAY marks it as
// in use, and eglRelease puts every field back to these defaults.
struct EglContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLContext reader = EGL_NO_CONTEXT;  // shares the context's objects
    EGLConfig config = nullptr;
    bool keepsDrawing = false;  // leaving a context hands nothing over
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};  // colour, depth
    FramebufferCalls gl = {};
};
EglContext gEgl;

bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        // Accepts whole words only, since one extension name can be the start of a longer one. The
        // test for the list's start comes first so that at[-1] is never read before it.
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    }
    return false;
}

// Also clears up after a half-finished eglCreate, so each object is checked before it is deleted.
// The order matters: GL objects go while a context is still current, then the context is released,
// then both contexts are destroyed, and the display is terminated last. A second call finds no
// display and returns.
void eglRelease() {
    if (gEgl.display == EGL_NO_DISPLAY) return;
    if (gEgl.context != EGL_NO_CONTEXT) {
        if (gEgl.framebuffer != 0 && gEgl.gl.deleteFramebuffers != nullptr) {
            gEgl.gl.deleteFramebuffers(1, &gEgl.framebuffer);
            gEgl.gl.deleteRenderbuffers(2, gEgl.renderbuffers);
        }
        eglMakeCurrent(gEgl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (gEgl.reader != EGL_NO_CONTEXT) eglDestroyContext(gEgl.display, gEgl.reader);
        eglDestroyContext(gEgl.display, gEgl.context);
    }
    eglTerminate(gEgl.display);
    gEgl = EglContext{};
}

// Contexts that keep what they have drawn when they are left, so that the
// renderer can read in one while the other's next picture waits.
const EGLint kKeepDrawing[] = {EGL_CONTEXT_RELEASE_BEHAVIOR_KHR,
                               EGL_CONTEXT_RELEASE_BEHAVIOR_NONE_KHR, EGL_NONE};

template <typename Fn>
bool load(Fn* fn, const char* name) {
    *fn = reinterpret_cast<Fn>(eglGetProcAddress(name));
    return *fn != nullptr;
}

void* eglProc(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Leaves the new framebuffer bound, because a context without a surface has no default one to draw
// into. On failure it deletes nothing; eglCreate calls eglRelease for that.
bool makeFramebuffer(int width, int height) {
    FramebufferCalls& gl = gEgl.gl;
    if (!framebufferCallsLoad(&gl, eglProc)) return false;
    gl.genFramebuffers(1, &gEgl.framebuffer);
    gl.genRenderbuffers(2, gEgl.renderbuffers);
    gl.bindFramebuffer(GL_FRAMEBUFFER, gEgl.framebuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, gEgl.renderbuffers[0]);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               gEgl.renderbuffers[0]);
    gl.bindRenderbuffer(GL_RENDERBUFFER, gEgl.renderbuffers[1]);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                               gEgl.renderbuffers[1]);
    // A driver may refuse a combination of formats or a size, and this is where that shows.
    return gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool eglCreate(int width, int height) {
    // Client extensions are asked for without a display, so this works before one exists. An EGL
    // that does not support the query returns null, which hasExtension takes as not found.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) return false;
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay;
    if (!load(&getPlatformDisplay, "eglGetPlatformDisplayEXT")) return false;
    gEgl.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (gEgl.display == EGL_NO_DISPLAY || eglInitialize(gEgl.display, &major, &minor) != EGL_TRUE) {
        // The display was not initialised, so there is nothing to terminate and clearing the state
        // is enough.
        gEgl = EglContext{};
        return false;
    }
    // The surface type is given as 0 because EGL otherwise asks for configs that can draw to
    // windows, which a surfaceless display need not offer.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,     8, EGL_GREEN_SIZE,      8,
                                 EGL_BLUE_SIZE,    8, EGL_DEPTH_SIZE,      16,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // EGL creates OpenGL ES contexts unless another API is bound, so this must come before
    // eglCreateContext. eglChooseConfig can succeed with no match, hence the test of count.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE ||
        eglChooseConfig(gEgl.display, attributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        eglRelease();
        return false;
    }
    gEgl.config = config;
    gEgl.keepsDrawing =
        hasExtension(eglQueryString(gEgl.display, EGL_EXTENSIONS), "EGL_KHR_context_flush_control");
    // The release attribute is passed only where the extension exists, since EGL rejects
    // attributes it does not know.
    gEgl.context = eglCreateContext(gEgl.display, config, EGL_NO_CONTEXT,
                                    gEgl.keepsDrawing ? kKeepDrawing : nullptr);
    if (gEgl.context == EGL_NO_CONTEXT ||
        eglMakeCurrent(gEgl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, gEgl.context) != EGL_TRUE ||
        !makeFramebuffer(width, height)) {
        eglRelease();
        return false;
    }
    return true;
}

// Makes the reader on the first call and returns the same one afterwards; a failed attempt is
// tried again at the next call. The reader shares renderbuffers and textures with the drawing
// context, but framebuffer objects are not shared in OpenGL, so it needs one of its own.
bool eglCreateReader() {
    if (!gEgl.keepsDrawing || gEgl.context == EGL_NO_CONTEXT) return false;
    if (gEgl.reader == EGL_NO_CONTEXT)
        gEgl.reader = eglCreateContext(gEgl.display, gEgl.config, gEgl.context, kKeepDrawing);
    return gEgl.reader != EGL_NO_CONTEXT;
}

// Pass true only after eglCreateReader has succeeded: with no reader this call would leave the
// thread without a current context.
void eglUseReader(bool reader) {
    eglMakeCurrent(gEgl.display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                   reader ? gEgl.reader : gEgl.context);
}

void eglSelectReadBuffer() {
    // The read buffer is state of the bound framebuffer, whose one colour picture is attachment 0.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// No window: nothing to show, pump or swap.
void eglPump(bool, bool) {}

}  // namespace

// The entries are matched to the fields of OffscreenBackend by position, so their order must
// follow that struct.
const OffscreenBackend kOffscreenEgl = {"egl surfaceless", eglCreate,   eglSelectReadBuffer,
                                        eglPump,           eglRelease,  eglProc,
                                        eglCreateReader,   eglUseReader};
