// libFuzzer target: any sequence of transfer messages into the receiver of
// the single-instance hand-off.
//
// The input is read as 13-byte messages: a kind byte (even: transfer
// start, odd: transfer byte), a 32-bit wParam and a 64-bit lParam. A kind
// byte of 0xFF instead sends a whole, well-formed transfer of the next
// bytes (up to the next 0) as a second launch would, so the fuzzer mixes
// real transfers with noise. Whatever the receiver completes must be a
// path whose hash and length were announced, and a well-formed transfer
// that finds the receiver idle (a path of two bytes up to the longest
// length, with a hash other than 0) must complete with that very path at
// its last byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/hand_off.h"
#include "input/hotkey_thread.h"
#include "playlist/path_hash.h"

namespace {

uint64_t readLe(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

void check(const std::string& path, uintptr_t wParam) {
    if (path.empty() || path.size() >= static_cast<size_t>(kHandOffMaxLength) ||
        pathHash(path.c_str()) != wParam || path.find('\0') != std::string::npos)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HandOffTransfer transfer{};
    size_t at = 0;
    while (at < size) {
        if (data[at] == 0xFF) {
            ++at;
            std::string path;
            while (at < size && data[at] != 0) path.push_back(static_cast<char>(data[at++]));
            ++at;
            const uint32_t hash = pathHash(path.c_str());
            const bool wellFormed = transfer.state == kTransferIdle && path.size() >= 2 &&
                                    path.size() < static_cast<size_t>(kHandOffMaxLength) &&
                                    hash != 0;
            handOffStart(&transfer, hash, static_cast<intptr_t>(path.size() + 1));
            std::string completed;
            for (size_t i = 0; i <= path.size(); ++i) {
                const intptr_t b = i < path.size() ? static_cast<uint8_t>(path[i]) : 0;
                std::string done;
                if (handOffByte(&transfer, hash, static_cast<intptr_t>(i << 16) | b, &done)) {
                    check(done, hash);
                    if (i != path.size()) abort();
                    completed = done;
                }
            }
            if (wellFormed && completed != path) abort();
            continue;
        }
        if (size - at < 13) break;
        const uint8_t kind = data[at];
        const uintptr_t wParam = static_cast<uintptr_t>(readLe(data + at + 1, 4));
        const intptr_t lParam = static_cast<intptr_t>(readLe(data + at + 5, 8));
        at += 13;
        std::string done;
        if (kind % 2 == 0)
            handOffStart(&transfer, wParam, lParam);
        else if (handOffByte(&transfer, wParam, lParam, &done))
            check(done, wParam);
    }
    handOffClear(&transfer);
    return 0;
}
