// The 32-bit hash that names a track path everywhere in the program.
#pragma once

#include <cstdint>

/** FNV-1a steps over the bytes of a NUL-terminated string, seeded with the
 *  FNV prime 0x01000193 (not the usual offset basis: stored hashes depend on
 *  this seed). The empty string hashes to 0x01000193; a null string to 0,
 *  which the tag store treats as "no track". */
uint32_t pathHash(const char* path);

/** A second hash of the path, independent of pathHash (64-bit FNV-1a folded
 *  to 32 bits, never 0): two paths with the same pathHash are told apart by
 *  it. */
uint32_t pathCheck(const char* path);

/** Both hashes of a path. */
struct PathHashes {
    uint32_t hash;   // pathHash
    uint32_t check;  // pathCheck
};

/** pathHash and pathCheck in one pass over the bytes: the two chains of
 *  multiplications overlap, so both cost about what one does. */
PathHashes pathHashes(const char* path);
