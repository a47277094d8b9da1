// "DDRAW": the virtual panel, an SDL2 window showing the frame at an integer
// zoom. The window, its renderer and the event pump all live on the device's
// presenter thread, so the program's main thread never services SDL. The
// mouse acts as the touch screen; the close button asks the program to quit.
#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <new>

#include "pixlane/drivers/driver.h"
#include "pixlane/internal.h"

namespace {

// SDL's video subsystem is shared by the process: initialised by the first
// window and shut down with the last one.
std::mutex gSdlLock;
int gSdlUsers = 0;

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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels when zoomed
    // A 640 x 480 picture needs no GPU, and the software renderer works on
    // every X server (Xvfb included); SDL_RENDER_DRIVER still overrides it.
    // The window surface is then drawn straight through X (shared memory)
    // rather than through OpenGL.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        pixLog("DDRAW: cannot open the virtual panel window: %s", SDL_GetError());
        return false;
    }
    ++gSdlUsers;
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
    // Presenter thread only:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Uint32 windowId = 0;
    bool pressed = false;  // left button held: motion is a drag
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
    return dev;
}

void sdlCloseWindow(SdlDevice* dev) {
    if (dev->texture) SDL_DestroyTexture(dev->texture);
    if (dev->renderer) SDL_DestroyRenderer(dev->renderer);
    if (dev->window) SDL_DestroyWindow(dev->window);
    dev->texture = nullptr;
    dev->renderer = nullptr;
    dev->window = nullptr;
}

void redraw(SdlDevice* dev) {
    SDL_RenderClear(dev->renderer);
    SDL_RenderCopy(dev->renderer, dev->texture, nullptr, nullptr);
    SDL_RenderPresent(dev->renderer);
}

int sdlStart(void* state) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    if (!sdlAcquire()) return 0;
    dev->window =
        SDL_CreateWindow("Quorbel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         dev->width * dev->zoom, dev->height * dev->zoom, SDL_WINDOW_SHOWN);
    if (dev->window) dev->renderer = SDL_CreateRenderer(dev->window, -1, 0);
    if (dev->renderer) {
        dev->texture = SDL_CreateTexture(dev->renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, dev->width, dev->height);
    }
    if (!dev->texture) {
        pixLog("DDRAW: cannot open the virtual panel window: %s", SDL_GetError());
        sdlCloseWindow(dev);
        sdlRelease();
        return 0;
    }
    // The frame's alpha byte is not transparency on the panel.
    SDL_SetTextureBlendMode(dev->texture, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(dev->renderer, 0, 0, 0, 255);
    dev->windowId = SDL_GetWindowID(dev->window);
    redraw(dev);
    return 1;
}

void sdlPresent(void* state, const Frame* frame) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    SDL_Rect area{0, 0, frame->width < dev->width ? frame->width : dev->width,
                  frame->height < dev->height ? frame->height : dev->height};
    SDL_UpdateTexture(dev->texture, &area, frame->pixels, frame->pitch);
    redraw(dev);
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

void closeRequested(SdlDevice* dev) {
    auto callback = reinterpret_cast<PixCloseCallback>(dev->callbacks->close.load());
    if (callback) callback(reinterpret_cast<void*>(dev->callbacks->user.load()));
}

void sdlIdle(void* state) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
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

void sdlStop(void* state) {
    SdlDevice* dev = static_cast<SdlDevice*>(state);
    sdlCloseWindow(dev);
    sdlRelease();
}

void sdlDestroy(void* state) {
    delete static_cast<SdlDevice*>(state);
}

int sdlGetOption(void* state, int option, intptr_t* value) {
    if (option != kPixOptionZoom) return 0;
    *value = static_cast<SdlDevice*>(state)->zoom;
    return 1;
}

}  // namespace

extern const PixDriver kPixVirtualSdlDriver = {
    "DDRAW", sdlCreate, sdlStart, sdlPresent, sdlIdle, sdlStop, sdlDestroy, nullptr, sdlGetOption,
    10,  // event pump period in ms
};
