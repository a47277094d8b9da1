// Reading pictures back through two pixel-pack buffers. glReadPixels into a
// buffer object only queues the copy, so Mesa's renderer threads can finish a
// picture while the main thread goes on; the frame receives the picture read
// one present earlier, which by then is ready. Only the very first present
// after a start waits for its own picture.
#include <GL/gl.h>
#include <GL/glext.h>

#include "scenes/offscreen_internal.h"

namespace {
template <typename Fn>
bool load(const OffscreenBackend* backend, Fn* fn, const char* name) {
    *fn = reinterpret_cast<Fn>(backend->proc(name));
    return *fn != nullptr;
}
}  // namespace

bool packStart(PackBuffers* pack, const OffscreenBackend* backend, int width, int height) {
    *pack = PackBuffers{};
    if (backend == nullptr || backend->proc == nullptr || width <= 0 || height <= 0) return false;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Buffer objects arrived with OpenGL 1.5, mapping a range of one with 3.0.
    if (version == nullptr || version[0] < '3' || version[1] != '.') return false;
    PFNGLGENBUFFERSPROC genBuffers;
    PFNGLBUFFERDATAPROC bufferData;
    if (!load(backend, &genBuffers, "glGenBuffers") ||
        !load(backend, &bufferData, "glBufferData") ||
        !load(backend, &pack->bindBuffer, "glBindBuffer") ||
        !load(backend, &pack->mapBufferRange, "glMapBufferRange") ||
        !load(backend, &pack->unmapBuffer, "glUnmapBuffer") ||
        !load(backend, &pack->deleteBuffers, "glDeleteBuffers"))
        return false;
    pack->width = width;
    pack->height = height;
    pack->size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    genBuffers(2, pack->names);
    for (GLuint name : pack->names) {
        pack->bindBuffer(GL_PIXEL_PACK_BUFFER, name);
        bufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(pack->size), nullptr,
                   GL_STREAM_READ);
    }
    pack->bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    pack->ready = glGetError() == GL_NO_ERROR;
    if (!pack->ready) packStop(pack);
    return pack->ready;
}

const uint8_t* packRead(PackBuffers* pack) {
    if (!pack->ready || pack->mapped != 0) return nullptr;
    const int read = pack->next;
    pack->bindBuffer(GL_PIXEL_PACK_BUFFER, pack->names[read]);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, pack->width, pack->height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Hands the picture to the renderer threads now rather than at the next wait.
    glFlush();
    const int shown = pack->filled ? 1 - read : read;
    pack->bindBuffer(GL_PIXEL_PACK_BUFFER, pack->names[shown]);
    void* pixels = pack->mapBufferRange(GL_PIXEL_PACK_BUFFER, 0,
                                        static_cast<GLsizeiptr>(pack->size), GL_MAP_READ_BIT);
    pack->bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    pack->next = 1 - read;
    pack->filled = true;
    if (pixels == nullptr) return nullptr;
    pack->mapped = pack->names[shown];
    return static_cast<const uint8_t*>(pixels);
}

void packDone(PackBuffers* pack) {
    if (pack->mapped == 0) return;
    pack->bindBuffer(GL_PIXEL_PACK_BUFFER, pack->mapped);
    pack->unmapBuffer(GL_PIXEL_PACK_BUFFER);
    pack->bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    pack->mapped = 0;
}

void packStop(PackBuffers* pack) {
    if (pack->deleteBuffers != nullptr && pack->names[0] != 0) {
        packDone(pack);
        pack->deleteBuffers(2, pack->names);
    }
    *pack = PackBuffers{};
}
