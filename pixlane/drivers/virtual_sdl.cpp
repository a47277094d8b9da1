// "DDRAW": the virtual panel, an SDL2 window showing the frame at an integer
// zoom. The window, its surface and the event pump all live on the device's
// presenter thread, so the program's main thread never services SDL. The
// mouse acts as the touch screen; the close button asks the program to quit.
//
// On a local X server with MIT-SHM and RENDER the frame goes up at panel
// size and the server zooms it (pixlane/drivers/server_zoom.h); elsewhere it
// is zoomed straight into the window's own surface. Either way only the rows
// that changed reach the X server. Between frames the thread
// sleeps in poll() on the X connection and an eventfd that `wake` writes, so
// an idle window costs nothing.
//
// The X server going away asks the program to quit as the close button
// does: the window is then dead and nothing touches it again, so that the
// program saves its data and ends normally.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pixlane/drivers/driver.h"
#include "pixlane/drivers/server_zoom.h"
#include "pixlane/internal.h"

namespace {

// SDL's video subsystem is shared by the process: initialised by the first
// window and shut down with the last one.
std::mutex gSdlLock;
int gSdlUsers = 0;
// Start-up may ask for the window twice in a row (as the panel's fallback,
// then on its own): why it cannot open is said once, until a window opens.
bool gFailureSaid = false;

bool invisibleDriver(const char* name) {
    return name != nullptr && (strcmp(name, "offscreen") == 0 || strcmp(name, "dummy") == 0);
}

bool invisibleDriverAsked() {
    const char* asked = getenv("SDL_VIDEODRIVER");
    return asked != nullptr && invisibleDriver(asked);
}

bool sdlAcquire() {
    std::lock_guard<std::mutex> hold(gSdlLock);
    if (gSdlUsers > 0) {
        // SDL pumps the events of all windows on one thread; two windows on
        // two presenter threads would steal each other's events.
        pixLog("DDRAW: a virtual panel window is already open");
        return false;
    }
    // The program handles its own signals; SIGINT must not turn into SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A touch panel has no focus click: the first click on the window counts.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A 640 x 480 picture needs no GPU: the window surface is drawn straight
    // through X (shared memory) rather than through OpenGL, on every X
    // server (Xvfb included).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!gFailureSaid)
            pixLog("DDRAW: cannot open the virtual panel window: %s", SDL_GetError());
        gFailureSaid = true;
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window nobody sees is taken only when SDL_VIDEODRIVER asks for it.
    if (invisibleDriver(SDL_GetCurrentVideoDriver()) && !invisibleDriverAsked()) {
        const char* display = getenv("DISPLAY");
        if (!gFailureSaid)
            pixLog("DDRAW: no display to open the virtual panel window on (DISPLAY is %s)",
                   display != nullptr && *display != '\0' ? "not reachable" : "not set");
        gFailureSaid = true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return false;
    }
    ++gSdlUsers;
    gFailureSaid = false;
    return true;
}

void sdlRelease() {
    std::lock_guard<std::mutex> hold(gSdlLock);
    if (--gSdlUsers > 0) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The window is the process's only SDL user as a rule; when nothing else
    // is initialised, let SDL free its hints and loaded libraries as well.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

struct SdlDevice {
    int width = 0;  // panel pixels
    int height = 0;
    int zoom = 2;
    PixDeviceCallbacks* callbacks = nullptr;
    int wakeFd = -1;  // eventfd: `wake` from any thread
    // Presenter thread only:
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    int displayFd = -1;                // the X connection; -1 when SDL runs without one
    ServerZoom* serverZoom = nullptr;  // the X server zooms; nullptr: the window surface
    bool pressed = false;              // left button held: motion is a drag
    // Set by Xlib's handler, inside an SDL call on the presenter thread, when
    // the connection to the X server broke: from then on the window and SDL
    // are left alone.
    std::atomic<bool> lost{false};
    bool lossReported = false;  // the close callback was told (presenter thread)
};

int zoomFromEnvironment() {
    const char* env = getenv("QUORBEL_ZOOM");
    if (!env || !*env) return 2;
    char* end = nullptr;
    const long z = strtol(env, &end, 10);
    if (*end || z < 1 || z > 8) {
        pixLog("DDRAW: QUORBEL_ZOOM \"%s\" is not 1..8, using 2", env);
        return 2;
    }
    return static_cast<int>(z);
}

void* sdlCreate(const PixDeviceSpec* spec) {
    SdlDevice* dev = new (std::nothrow) SdlDevice;
    if (!dev) return nullptr;
    dev->width = spec->width;
    dev->height = spec->height;
    dev->zoom = zoomFromEnvironment();
    dev->callbacks = spec->callbacks;
    dev->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (dev->wakeFd < 0) {
        pixLog("DDRAW: no wake-up descriptor: %s", strerror(errno));
        delete dev;
        return nullptr;
    }
    return dev;
}

void sdlCloseWindow(SdlDevice* dev) {
    serverZoomClose(dev->serverZoom);
    dev->serverZoom = nullptr;
    if (dev->window) SDL_DestroyWindow(dev->window);
    dev->window = nullptr;
    dev->displayFd = -1;
}

// The X connection the window's events arrive on, or -1 (offscreen driver).
int displayConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

// Returns false when nobody listens yet.
bool closeRequested(SdlDevice* dev) {
    auto callback = reinterpret_cast<PixCloseCallback>(dev->callbacks->close.load());
    if (callback) callback(reinterpret_cast<void*>(dev->callbacks->user.load()));
    return callback != nullptr;
}

// Xlib's default handlers end the process at once when the X server goes
// away. This one returns; Xlib then calls the connection's exit handler
// below, and every later call on that connection returns at once.
int onXIoError(Display* /*display*/) {
    return 0;
}

void onXConnectionLost(Display* /*display*/, void* user) {
    SdlDevice* dev = static_cast<SdlDevice*>(user);
    if (dev->lost.exchange(true)) return;
    pixLog("DDRAW: the X server went away; the virtual panel window is gone");
    dev->lossReported = closeRequested(dev);
}

// On X11, a lost server makes the device dead instead of ending the process.
void watchConnection(SdlDevice* dev) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(dev->window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(onXIoError);
    XSetIOErrorExitHandler(info.info.x11.display, onXConnectionLost, dev);
}

// The server's pixmap or the window surface keeps the picture; an expose
// shows it again.
void redraw(SdlDevice* dev) {
    if (dev->serverZoom != nullptr)
        serverZoomRedraw(dev->serverZoom);
    else
        SDL_UpdateWindowSurface(dev->window);
}

// The server zooms when it can: the window then never gets a surface.
void openServerZoom(SdlDevice* dev) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(dev->window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    dev->serverZoom = serverZoomOpen(info.info.x11.display, info.info.x11.window, dev->width,
                                     dev->height, dev->zoom);
}

int sdlStart(void* state) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    if (!sdlAcquire()) return 0;
    dev->window =
        SDL_CreateWindow("Quorbel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         dev->width * dev->zoom, dev->height * dev->zoom, SDL_WINDOW_SHOWN);
    if (dev->window) openServerZoom(dev);
    SDL_Surface* surface =
        dev->window && !dev->serverZoom ? SDL_GetWindowSurface(dev->window) : nullptr;
    if (!surface && !dev->serverZoom) {
        pixLog("DDRAW: cannot open the virtual panel window: %s", SDL_GetError());
        sdlCloseWindow(dev);
        sdlRelease();
        return 0;
    }
    if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    dev->windowId = SDL_GetWindowID(dev->window);
    dev->displayFd = displayConnection(dev->window);
    watchConnection(dev);
    redraw(dev);
    return 1;
}

// One frame row, each pixel `zoom` times, into a 32-bit surface row. The
// top byte is set: the frame's alpha is not transparency on the panel.
void zoomRow(const uint32_t* from, uint32_t* to, int count, int zoom) {
    const uint32_t opaque = 0xFF000000u;
    int x = 0;
#if defined(__SSE2__)
    if (zoom == 2) {
        const __m128i top = _mm_set1_epi32(static_cast<int>(opaque));
        for (; x + 4 <= count; x += 4) {
            const __m128i p =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), top);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x), _mm_unpacklo_epi32(p, p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x + 4), _mm_unpackhi_epi32(p, p));
        }
    }
#endif
    for (; x < count; ++x) {
        for (int i = 0; i < zoom; ++i) to[x * zoom + i] = from[x] | opaque;
    }
}

bool isXrgb(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

void sdlPresent(void* state, const Frame* frame, int firstRow, int rowCount) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    if (dev->lost.load()) return;
    const int w = frame->width < dev->width ? frame->width : dev->width;
    const int h = frame->height < dev->height ? frame->height : dev->height;
    const int top = firstRow < h ? firstRow : h;
    const int bottom = firstRow + rowCount < h ? firstRow + rowCount : h;
    if (bottom <= top) return;
    if (dev->serverZoom != nullptr) {
        serverZoomPresent(dev->serverZoom, frame, top, bottom, w);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(dev->window);
    if (!surface) return;
    const int zoom = dev->zoom;
    SDL_Rect area{0, top * zoom, w * zoom, (bottom - top) * zoom};
    if (isXrgb(surface->format) && !SDL_MUSTLOCK(surface)) {
        const size_t rowBytes = static_cast<size_t>(w) * zoom * 4;
        for (int y = top; y < bottom; ++y) {
            uint8_t* first = static_cast<uint8_t*>(surface->pixels) +
                             static_cast<size_t>(y) * zoom * surface->pitch;
            zoomRow(frameRow(frame, y), reinterpret_cast<uint32_t*>(first), w, zoom);
            for (int i = 1; i < zoom; ++i) memcpy(first + i * surface->pitch, first, rowBytes);
        }
    } else {
        // Any other window layout: SDL converts and scales.
        SDL_Surface* rows = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(frameRow(frame, top)), w, bottom - top, 32, frame->pitch,
            SDL_PIXELFORMAT_RGB888);
        if (!rows) return;
        SDL_BlitScaled(rows, nullptr, surface, &area);
        SDL_FreeSurface(rows);
    }
    SDL_UpdateWindowSurfaceRects(dev->window, &area, 1);
}

void touch(SdlDevice* dev, int kind, int windowX, int windowY) {
    auto callback = reinterpret_cast<PixTouchCallback>(dev->callbacks->touch.load());
    if (!callback) return;
    // Window pixels to panel pixels; a drag may leave the window.
    int x = windowX / dev->zoom, y = windowY / dev->zoom;
    x = x < 0 ? 0 : (x >= dev->width ? dev->width - 1 : x);
    y = y < 0 ? 0 : (y >= dev->height ? dev->height - 1 : y);
    callback(reinterpret_cast<void*>(dev->callbacks->user.load()), kind, x, y);
}

// Handles every event SDL has or can read now.
void handleEvents(SdlDevice* dev) {
    SDL_Event ev;
    while (!dev->lost.load() && SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                closeRequested(dev);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.windowID != dev->windowId) break;
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested(dev);
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) redraw(dev);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button != SDL_BUTTON_LEFT) break;
                dev->pressed = true;
                touch(dev, 0, ev.button.x, ev.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (dev->pressed && (ev.motion.state & SDL_BUTTON_LMASK))
                    touch(dev, 1, ev.motion.x, ev.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button != SDL_BUTTON_LEFT || !dev->pressed) break;
                dev->pressed = false;
                touch(dev, 3, ev.button.x, ev.button.y);
                break;
            default:
                // Keyboard events stay unused until kPixOptionWindowKeyCallback
                // is taken.
                break;
        }
    }
}

void sdlWait(void* state) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    // Presenting reads X replies, which may queue events on the way: they are
    // handled before sleeping, so poll() only waits for new ones.
    handleEvents(dev);
    // A dead connection only hangs up: from then on the wake-ups alone
    // count. A loss before the program connected its close callback is told
    // as soon as it has.
    int timeoutMs = -1;
    if (dev->lost.load()) {
        dev->displayFd = -1;
        if (!dev->lossReported) dev->lossReported = closeRequested(dev);
        if (!dev->lossReported) timeoutMs = 50;
    }
    pollfd fds[2] = {{dev->wakeFd, POLLIN, 0}, {dev->displayFd, POLLIN, 0}};
    if (poll(fds, dev->displayFd >= 0 ? 2 : 1, timeoutMs) < 0 && errno != EINTR) {
        pixLog("DDRAW: waiting for events failed: %s", strerror(errno));
    }
    if (fds[0].revents & POLLIN) {
        uint64_t wakes = 0;
        if (read(dev->wakeFd, &wakes, sizeof wakes) < 0) {
            // Already read by an earlier wait: nothing is lost.
        }
    }
    if (fds[1].revents) handleEvents(dev);
}

void sdlWake(void* state) {
    const uint64_t one = 1;
    while (write(static_cast<SdlDevice*>(state)->wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void sdlStop(void* state) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    // A dead connection is not closed: SDL would talk to it on the way out.
    // What SDL holds for it stays until the process ends, and no second
    // window opens (SDL stays counted as in use).
    if (dev->lost.load()) {
        serverZoomForget(dev->serverZoom);
        dev->serverZoom = nullptr;
        return;
    }
    sdlCloseWindow(dev);
    sdlRelease();
}

void sdlDestroy(void* state) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    close(dev->wakeFd);
    delete dev;
}

int sdlGetOption(void* state, int option, intptr_t* value) {
    if (option != kPixOptionZoom) return 0;
    *value = static_cast<SdlDevice*>(state)->zoom;
    return 1;
}

}  // namespace

extern const PixDriver kPixVirtualSdlDriver = {
    "DDRAW", sdlCreate, sdlStart,   sdlPresent, sdlWait,
    sdlWake, sdlStop,   sdlDestroy, nullptr,    sdlGetOption,
};
