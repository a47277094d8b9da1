#include "playlist/path_hash.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kHashSeed = 0x01000193u;
constexpr uint32_t kHashPrime = 0x01000193u;
constexpr uint64_t kCheckSeed = 0xcbf29ce484222325ull;
constexpr uint64_t kCheckPrime = 0x100000001b3ull;

uint32_t foldCheck(uint64_t h) {
    const uint32_t folded = static_cast<uint32_t>(h ^ (h >> 32));
    return folded != 0 ? folded : 1;
}

}  // namespace

uint32_t pathHash(const char* path) {
    if (!path) return 0;
    uint32_t h = kHashSeed;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p)
        h = (h ^ *p) * kHashPrime;
    return h;
}

uint32_t pathCheck(const char* path) {
    if (!path) return 1;
    uint64_t h = kCheckSeed;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p)
        h = (h ^ *p) * kCheckPrime;
    return foldCheck(h);
}

PathHashes pathHashes(const char* path) {
    if (!path) return {0, 1, 0};
    uint32_t h = kHashSeed;
    uint64_t c = kCheckSeed;
    const auto* p = reinterpret_cast<const unsigned char*>(path);
    for (; *p; ++p) {
        h = (h ^ *p) * kHashPrime;
        c = (c ^ *p) * kCheckPrime;
    }
    return {h, foldCheck(c), static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(path))};
}

namespace {

// Makes room in run for the states of a path of n bytes; false (the run
// forgotten) when out of memory.
bool roomFor(PathHashRun* run, size_t n) {
    if (run->checks.size() >= n + 1) return true;  // resized last of the three
    try {
        run->last.resize(n + 1);
        run->hashes.resize(n + 1);
        run->checks.resize(n + 1);
        return true;
    } catch (const std::bad_alloc&) {
        run->length = 0;
        return false;
    }
}

// How many bytes path shares with the start of the run's last path.
size_t sharedStart(const PathHashRun* run, const unsigned char* path, size_t n) {
    const unsigned char* last = run->last.data();
    const size_t most = n < run->length ? n : run->length;
    size_t same = 0;
    while (same < most && path[same] == last[same]) ++same;
    return same;
}

// One byte of both hashes.
inline void hashStep(uint32_t* h, uint64_t* c, unsigned char byte) {
    *h = (*h ^ byte) * kHashPrime;
    *c = (*c ^ byte) * kCheckPrime;
}

// Where a run keeps its last path and its states after each byte. Taken out
// of the vectors once: the byte stores could alias their pointers and make
// the compiler load them again for every byte.
struct KeptStates {
    unsigned char* last;
    uint32_t* hashes;
    uint64_t* checks;
};

KeptStates keptStates(PathHashRun* run) {
    return {run->last.data(), run->hashes.data(), run->checks.data()};
}

// One byte of the path the run keeps: its states after byte i are stored
// for the path after it.
inline void keptStep(const KeptStates& k, uint32_t* h, uint64_t* c, const unsigned char* bytes,
                     size_t i) {
    hashStep(h, c, bytes[i]);
    k.last[i] = bytes[i];
    k.hashes[i + 1] = *h;
    k.checks[i + 1] = *c;
}

}  // namespace

PathHashes pathHashesNext(PathHashRun* run, const char* path) {
    if (!path) return {0, 1, 0};
    const size_t n = strlen(path);
    if (!roomFor(run, n)) return pathHashes(path);
    const auto* bytes = reinterpret_cast<const unsigned char*>(path);
    // The bytes shared with the last path; its states up to there hold.
    const size_t same = sharedStart(run, bytes, n);
    uint32_t h = same ? run->hashes[same] : kHashSeed;
    uint64_t c = same ? run->checks[same] : kCheckSeed;
    const KeptStates kept = keptStates(run);
    for (size_t i = same; i < n; ++i) keptStep(kept, &h, &c, bytes, i);
    run->length = n;
    return {h, foldCheck(c), n};
}

void pathHashesNextTwo(PathHashRun* run, const char* first, const char* second, PathHashes out[2]) {
    if (!first || !second) {
        out[0] = pathHashesNext(run, first);
        out[1] = pathHashesNext(run, second);
        return;
    }
    const size_t na = strlen(first), nb = strlen(second);
    if (!roomFor(run, nb)) {
        out[0] = pathHashes(first);
        out[1] = pathHashes(second);
        return;
    }
    const auto* a = reinterpret_cast<const unsigned char*>(first);
    const auto* b = reinterpret_cast<const unsigned char*>(second);
    // Both start from the last path: `second` does not wait for `first`.
    // Only the second's states are kept, for the path after it.
    const size_t sa = sharedStart(run, a, na), sb = sharedStart(run, b, nb);
    uint32_t ha = sa ? run->hashes[sa] : kHashSeed, hb = sb ? run->hashes[sb] : kHashSeed;
    uint64_t ca = sa ? run->checks[sa] : kCheckSeed, cb = sb ? run->checks[sb] : kCheckSeed;
    const KeptStates kept = keptStates(run);
    size_t i = sa, j = sb;
    // Four chains of multiplications side by side: each waits for its own
    // last step only.
    for (; i < na && j < nb; ++i, ++j) {
        hashStep(&ha, &ca, a[i]);
        keptStep(kept, &hb, &cb, b, j);
    }
    for (; i < na; ++i) hashStep(&ha, &ca, a[i]);
    for (; j < nb; ++j) keptStep(kept, &hb, &cb, b, j);
    run->length = nb;
    out[0] = {ha, foldCheck(ca), na};
    out[1] = {hb, foldCheck(cb), nb};
}
