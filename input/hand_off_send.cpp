/*
 * Sends a path to the running instance as a wake, a start and then one message per byte. Each step
 * waits for the one before it, and the first failed send ends the hand-over with false. Hash and
 * length are taken from the absolute path, so they describe exactly the bytes that follow.
 */
#include <unistd.h>

#include <cstdio>

#include "input/hand_off.h"
#include "input/hotkey_thread.h"
#include "platform/platform.h"
#include "playlist/path_hash.h"

namespace {
constexpr int kWakeWaitMs = 8000;
constexpr int kByteWaitMs = 2000;

// The running instance works in its own folder: a relative path is taken
// from the folder this launch was started in.
std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find("://") != std::string::npos) return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
}
}  // namespace

bool handOffSend(PlatMsgPeer* peer, const std::string& given) {
    const std::string path = absolutePath(given);
    if (path.empty()) return false;
    // 2080 bytes still pass, since the terminator makes them 2081.
    if (path.size() >= static_cast<size_t>(kHandOffMaxLength)) {
        std::fprintf(stderr, "quorbel: the path is longer than %d bytes; not handed over\n",
                     kHandOffMaxLength - 1);
        return false;
    }
    intptr_t result = 0;
    if (!msgPeerSend(peer, kMsgWake, 0, 0, kWakeWaitMs, &result)) return false;
    const uint32_t hash = pathHash(path.c_str());
    const size_t n = path.size();
    if (!msgPeerSend(peer, kMsgTransferStart, hash, static_cast<intptr_t>(n + 1), kByteWaitMs,
                     &result))
        return false;
    // The loop runs to n inclusive, so that the last message carries the 0.
    for (size_t i = 0; i <= n; ++i) {
        const uint8_t b = i < n ? static_cast<uint8_t>(path[i]) : 0;
        // The letter 'a' (97) at index 2 travels as 2 * 65536 + 97 = 131169.
        const intptr_t lParam = (static_cast<intptr_t>(i) << 16) | b;
        if (!msgPeerSend(peer, kMsgTransferByte, hash, lParam, kByteWaitMs, &result)) return false;
    }
    return true;
}
