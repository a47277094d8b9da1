/*
 * Hashes a path byte by byte, unsigned so that bytes above 127 are not sign-extended.
 */
#include "playlist/path_hash.h"

uint32_t pathHash(const char* path) {
    if (!path) return 0;
    uint32_t h = 0x01000193u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p)
        h = (h ^ *p) * 0x01000193u;
    return h;
}
