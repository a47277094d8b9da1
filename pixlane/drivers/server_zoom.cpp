#include "pixlane/drivers/server_zoom.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pixlane/internal.h"

struct ServerZoom {
    Display* display = nullptr;
    Window window = 0;
    int width = 0, height = 0, zoom = 1;
    XShmSegmentInfo shm{};
    bool attached = false;
    XImage* image = nullptr;
    Pixmap pixmap = 0;
    GC gc = nullptr;
    bool ownGc = false;  // made here; else the screen's default one
    Picture source = 0;  // the pixmap, seen through the zoom transform
    Picture target = 0;  // the window
};

namespace {

// Attaching the segment fails on a server that cannot map it; that error
// is caught here instead of ending the process.
std::atomic<Display*> gAttaching{nullptr};
std::atomic<bool> gAttachFailed{false};
XErrorHandler gPreviousHandler = nullptr;

int onAttachError(Display* display, XErrorEvent* event) {
    if (display == gAttaching.load()) {
        gAttachFailed.store(true);
        return 0;
    }
    return gPreviousHandler != nullptr ? gPreviousHandler(display, event) : 0;
}

// Shared memory only reaches a server on this machine.
bool localDisplay() {
    const char* name = getenv("DISPLAY");
    return name != nullptr && (name[0] == ':' || strncmp(name, "unix:", 5) == 0);
}

bool xrgbVisual(const Visual* visual, int depth) {
    return depth == 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
           visual->blue_mask == 0xFF;
}

bool attachSegment(ServerZoom* z, const Visual* visual, int depth) {
    z->image = XShmCreateImage(z->display, const_cast<Visual*>(visual),
                               static_cast<unsigned>(depth), ZPixmap, nullptr, &z->shm,
                               static_cast<unsigned>(z->width), static_cast<unsigned>(z->height));
    if (z->image == nullptr || z->image->bits_per_pixel != 32 || z->image->byte_order != LSBFirst)
        return false;
    const size_t bytes = static_cast<size_t>(z->image->bytes_per_line) * z->height;
    z->shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (z->shm.shmid < 0) return false;
    void* at = shmat(z->shm.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(z->shm.shmid, IPC_RMID, nullptr);
        z->shm.shmid = -1;
        return false;
    }
    z->shm.shmaddr = z->image->data = static_cast<char*>(at);
    z->shm.readOnly = False;
    gAttaching.store(z->display);
    gAttachFailed.store(false);
    gPreviousHandler = XSetErrorHandler(onAttachError);
    const bool sent = XShmAttach(z->display, &z->shm) != 0;
    XSync(z->display, False);
    XSetErrorHandler(gPreviousHandler);
    gAttaching.store(nullptr);
    // Removed now, the segment goes when the last of the two detaches.
    shmctl(z->shm.shmid, IPC_RMID, nullptr);
    z->attached = sent && !gAttachFailed.load();
    return z->attached;
}

}  // namespace

ServerZoom* serverZoomOpen(Display* display, Window window, int width, int height, int zoom) {
    int eventBase = 0, errorBase = 0;
    if (display == nullptr || !localDisplay() || !XShmQueryExtension(display) ||
        !XRenderQueryExtension(display, &eventBase, &errorBase))
        return nullptr;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !xrgbVisual(attributes.visual, attributes.depth))
        return nullptr;
    XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
    if (format == nullptr) return nullptr;
    ServerZoom* z = new (std::nothrow) ServerZoom;
    if (z == nullptr) return nullptr;
    z->display = display;
    z->window = window;
    z->width = width;
    z->height = height;
    z->zoom = zoom;
    z->shm.shmid = -1;
    if (!attachSegment(z, attributes.visual, attributes.depth)) {
        serverZoomClose(z);
        return nullptr;
    }
    z->pixmap =
        XCreatePixmap(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                      static_cast<unsigned>(attributes.depth));
    // The screen's own GC draws black and copies; one of ours only where
    // the root window has another depth than the panel's window.
    const int screen = XScreenNumberOfScreen(attributes.screen);
    z->ownGc = DefaultDepth(display, screen) != attributes.depth;
    z->gc = z->ownGc ? XCreateGC(display, z->pixmap, 0, nullptr) : DefaultGC(display, screen);
    if (z->ownGc) XSetForeground(display, z->gc, 0);
    XFillRectangle(display, z->pixmap, z->gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    z->source = XRenderCreatePicture(display, z->pixmap, format, 0, nullptr);
    z->target = XRenderCreatePicture(display, window, format, 0, nullptr);
    // Window pixel (x, y) shows panel pixel (x / zoom, y / zoom). An affine
    // matrix (last row 0 0 1) takes the server's fast scaling paths; the
    // same scale written projectively would not.
    const XFixed step = XDoubleToFixed(1.0 / zoom);
    XTransform scale = {{{step, 0, 0}, {0, step, 0}, {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(display, z->source, &scale);
    XRenderSetPictureFilter(display, z->source, FilterNearest, nullptr, 0);
    XSync(display, False);
    return z;
}

void serverZoomPresent(ServerZoom* z, const Frame* frame, int top, int bottom, int width) {
    if (bottom <= top) return;
    const size_t bytes = static_cast<size_t>(width) * 4;
    for (int y = top; y < bottom; ++y)
        memcpy(z->image->data + static_cast<size_t>(y) * z->image->bytes_per_line,
               frameRow(frame, y), bytes);
    const unsigned rows = static_cast<unsigned>(bottom - top);
    XShmPutImage(z->display, z->pixmap, z->gc, z->image, 0, top, 0, top,
                 static_cast<unsigned>(width), rows, False);
    XRenderComposite(z->display, PictOpSrc, z->source, None, z->target, 0, top * z->zoom, 0, 0, 0,
                     top * z->zoom, static_cast<unsigned>(width * z->zoom), rows * z->zoom);
    // The image is written again for the next frame: the server must have
    // read it by then.
    XSync(z->display, False);
}

void serverZoomRedraw(ServerZoom* z) {
    XRenderComposite(z->display, PictOpSrc, z->source, None, z->target, 0, 0, 0, 0, 0, 0,
                     static_cast<unsigned>(z->width * z->zoom),
                     static_cast<unsigned>(z->height * z->zoom));
    XFlush(z->display);
}

void serverZoomForget(ServerZoom* z) {
    if (z == nullptr) return;
    if (z->image != nullptr) {
        z->image->data = nullptr;
        XDestroyImage(z->image);  // Xlib's own memory: no request
    }
    if (z->shm.shmaddr != nullptr) shmdt(z->shm.shmaddr);
    delete z;
}

void serverZoomClose(ServerZoom* z) {
    if (z == nullptr) return;
    if (z->target) XRenderFreePicture(z->display, z->target);
    if (z->source) XRenderFreePicture(z->display, z->source);
    if (z->gc && z->ownGc) XFreeGC(z->display, z->gc);
    if (z->pixmap) XFreePixmap(z->display, z->pixmap);
    if (z->attached) {
        XShmDetach(z->display, &z->shm);
        XSync(z->display, False);
    }
    if (z->image != nullptr) {
        z->image->data = nullptr;  // the segment's, not Xlib's
        XDestroyImage(z->image);
    }
    if (z->shm.shmaddr != nullptr) shmdt(z->shm.shmaddr);
    delete z;
}
