// A toolkit record with a host of its own, standing in for the program:
// its clock, a running flag, the cursor flag, the display library, and a
// record of when the end of a press highlight was armed.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "ui/toolkit.h"

struct TestUiHost {
    UiToolkit ui{};
    uint64_t clockStartNs = platMonotonicNs();
    bool running = true;
    bool cursorShown = false;
    float frameTime = 0.0f;
    PixLib* lib = nullptr;
    int armCount = 0;       // times armHighlightEnd was called
    uint32_t armedDue = 0;  // its last due time

    explicit TestUiHost(PixLib* display = nullptr) : lib(display) {
        UiHost& h = ui.host;
        h.owner = nullptr;
        h.context = this;
        h.nowMs = [](const void* c) { return self(c)->now(); };
        h.frameTime = [](const void* c) { return self(c)->frameTime; };
        h.running = [](const void* c) { return self(c)->running; };
        h.armHighlightEnd = [](void* c, uint32_t due) {
            TestUiHost* t = static_cast<TestUiHost*>(c);
            ++t->armCount;
            t->armedDue = due;
        };
        h.cursorShown = [](const void* c) { return self(c)->cursorShown; };
        h.display = [](const void* c) { return self(c)->lib; };
    }
    TestUiHost(const TestUiHost&) = delete;
    TestUiHost& operator=(const TestUiHost&) = delete;

    uint32_t now() const {
        return static_cast<uint32_t>((platMonotonicNs() - clockStartNs) / 1000000u);
    }
    static const TestUiHost* self(const void* c) { return static_cast<const TestUiHost*>(c); }
};
