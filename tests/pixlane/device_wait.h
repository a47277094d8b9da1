// Waiting for a device's presenter thread in device tests.
#pragma once

#include <chrono>
#include <thread>

#include "pixlane/pixlane.h"

// Polls `done` until it holds or a generous deadline passes (a guard against
// hanging, not a speed check). Returns the last result.
template <typename Pred>
bool waitUntil(Pred done, int deadlineMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline intptr_t framesShown(PixLib* lib, int id) {
    intptr_t n = -1;
    lGetDisplayOption(lib, id, kPixOptionFramesShown, &n);
    return n;
}
