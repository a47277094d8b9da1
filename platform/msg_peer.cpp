// The second launch's end of the message window: connect to the running
// instance's socket, send one message at a time and read its result.
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/plat_internal.h"
#include "platform/platform.h"

struct PlatMsgPeer {
    int fd;
    bool broken;  // a send failed or timed out: the stream is out of step
};

PlatMsgPeer* msgPeerFind(const char* name) {
    std::string path;
    if (!msgSocketPath(name, &path)) return nullptr;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;

    // A hung instance with a full backlog must not hang the second launch.
    timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EISCONN) rc = 0;  // completed while we were interrupted
    // The window must run as our user too; the folder being ours makes that
    // near certain, the check makes it sure.
    if (rc != 0 || !msgPeerIsOurUser(fd)) {
        close(fd);
        return nullptr;
    }
    PlatMsgPeer* peer = new (std::nothrow) PlatMsgPeer{fd, false};
    if (!peer) close(fd);
    return peer;
}

int msgPeerSend(PlatMsgPeer* peer, uint32_t message, uintptr_t wParam, intptr_t lParam,
                int timeoutMs, intptr_t* result) {
    if (!peer || peer->broken) return 0;
    uint64_t deadline = 0;
    if (timeoutMs >= 0)
        deadline = platMonotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000ull + 1;

    uint8_t req[kWireRequestSize];
    wireEncodeRequest({message, wParam, static_cast<int64_t>(lParam)}, req);
    uint8_t reply[kWireReplySize];
    if (!sockWriteAll(peer->fd, req, sizeof req, deadline) ||
        !sockReadAll(peer->fd, reply, sizeof reply, deadline)) {
        // A late reply would be taken for the next message's: stop here.
        peer->broken = true;
        return 0;
    }
    if (result) *result = static_cast<intptr_t>(wireDecodeReply(reply));
    return 1;
}

void msgPeerClose(PlatMsgPeer* peer) {
    if (!peer) return;
    close(peer->fd);
    delete peer;
}
