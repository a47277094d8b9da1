// What both ends of a message window connection share: the records on the
// wire, the socket path, the credential check and deadline-bound socket I/O.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "platform/plat_internal.h"
#include "platform/platform.h"

namespace {

// Shifting the value, not copying its memory, gives the same bytes on any host: 0x0400 in 4 bytes
// becomes 00 04 00 00.
void putLe(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t getLe(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    // The cast comes before the shift because a byte promotes to int, where shifting by 32 or more
    // is undefined.
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

/** Waits for `events` on fd until deadlineNs (0: no limit). False on timeout. */
bool waitFd(int fd, short events, uint64_t deadlineNs) {
    for (;;) {
        int timeoutMs = -1;
        if (deadlineNs) {
            // The time left is worked out again on each pass, so a signal that interrupts poll
            // cannot stretch the total wait. With 1,500,000 ns left, the rounding below gives 2
            // ms.
            uint64_t now = platMonotonicNs();
            if (now >= deadlineNs) return false;
            // Round up so that we never wake just before the deadline.
            timeoutMs = static_cast<int>((deadlineNs - now + 999999) / 1000000);
        }
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, timeoutMs);
        if (n > 0) return true;  // errors and hang-ups show in the next call
        if (n < 0 && errno != EINTR) return false;
    }
}

}  // namespace

void wireEncodeRequest(const WireRequest& req, uint8_t out[kWireRequestSize]) {
    putLe(out, req.message, 4);
    // Writes the pad as zeros, since the caller's buffer may hold leftover stack bytes that would
    // otherwise go out on the wire.
    putLe(out + 4, 0, 4);
    putLe(out + 8, req.wParam, 8);
    // The cast keeps the bit pattern, so -1 travels as eight 0xFF bytes and wireDecodeRequest
    // turns it back into -1.
    putLe(out + 16, static_cast<uint64_t>(req.lParam), 8);
}

WireRequest wireDecodeRequest(const uint8_t in[kWireRequestSize]) {
    WireRequest req;
    req.message = static_cast<uint32_t>(getLe(in, 4));
    req.wParam = getLe(in + 8, 8);
    req.lParam = static_cast<int64_t>(getLe(in + 16, 8));
    return req;
}

void wireEncodeReply(int64_t result, uint8_t out[kWireReplySize]) {
    putLe(out, static_cast<uint64_t>(result), 8);
}

int64_t wireDecodeReply(const uint8_t in[kWireReplySize]) {
    return static_cast<int64_t>(getLe(in, 8));
}

bool msgSocketPath(const char* name, std::string* out) {
    if (!platNameValid(name)) return false;
    std::string dir = platRuntimeDir();
    if (dir.empty()) return false;
    std::string path = dir + "/" + name;
    // The >= leaves room for the terminating null: with Linux's 108-byte sun_path, the longest
    // path accepted is 107 bytes.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        platLog("socket path %s is too long", path.c_str());
        return false;
    }
    *out = path;
    return true;
}

bool msgPeerIsOurUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == getuid();
}

bool sockWriteAll(int fd, const void* buf, size_t len, uint64_t deadlineNs) {
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    while (len > 0) {
        // MSG_DONTWAIT keeps send from blocking even on a blocking socket, so waiting happens only
        // in waitFd, under the deadline. MSG_NOSIGNAL turns a closed peer into an error return
        // instead of SIGPIPE.
        ssize_t n = send(fd, p, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            len -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The deadline is looked at only when the socket is full; data that fits at once is
            // sent even after it has passed.
            if (!waitFd(fd, POLLOUT, deadlineNs)) return false;
        } else {
            // Part of the buffer may already be sent by now, so after false the stream can stand
            // in the middle of a record.
            return false;
        }
    }
    return true;
}

bool sockReadAll(int fd, void* buf, size_t len, uint64_t deadlineNs) {
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (len > 0) {
        ssize_t n = recv(fd, p, len, MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            len -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFd(fd, POLLIN, deadlineNs)) return false;
        } else {
            return false;  // end of stream or a broken connection
        }
    }
    return true;
}
