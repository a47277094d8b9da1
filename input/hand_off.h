// The single-instance hand-off: a second launch sends its file's path to
// the running instance byte by byte through the message window (transfer
// start, then one message per byte with the terminating 0 last, each
// carrying the path's hash), and the running instance queues it.
#pragma once

#include <cstdint>
#include <string>

#include "core/app_state.h"

struct PlatMsgPeer;

/** Longest transfer taken, terminator included: a path of 2080 bytes. */
constexpr int32_t kHandOffMaxLength = 2081;

enum : int32_t { kTransferIdle = 0, kTransferReceiving = 1, kTransferEnded = 2 };

/** The receiving side's record. */
struct HandOffTransfer {
    int32_t state;
    uint32_t hash;
    int32_t length;   // bytes announced, terminator included
    uint8_t* buffer;  // owned, length + 4 bytes, zero-filled
    int32_t position;
    int32_t spare;
};

/** Transfer start: wParam the path's hash, lParam its length with the
 *  terminator. A length of 2 or less, above kHandOffMaxLength, or a hash of
 *  0 or wider than 32 bits starts nothing (a longer one also drops a
 *  transfer in progress). */
void handOffStart(HandOffTransfer* transfer, uintptr_t wParam, intptr_t lParam);
/** Transfer byte: lParam (index << 16) | byte. Returns true with *path set
 *  when this was the terminator of a whole transfer whose hash matches; any
 *  byte out of order, past the length or with the wrong terminator drops
 *  the transfer. */
bool handOffByte(HandOffTransfer* transfer, uintptr_t wParam, intptr_t lParam, std::string* path);
/** Frees the buffer and zeroes the record. */
void handOffClear(HandOffTransfer* transfer);

/** The second launch's side: wakes the running instance, waits (at most
 *  8000 ms) for its answer and sends `path` (made absolute against the
 *  folder this launch was started in). Returns true when every message was
 *  answered. A path longer than 2080 bytes is not sent. */
bool handOffSend(PlatMsgPeer* peer, const std::string& path);
