// The 32-bit hash that names a track path everywhere in the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** FNV-1a steps over the bytes of a NUL-terminated string, seeded with the
 *  FNV prime 0x01000193 (not the usual offset basis: stored hashes depend on
 *  this seed). The empty string hashes to 0x01000193; a null string to 0,
 *  which the tag store treats as "no track". */
uint32_t pathHash(const char* path);

/** A second hash of the path, independent of pathHash (64-bit FNV-1a folded
 *  to 32 bits, never 0): two paths with the same pathHash are told apart by
 *  it. */
uint32_t pathCheck(const char* path);

/** Both hashes of a path, and its length, which they measure on the way. */
struct PathHashes {
    uint32_t hash;   // pathHash
    uint32_t check;  // pathCheck
    size_t length;   // strlen
};

/** pathHash and pathCheck in one pass over the bytes: the two chains of
 *  multiplications overlap, so both cost about what one does. */
PathHashes pathHashes(const char* path);

/** Hashes paths one after another, as a playlist's lines come: the bytes a
 *  path shares with the start of the one before it are not hashed again
 *  (tracks of one folder follow each other). Keeps its own copy of the
 *  last path's bytes, so the caller's buffer may change between calls. */
struct PathHashRun {
    size_t length = 0;                // of the last path
    std::vector<unsigned char> last;  // its bytes
    std::vector<uint32_t> hashes;     // [i]: pathHash's state after its first i bytes
    std::vector<uint64_t> checks;     // [i]: pathCheck's state after its first i bytes
};

/** pathHashes(path), reusing what run holds of the path before. Out of
 *  memory, the path is hashed whole and the run starts afresh. */
PathHashes pathHashesNext(PathHashRun* run, const char* path);
/** pathHashesNext of first, then of second, in one pass over both: the
 *  hashing of a path waits on each byte for the step before it, and two
 *  paths hashed side by side take about the time of one. Both reuse what
 *  run holds of the path before first. */
void pathHashesNextTwo(PathHashRun* run, const char* first, const char* second, PathHashes out[2]);
