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

/** The transfers under way in the running instance, one per sender (each
 *  second launch has a connection of its own), so that launches at the same
 *  time do not spoil each other's and one that died half-way leaves nothing
 *  behind once its connection is gone. Owned by the hotkey thread. */
struct HandOffTable;

/** What the window answers to a transfer message: 1 while the transfer goes
 *  on and, for its terminator, when the path was queued; 0 when it was
 *  dropped or refused. */
enum : intptr_t { kHandOffDropped = 0, kHandOffGoesOn = 1 };

/** The queueing of a path that arrived whole: true when it was queued. */
using HandOffQueue = bool (*)(void* user, const std::string& path);

HandOffTable* handOffTableNew();
void handOffTableFree(HandOffTable* table);
/** A transfer start from `sender`. */
intptr_t handOffTableStart(HandOffTable* table, uint64_t sender, uintptr_t wParam, intptr_t lParam);
/** A transfer byte from `sender`; a whole path goes to `queue`. */
intptr_t handOffTableByte(HandOffTable* table, uint64_t sender, uintptr_t wParam, intptr_t lParam,
                          HandOffQueue queue, void* user);
/** The sender's connection is gone: its transfer is dropped. */
void handOffTableDrop(HandOffTable* table, uint64_t sender);

/** How a second launch's hand-off ended. */
enum HandOffResult : int {
    kHandOffTaken = 0,    // the running instance queued the path (or woke, without one)
    kHandOffRefused = 1,  // it answered but did not take the path
    kHandOffLost = 2,     // the connection failed or an answer did not come in time
};

/** The second launch's side over one connection: wakes the running
 *  instance, waits (at most 8000 ms) for its answer and sends `path` (made
 *  absolute against the folder this launch was started in). A path longer
 *  than 2080 bytes is not sent (refused). */
HandOffResult handOffSend(PlatMsgPeer* peer, const std::string& path);
/** The whole second launch: connects to the window `name` and hands `path`
 *  over (only wakes it when the path is empty), connecting again after a
 *  lost connection until `patienceMs` have passed. Says on stderr why when
 *  it did not succeed. */
HandOffResult handOffDeliver(const char* name, const std::string& path, int patienceMs);
