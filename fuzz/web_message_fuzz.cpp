// libFuzzer target: the web panel's messages from a browser, and pictures
// as a browser decodes them.
//
// The first byte picks the part: even, the rest is one browser message for
// webInputDecode, whose accepted values must lie in their ranges; odd, the
// rest is a picture message decoded into a 320 x 240 panel, which must
// never write outside it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pixlane/web/web_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    if ((data[0] & 1) == 0) {
        WebInput in{};
        if (!webInputDecode(body, length, &in)) return 0;
        switch (in.type) {
            case kWebInTouch:
                if (in.kind != 0 && in.kind != 1 && in.kind != 3) abort();
                if (in.x < -32768 || in.x > 32767 || in.y < -32768 || in.y > 32767) abort();
                break;
            case kWebInSoftKey:
                if (in.code < 0 || in.code >= kWebSoftKeyCount) abort();
                break;
            case kWebInCharacter:
                if (in.code <= 0 || in.code > 0x10FFFF || (in.code >= 0xD800 && in.code <= 0xDFFF))
                    abort();
                break;
            case kWebInKeyDown:
                if (in.code != 27 && (in.code < 33 || in.code > 46)) abort();
                break;
            case kWebInConsole:
            case kWebInHeartbeat:
                break;
            default:
                abort();
        }
        return 0;
    }
    // Exactly the panel's pixels on the heap, so ASan sees any write past
    // them; made once, as zeroing it every run would cost most of the time.
    static std::vector<uint32_t> panel(320 * 240);
    webPictureDecode(body, length, panel.data(), 320, 240);
    return 0;
}
