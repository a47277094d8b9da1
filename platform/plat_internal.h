// Pieces shared by the platform files: diagnostics, name checks, the message
// window's wire records and the socket helpers of both ends.
// Not part of the public interface (platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/** Writes one diagnostic line to standard error with the layer's prefix. */
void platLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/** True when `name` can be used as a file name inside the runtime folder:
 *  not empty, no '/', not "." or "..", at most 64 bytes. */
bool platNameValid(const char* name);

// Message window wire format, little-endian on every host:
//   request {uint32 message, uint32 pad, uint64 wParam, int64 lParam}
//   reply   {int64 result}
constexpr size_t kWireRequestSize = 24;
constexpr size_t kWireReplySize = 8;

// Peers reach only the program's own message range; the system's messages
// (quit, hotkeys, keystrokes) never come from another process.
constexpr uint32_t kMsgFirstPeerMessage = 0x0400;

struct WireRequest {
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
};

void wireEncodeRequest(const WireRequest& req, uint8_t out[kWireRequestSize]);
WireRequest wireDecodeRequest(const uint8_t in[kWireRequestSize]);
void wireEncodeReply(int64_t result, uint8_t out[kWireReplySize]);
int64_t wireDecodeReply(const uint8_t in[kWireReplySize]);

/** Builds <runtime dir>/<name> for a message window socket. Returns false
 *  when the name is invalid, there is no runtime folder or the path does not
 *  fit a Unix socket address. */
bool msgSocketPath(const char* name, std::string* out);

/** True when the process at the other end of the connected Unix socket `fd`
 *  runs as our user (SO_PEERCRED); false for other users or when the
 *  credentials cannot be read. */
bool msgPeerIsOurUser(int fd);

/** Writes all of buf to a non-blocking socket, waiting until deadlineNs
 *  (platMonotonicNs; 0: no limit). Returns false on timeout or error. */
bool sockWriteAll(int fd, const void* buf, size_t len, uint64_t deadlineNs);
/** Reads exactly len bytes, as sockWriteAll. Returns false on timeout, error
 *  or end of stream. */
bool sockReadAll(int fd, void* buf, size_t len, uint64_t deadlineNs);
