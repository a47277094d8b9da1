// libFuzzer target: any sequence of transfer messages from several second
// launches into the running instance's hand-off table.
//
// The input is read as 13-byte messages: a kind byte, a 32-bit wParam and a
// 64-bit lParam. The kind's low two bits say what comes (0 a transfer start,
// 1 a transfer byte, 2 the sender's connection gone, 3 a byte of a sender
// that never started), the next two bits which of four senders sends it. A
// kind byte of 0xFF instead sends a whole, well-formed transfer of the next
// bytes (up to the next 0) from a sender of its own, as a second launch
// would, its messages interleaved with the noise of the others that follows.
// Checked: whatever is queued is a path whose hash and length were
// announced, and a well-formed transfer (a path of two bytes up to the
// longest length, with a hash other than 0) is queued as that very path, at
// its last byte, whatever the other senders do meanwhile.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/hand_off.h"
#include "playlist/path_hash.h"

namespace {

struct Queued {
    std::vector<std::string> paths;
};

bool queuePath(void* user, const std::string& path) {
    static_cast<Queued*>(user)->paths.push_back(path);
    return true;
}

uint64_t readLe(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

void check(const std::string& path, uintptr_t hash) {
    if (path.empty() || path.size() >= static_cast<size_t>(kHandOffMaxLength) ||
        pathHash(path.c_str()) != hash || path.find('\0') != std::string::npos)
        abort();
}

struct Message {
    uint8_t kind;
    uintptr_t wParam;
    intptr_t lParam;
};

// One noise message of sender 0..3 (or 4..7, which never start); whatever
// it queues must be what was announced.
void sendNoise(HandOffTable* table, const Message& m, Queued* queued) {
    const size_t before = queued->paths.size();
    const uint64_t sender = (m.kind >> 2) & 3;
    switch (m.kind & 3) {
        case 0:
            handOffTableStart(table, sender, m.wParam, m.lParam);
            break;
        case 1:
        case 3:
            handOffTableByte(table, (m.kind & 3) == 3 ? sender + 4 : sender, m.wParam, m.lParam,
                             queuePath, queued);
            break;
        default:
            handOffTableDrop(table, sender);
            break;
    }
    for (size_t i = before; i < queued->paths.size(); ++i) check(queued->paths[i], m.wParam);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HandOffTable* table = handOffTableNew();
    if (table == nullptr) return 0;
    Queued queued;
    uint64_t nextOwnSender = 100;
    size_t at = 0;
    std::vector<Message> noise;
    auto readNoise = [&](size_t from, size_t* end) {
        noise.clear();
        size_t p = from;
        while (p + 13 <= size && data[p] != 0xFF) {
            noise.push_back({data[p], static_cast<uintptr_t>(readLe(data + p + 1, 4)),
                             static_cast<intptr_t>(readLe(data + p + 5, 8))});
            p += 13;
        }
        *end = p;
    };

    while (at < size) {
        if (data[at] != 0xFF) {
            size_t end = at;
            readNoise(at, &end);
            if (noise.empty()) break;
            for (const Message& m : noise) sendNoise(table, m, &queued);
            at = end;
            continue;
        }
        // A second launch of its own: its path, then the noise that follows,
        // one noise message after each of its own.
        ++at;
        std::string path;
        while (at < size && data[at] != 0) path.push_back(static_cast<char>(data[at++]));
        ++at;
        size_t end = at;
        readNoise(at, &end);
        at = end;
        const uint32_t hash = pathHash(path.c_str());
        const bool wellFormed =
            path.size() >= 2 && path.size() < static_cast<size_t>(kHandOffMaxLength) && hash != 0;
        const uint64_t sender = nextOwnSender++;
        size_t noiseAt = 0;
        auto interleave = [&] {
            if (noiseAt < noise.size()) sendNoise(table, noise[noiseAt++], &queued);
        };
        handOffTableStart(table, sender, hash, static_cast<intptr_t>(path.size() + 1));
        interleave();
        for (size_t i = 0; i <= path.size(); ++i) {
            const intptr_t b = i < path.size() ? static_cast<uint8_t>(path[i]) : 0;
            const size_t before = queued.paths.size();
            handOffTableByte(table, sender, hash, static_cast<intptr_t>(i << 16) | b, queuePath,
                             &queued);
            const bool ownQueued = queued.paths.size() > before;
            if (ownQueued) check(queued.paths.back(), hash);
            if (wellFormed && ownQueued != (i == path.size())) abort();
            if (wellFormed && ownQueued && queued.paths.back() != path) abort();
            interleave();
        }
        while (noiseAt < noise.size()) interleave();
        handOffTableDrop(table, sender);
    }

    // The single transfer record on its own, as one connection drives it.
    HandOffTransfer transfer{};
    for (size_t p = 0; p + 13 <= size; p += 13) {
        const uintptr_t wParam = static_cast<uintptr_t>(readLe(data + p + 1, 4));
        const intptr_t lParam = static_cast<intptr_t>(readLe(data + p + 5, 8));
        std::string done;
        if (data[p] % 2 == 0)
            handOffStart(&transfer, wParam, lParam);
        else if (handOffByte(&transfer, wParam, lParam, &done))
            check(done, wParam);
    }
    handOffClear(&transfer);
    handOffTableFree(table);
    return 0;
}
