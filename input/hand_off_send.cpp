#include <unistd.h>

#include <cstdio>

#include "input/hand_off.h"
#include "input/hotkey_thread.h"
#include "platform/platform.h"
#include "playlist/path_hash.h"

namespace {
// The wake waits as long as a busy instance may take to signal it; every
// other message is answered by the same thread, so it gets as long.
constexpr int kAnswerWaitMs = 8000;
constexpr int kFirstRetryMs = 20, kLastRetryMs = 250;

// The running instance works in its own folder: a relative path is taken
// from the folder this launch was started in.
std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find("://") != std::string::npos) return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
}

// One message and its answer; false when the connection failed or the
// answer did not come in time.
bool ask(PlatMsgPeer* peer, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* answer) {
    return msgPeerSend(peer, message, wParam, lParam, kAnswerWaitMs, answer) != 0;
}
}  // namespace

HandOffResult handOffSend(PlatMsgPeer* peer, const std::string& given) {
    const std::string path = absolutePath(given);
    if (path.size() >= static_cast<size_t>(kHandOffMaxLength)) {
        std::fprintf(stderr, "quorbel: the path is longer than %d bytes; not handed over\n",
                     kHandOffMaxLength - 1);
        return kHandOffRefused;
    }
    intptr_t answer = 0;
    if (!ask(peer, kMsgWake, 0, 0, &answer)) return kHandOffLost;
    if (path.empty()) return kHandOffTaken;
    const uint32_t hash = pathHash(path.c_str());
    const size_t n = path.size();
    if (!ask(peer, kMsgTransferStart, hash, static_cast<intptr_t>(n + 1), &answer))
        return kHandOffLost;
    if (answer == kHandOffDropped) return kHandOffRefused;
    for (size_t i = 0; i <= n; ++i) {
        const uint8_t b = i < n ? static_cast<uint8_t>(path[i]) : 0;
        const intptr_t lParam = (static_cast<intptr_t>(i) << 16) | b;
        if (!ask(peer, kMsgTransferByte, hash, lParam, &answer)) return kHandOffLost;
        if (answer == kHandOffDropped) return kHandOffRefused;
    }
    return kHandOffTaken;
}

HandOffResult handOffDeliver(const char* name, const std::string& path, int patienceMs) {
    const uint64_t deadline = platMonotonicNs() + static_cast<uint64_t>(patienceMs) * 1000000u;
    int retryMs = kFirstRetryMs;
    HandOffResult result = kHandOffLost;
    // A connection can be lost while the instance starts or closes, or when
    // other connections take every slot: each try starts the transfer anew
    // on a connection of its own, so nothing half-sent is left over.
    for (;;) {
        PlatMsgPeer* peer = msgPeerFind(name);
        if (peer != nullptr) {
            result = handOffSend(peer, path);
            msgPeerClose(peer);
            if (result != kHandOffLost) break;
        }
        if (platMonotonicNs() >= deadline) break;
        platSleepMs(retryMs);
        retryMs = retryMs * 2 > kLastRetryMs ? kLastRetryMs : retryMs * 2;
    }
    if (result == kHandOffRefused && !path.empty())
        std::fprintf(stderr, "quorbel: the running instance did not take %s\n", path.c_str());
    if (result == kHandOffLost)
        std::fprintf(stderr, "quorbel: the running instance did not answer%s%s\n",
                     path.empty() ? "" : "; not handed over: ", path.c_str());
    return result;
}
