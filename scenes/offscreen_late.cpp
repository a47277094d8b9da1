// Pictures drawn into two frame-buffer objects in turn and read back a turn
// late. Mesa's software renderer draws a picture on its own threads once it
// is handed over, so a present only hands its picture over and the scene's
// next turn collects it: the renderer threads finish the picture while the
// main thread goes on (the rest of the turn, the main loop, the next turn's
// step and drawing).
//
// Reading a framebuffer back that the renderer drew into lately makes it
// first hand over and finish whatever the reading context has drawn since.
// So where the backend has a second context, the picture is read there: the
// next picture, drawn meanwhile in the first, stays with the main thread,
// and the read waits for the picture it reads alone. Neither context hands
// its drawing over when left, and a fence set at the hand-over says when
// the picture is done.
#include "scenes/offscreen_internal.h"

namespace {
// A picture takes milliseconds; should the renderer take this long, the
// read waits for it anyway.
constexpr GLuint64 kFenceWaitNs = 1000000000;

template <typename Fn>
bool load(void* (*proc)(const char*), Fn* fn, const char* name) {
    *fn = reinterpret_cast<Fn>(proc(name));
    return *fn != nullptr;
}

bool fenceCallsLoad(FenceCalls* gl, void* (*proc)(const char* name)) {
    return load(proc, &gl->fenceSync, "glFenceSync") &&
           load(proc, &gl->clientWaitSync, "glClientWaitSync") &&
           load(proc, &gl->deleteSync, "glDeleteSync");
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

// Attaches picture `index`'s colour and depth buffers to the framebuffer
// bound at `target`; true when complete.
bool attachPicture(const LateCopies* late, GLenum target, int index) {
    late->gl.framebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     late->renderbuffers[index]);
    late->gl.framebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     late->renderbuffers[2 + index]);
    return late->gl.checkFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE;
}

// The reading context's framebuffers over the pictures' renderbuffers. False
// (and no reader) where the backend has no second context or it cannot see
// the pictures.
bool readerStart(LateCopies* late, const OffscreenBackend* backend) {
    if (backend->createReader == nullptr || !fenceCallsLoad(&late->fences, backend->proc) ||
        !backend->createReader())
        return false;
    backend->useReader(true);
    late->gl.genFramebuffers(2, late->readerFramebuffers);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        late->gl.bindFramebuffer(GL_READ_FRAMEBUFFER, late->readerFramebuffers[i]);
        complete = attachPicture(late, GL_READ_FRAMEBUFFER, i) && complete;
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    complete = complete && glGetError() == GL_NO_ERROR;
    if (!complete) late->gl.deleteFramebuffers(2, late->readerFramebuffers);
    backend->useReader(false);
    if (complete) late->reader = backend;
    return complete;
}

// Binds picture `index` for reading: in the reading context, after waiting
// for the picture's fence, or else in the drawing one. Undone by readDone.
void readFrom(LateCopies* late, int index, bool viaReader) {
    if (viaReader) {
        late->reader->useReader(true);
        if (late->handedFence != nullptr) {
            late->fences.clientWaitSync(late->handedFence, 0, kFenceWaitNs);
            late->fences.deleteSync(late->handedFence);
            late->handedFence = nullptr;
        }
        late->gl.bindFramebuffer(GL_READ_FRAMEBUFFER, late->readerFramebuffers[index]);
    } else {
        late->gl.bindFramebuffer(GL_READ_FRAMEBUFFER, late->framebuffers[index]);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
}

void readDone(const LateCopies* late, bool viaReader) {
    if (viaReader)
        late->reader->useReader(false);
    else
        late->gl.bindFramebuffer(GL_READ_FRAMEBUFFER, late->framebuffers[late->current]);
}

// Reads a framebuffer's picture, bottom row first, as the renderer keeps it
// (red first); the caller's copy into the frame puts blue first. Only a
// picture handed over (flushed, with its fence) is read in the reading
// context.
void readPicture(LateCopies* late, int index, uint8_t* pixels, bool viaReader) {
    readFrom(late, index, viaReader);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, late->width, late->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    readDone(late, viaReader);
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
    late->gl.genRenderbuffers(4, late->renderbuffers);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        // Each picture has its depths of its own: the next picture may be
        // drawn before the last one's depths are read.
        late->gl.bindRenderbuffer(GL_RENDERBUFFER, late->renderbuffers[2 + i]);
        late->gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        // The renderer's own layout, which it reads back with a plain copy.
        late->gl.bindRenderbuffer(GL_RENDERBUFFER, late->renderbuffers[i]);
        late->gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        late->gl.bindFramebuffer(GL_FRAMEBUFFER, late->framebuffers[i]);
        complete = attachPicture(late, GL_FRAMEBUFFER, i) && complete;
    }
    late->gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    late->ready = complete && glGetError() == GL_NO_ERROR;
    if (!late->ready) {
        lateStop(late);
        return false;
    }
    readerStart(late, backend);
    drawInto(late, 0);
    return true;
}

bool lateCollect(LateCopies* late, uint8_t* pixels) {
    if (!late->ready || !late->handedOver) return false;
    late->handedOver = false;
    late->collected = 1 - late->current;
    // Without its fence nothing says the picture is done in another context.
    late->collectedViaReader = late->reader != nullptr && late->handedFence != nullptr;
    readPicture(late, late->collected, pixels, late->collectedViaReader);
    return true;
}

void lateReadDepth(LateCopies* late, int x, int y, int width, int height, uint16_t* out) {
    const bool viaReader = late->collectedViaReader;
    readFrom(late, late->collected, viaReader);
    readDepthRectangle(x, y, width, height, out);
    readDone(late, viaReader);
}

bool lateHandOver(LateCopies* late, uint8_t* pixels, bool collecting, bool collected) {
    if (!late->ready) return false;
    // A picture nobody collected before this one (the first after a start,
    // or one for a caller that never collects) is read at once, here.
    if (!collected) {
        readPicture(late, late->current, pixels, false);
        late->collected = late->current;
        late->collectedViaReader = false;
    }
    if (!collecting) {
        glFlush();
        return true;
    }
    if (late->reader != nullptr) {
        // Setting the fence hands the picture over.
        if (late->handedFence != nullptr) late->fences.deleteSync(late->handedFence);
        late->handedFence = late->fences.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    if (late->handedFence == nullptr) glFlush();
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
    if (late->handedFence != nullptr) late->fences.deleteSync(late->handedFence);
    if (late->reader != nullptr) {
        late->reader->useReader(true);
        late->gl.deleteFramebuffers(2, late->readerFramebuffers);
        late->reader->useReader(false);
    }
    if (late->framebuffers[0] != 0 && late->gl.deleteFramebuffers != nullptr) {
        late->gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        late->gl.deleteFramebuffers(2, late->framebuffers);
        late->gl.deleteRenderbuffers(4, late->renderbuffers);
    }
    *late = LateCopies{};
}
