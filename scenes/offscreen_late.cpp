// Pictures drawn into two frame-buffer objects in turn and read back a turn
// late. Mesa's software renderer draws a picture on its own threads once it
// is handed over, and reading back a framebuffer it drew into lately waits
// for everything handed over until then. So a present only hands its
// picture over, and the scene's next turn collects it before drawing the
// next one: the renderer threads finish the picture while the main thread
// goes on (the rest of the turn, the main loop, the next turn's step), and
// the read-back waits for that picture alone.
#include "scenes/offscreen_internal.h"

namespace {
template <typename Fn>
bool load(void* (*proc)(const char*), Fn* fn, const char* name) {
    *fn = reinterpret_cast<Fn>(proc(name));
    return *fn != nullptr;
}
}  // namespace

bool framebufferCallsLoad(FramebufferCalls* gl, void* (*proc)(const char* name)) {
    return load(proc, &gl->genFramebuffers, "glGenFramebuffers") &&
           load(proc, &gl->bindFramebuffer, "glBindFramebuffer") &&
           load(proc, &gl->genRenderbuffers, "glGenRenderbuffers") &&
           load(proc, &gl->bindRenderbuffer, "glBindRenderbuffer") &&
           load(proc, &gl->renderbufferStorage, "glRenderbufferStorage") &&
           load(proc, &gl->framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           load(proc, &gl->checkFramebufferStatus, "glCheckFramebufferStatus") &&
           load(proc, &gl->blitFramebuffer, "glBlitFramebuffer") &&
           load(proc, &gl->deleteFramebuffers, "glDeleteFramebuffers") &&
           load(proc, &gl->deleteRenderbuffers, "glDeleteRenderbuffers");
}

namespace {
void drawInto(const LateCopies* late, int index) {
    late->gl.bindFramebuffer(GL_FRAMEBUFFER, late->framebuffers[index]);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// Reads a framebuffer's picture, bottom row first, as the renderer keeps it
// (red first); the caller's copy into the frame puts blue first.
void readPicture(const LateCopies* late, int index, uint8_t* pixels) {
    late->gl.bindFramebuffer(GL_READ_FRAMEBUFFER, late->framebuffers[index]);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, late->width, late->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    late->gl.bindFramebuffer(GL_READ_FRAMEBUFFER, late->framebuffers[late->current]);
}
}  // namespace

bool lateStart(LateCopies* late, const OffscreenBackend* backend, int width, int height) {
    *late = LateCopies{};
    if (backend == nullptr || backend->proc == nullptr || width <= 0 || height <= 0) return false;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Frame-buffer objects came with OpenGL 3.0.
    if (version == nullptr || version[0] < '3' || version[1] != '.') return false;
    if (!framebufferCallsLoad(&late->gl, backend->proc)) return false;
    late->width = width;
    late->height = height;
    late->gl.genFramebuffers(2, late->framebuffers);
    late->gl.genRenderbuffers(3, late->renderbuffers);
    // One depth buffer serves both: every picture clears it first.
    late->gl.bindRenderbuffer(GL_RENDERBUFFER, late->renderbuffers[2]);
    late->gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        late->gl.bindRenderbuffer(GL_RENDERBUFFER, late->renderbuffers[i]);
        // The renderer's own layout, which it reads back with a plain copy.
        late->gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        late->gl.bindFramebuffer(GL_FRAMEBUFFER, late->framebuffers[i]);
        late->gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         late->renderbuffers[i]);
        late->gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                         late->renderbuffers[2]);
        complete =
            complete && late->gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    late->gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    late->ready = complete && glGetError() == GL_NO_ERROR;
    if (!late->ready) {
        lateStop(late);
        return false;
    }
    drawInto(late, 0);
    return true;
}

bool lateCollect(LateCopies* late, uint8_t* pixels) {
    if (!late->ready || !late->handedOver) return false;
    late->handedOver = false;
    readPicture(late, 1 - late->current, pixels);
    return true;
}

bool lateHandOver(LateCopies* late, uint8_t* pixels, bool collecting, bool collected) {
    if (!late->ready) return false;
    // A picture nobody collected before this one (the first after a start,
    // or one for a caller that never collects) is read at once.
    if (!collected) readPicture(late, late->current, pixels);
    glFlush();
    if (!collecting) return true;
    late->current = 1 - late->current;
    late->handedOver = true;
    drawInto(late, late->current);
    return !collected;
}

void lateShow(const LateCopies* late) {
    if (!late->ready) return;
    late->gl.bindFramebuffer(GL_READ_FRAMEBUFFER, late->framebuffers[1 - late->current]);
    late->gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    late->gl.blitFramebuffer(0, 0, late->width, late->height, 0, 0, late->width, late->height,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
    drawInto(late, late->current);
}

void lateStop(LateCopies* late) {
    if (late->framebuffers[0] != 0 && late->gl.deleteFramebuffers != nullptr) {
        late->gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        late->gl.deleteFramebuffers(2, late->framebuffers);
        late->gl.deleteRenderbuffers(3, late->renderbuffers);
    }
    *late = LateCopies{};
}
