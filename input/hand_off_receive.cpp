#include <cstdlib>

#include "input/hand_off.h"
#include "playlist/path_hash.h"

void handOffClear(HandOffTransfer* transfer) {
    std::free(transfer->buffer);
    *transfer = HandOffTransfer{};
}

void handOffStart(HandOffTransfer* transfer, uintptr_t wParam, intptr_t lParam) {
    if (lParam > kHandOffMaxLength) {
        // More than a path can be: whatever was under way is dropped too.
        handOffClear(transfer);
        return;
    }
    if (lParam <= 2 || wParam == 0 || wParam > UINT32_MAX) return;
    std::free(transfer->buffer);
    transfer->hash = static_cast<uint32_t>(wParam);
    transfer->length = static_cast<int32_t>(lParam);
    // A nonzero byte at index length - 1 puts its 0 at index length, which the extra bytes keep
    // inside the buffer.
    transfer->buffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(lParam) + 4, 1));
    // The position stays: a start in the middle of a transfer drops both.
    transfer->state = transfer->buffer != nullptr ? kTransferReceiving : kTransferIdle;
}

bool handOffByte(HandOffTransfer* transfer, uintptr_t wParam, intptr_t lParam, std::string* path) {
    switch (transfer->state) {
        case kTransferIdle:
            return false;
        case kTransferReceiving:
            break;
        default:
            handOffClear(transfer);
            return false;
    }
    if (wParam != transfer->hash) return false;
    const intptr_t index = lParam >> 16;
    const uint8_t b = static_cast<uint8_t>(lParam & 0xFF);
    if (index != transfer->position || transfer->position >= transfer->length) {
        handOffClear(transfer);
        return false;
    }
    if (b != 0) {
        transfer->buffer[transfer->position] = b;
        transfer->buffer[transfer->position + 1] = 0;
        transfer->position += 1;
        return false;
    }
    const char* text = reinterpret_cast<const char*>(transfer->buffer);
    const bool whole =
        transfer->position == transfer->length - 1 && pathHash(text) == transfer->hash;
    if (whole) *path = text;
    handOffClear(transfer);
    return whole;
}

#include <map>
#include <new>

struct HandOffTable {
    std::map<uint64_t, HandOffTransfer> bySender;
};

HandOffTable* handOffTableNew() {
    return new (std::nothrow) HandOffTable();
}

void handOffTableFree(HandOffTable* table) {
    if (table == nullptr) return;
    for (auto& it : table->bySender) handOffClear(&it.second);
    delete table;
}

intptr_t handOffTableStart(HandOffTable* table, uint64_t sender, uintptr_t wParam,
                           intptr_t lParam) {
    if (table == nullptr) return kHandOffDropped;
    HandOffTransfer& transfer = table->bySender[sender];
    handOffStart(&transfer, wParam, lParam);
    if (transfer.state == kTransferReceiving) return kHandOffGoesOn;
    handOffClear(&transfer);
    table->bySender.erase(sender);
    return kHandOffDropped;
}

intptr_t handOffTableByte(HandOffTable* table, uint64_t sender, uintptr_t wParam, intptr_t lParam,
                          HandOffQueue queue, void* user) {
    if (table == nullptr) return kHandOffDropped;
    auto it = table->bySender.find(sender);
    if (it == table->bySender.end()) return kHandOffDropped;
    std::string path;
    const bool whole = handOffByte(&it->second, wParam, lParam, &path);
    if (it->second.state == kTransferReceiving) return kHandOffGoesOn;
    handOffClear(&it->second);
    table->bySender.erase(it);
    return whole && queue != nullptr && queue(user, path) ? kHandOffGoesOn : kHandOffDropped;
}

void handOffTableDrop(HandOffTable* table, uint64_t sender) {
    if (table == nullptr) return;
    auto it = table->bySender.find(sender);
    if (it == table->bySender.end()) return;
    handOffClear(&it->second);
    table->bySender.erase(it);
}
