#include "playlist/path_hash.h"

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
    if (!path) return {0, 1};
    uint32_t h = kHashSeed;
    uint64_t c = kCheckSeed;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        h = (h ^ *p) * kHashPrime;
        c = (c ^ *p) * kCheckPrime;
    }
    return {h, foldCheck(c)};
}
