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

PathHashes pathHashesNext(PathHashRun* run, const char* path) {
    if (!path) return {0, 1, 0};
    const size_t n = strlen(path);
    if (run->checks.size() < n + 1) {  // resized last of the three
        try {
            run->last.resize(n + 1);
            run->hashes.resize(n + 1);
            run->checks.resize(n + 1);
        } catch (const std::bad_alloc&) {
            run->length = 0;
            return pathHashes(path);
        }
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(path);
    unsigned char* last = run->last.data();
    // The bytes shared with the last path; its states up to there hold.
    const size_t most = n < run->length ? n : run->length;
    size_t same = 0;
    while (same < most && bytes[same] == last[same]) ++same;
    uint32_t h = same ? run->hashes[same] : kHashSeed;
    uint64_t c = same ? run->checks[same] : kCheckSeed;
    uint32_t* hashes = run->hashes.data();
    uint64_t* checks = run->checks.data();
    for (size_t i = same; i < n; ++i) {
        h = (h ^ bytes[i]) * kHashPrime;
        c = (c ^ bytes[i]) * kCheckPrime;
        last[i] = bytes[i];
        hashes[i + 1] = h;
        checks[i + 1] = c;
    }
    run->length = n;
    return {h, foldCheck(c), n};
}
