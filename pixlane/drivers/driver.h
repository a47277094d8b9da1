// The device driver table. Every driver fills one PixDriver; registry.cpp
// lists them once. A driver keeps everything it needs in its own state
// record, made by `create` and freed by `destroy`.
//
// Threads: `create`, `destroy`, `setOption` and `getOption` run on the
// program's thread that called lSelectDevice / lCloseDevice / the option
// calls. `start`, `present`, `wait` and `stop` run on the device's own
// presenter thread, in that order, so a driver may keep thread-bound objects
// (an SDL window) without locking. `wake` may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "pixlane/pixlane.h"

// Touch and close callbacks with their user word, settable on any device
// (options 2, 3, 4). The device layer owns the record; drivers read it from
// their threads, hence the atomics.
struct PixDeviceCallbacks {
    std::atomic<intptr_t> touch{0};
    std::atomic<intptr_t> close{0};
    std::atomic<intptr_t> user{0};
};

// What lSelectDevice was asked for.
struct PixDeviceSpec {
    const char* portName;  // never null ("NULL" when the caller has none)
    int width;             // > 0
    int height;            // > 0
    int format;
    int flags;
    PixRegion region;
    PixDeviceCallbacks* callbacks;  // lives as long as the device
};

struct PixDriver {
    const char* name;
    /** Opens the device; null when it is not available (after one message). */
    void* (*create)(const PixDeviceSpec* spec);
    /** Optional, presenter thread, before any frame: 0 = the device cannot be
     *  used (after one message); `stop` is then not called. */
    int (*start)(void* state);
    /** Presenter thread: shows the frame (any size; the driver clips).
     *  Only rows [firstRow, firstRow + rowCount) differ from the frame
     *  presented before; a new size, or the first frame, gives them all. */
    void (*present)(void* state, const Frame* frame, int firstRow, int rowCount);
    /** Optional, presenter thread: blocks until the driver's own events
     *  arrive (and handles them) or `wake` is called. A wake that comes
     *  before the wait ends the next wait at once. Without it the presenter
     *  sleeps until a frame comes. */
    void (*wait)(void* state);
    /** With `wait`, any thread: ends the current or the next `wait`. */
    void (*wake)(void* state);
    /** Optional, presenter thread, last call on it. */
    void (*stop)(void* state);
    /** Frees the state; the presenter thread has ended. */
    void (*destroy)(void* state);
    /** Optional driver options: 1 when taken, 0 when unknown or refused. */
    int (*setOption)(void* state, int option, intptr_t value);
    int (*getOption)(void* state, int option, intptr_t* value);
};

extern const PixDriver kPixFbdevDriver;
extern const PixDriver kPixVirtualSdlDriver;
extern const PixDriver kPixNullDriver;
extern const PixDriver kPixWebDriver;

/** The driver of that name, or null. */
const PixDriver* pixFindDriver(const char* name);
