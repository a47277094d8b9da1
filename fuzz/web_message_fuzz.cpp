// libFuzzer target: the web panel's messages from a browser, and pictures
// as a browser decodes them.
//
// The first byte picks the part: 0 or 2 modulo 4, the rest is one browser
// message for webInputDecode, whose accepted values must lie in their
// ranges; 1, the rest is a picture message decoded into a 320 x 240 panel,
// which must never write outside it; 3, the rest paints a panel (a
// rectangle from its first bytes, then pixels from a palette of the bytes
// after), and the picture message of the changed rectangle must decode to
// exactly that panel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pixlane/pixlane.h"
#include "pixlane/web/web_wire.h"

namespace {

// Paints a rectangle of `frame` from the bytes, encodes what changed against
// a black panel and decodes it again: every pixel must come back.
void roundTrip(const uint8_t* body, size_t length) {
    if (length < 5) return;
    static Frame* black = lNewFrame(nullptr, 320, 240, kPixFormatArgb);
    static Frame* frame = lNewFrame(nullptr, 320, 240, kPixFormatArgb);
    static std::vector<uint8_t> message(webPictureBound(320, 240));
    static std::vector<uint32_t> shown(320 * 240);
    if (black == nullptr || frame == nullptr) abort();
    std::memset(frame->pixels, 0, frame->bufferLength);
    const int x0 = body[0] % 320, y0 = body[1] % 240;
    const int w = 1 + body[2] % (320 - x0), h = 1 + body[3] % (240 - y0);
    const uint8_t* paint = body + 4;
    const size_t n = length - 4;
    size_t at = 0;
    for (int y = y0; y < y0 + h; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(frame->pixels + static_cast<size_t>(y) * frame->pitch);
        for (int x = x0; x < x0 + w; ++x, ++at) {
            // Few colours, so that runs and repeats occur as on a real page.
            const uint8_t b = paint[at % n];
            row[x] = 0xFF000000u | static_cast<uint32_t>(b & 0x7) * 0x242424u | (b >> 3) << 16;
        }
    }
    const WebRect r = webChangedRect(black, frame, 0, 240);
    std::fill(shown.begin(), shown.end(), 0xFF000000u);
    if (r.w == 0 || r.h == 0) return;
    if (r.x < x0 || r.y < y0 || r.x + r.w > x0 + w || r.y + r.h > y0 + h) abort();
    const size_t size = webPictureEncode(frame, r, message.data());
    if (size == 0 || size > message.size()) abort();
    if (!webPictureDecode(message.data(), size, shown.data(), 320, 240)) abort();
    for (int y = 0; y < 240; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(frame->pixels +
                                                      static_cast<size_t>(y) * frame->pitch);
        for (int x = 0; x < 320; ++x)
            if ((shown[static_cast<size_t>(y) * 320 + x] & 0xFFFFFF) != (row[x] & 0xFFFFFF))
                abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    if (data[0] % 4 == 3) {
        roundTrip(body, length);
        return 0;
    }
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
