#include "playlist/path_hash.h"

uint32_t pathHash(const char* path) {
    if (!path) return 0;
    uint32_t h = 0x01000193u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p)
        h = (h ^ *p) * 0x01000193u;
    return h;
}

uint32_t pathCheck(const char* path) {
    if (!path) return 1;
    uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p)
        h = (h ^ *p) * 0x100000001b3ull;
    const uint32_t folded = static_cast<uint32_t>(h ^ (h >> 32));
    return folded != 0 ? folded : 1;
}
