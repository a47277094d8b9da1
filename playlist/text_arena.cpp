#include "playlist/text_arena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/platform.h"

namespace {
constexpr size_t kChunk = 256 * 1024;
}

char* arenaTake(TextArena* a, size_t n, size_t align) {
    size_t at = (a->used + align - 1) & ~(align - 1);
    const bool big = n > kChunk / 4;
    if (big || !a->open || at + n > a->size) {
        const size_t size = big ? n : kChunk;
        char* chunk = static_cast<char*>(malloc(size));
        if (!chunk) return nullptr;
        // A chunk is filled soon after it is taken: its pages are mapped in
        // one go.
        platMemoryPrefault(chunk, size);
        try {
            a->chunks.push_back(chunk);
        } catch (const std::bad_alloc&) {
            free(chunk);
            return nullptr;
        }
        if (big) return chunk;  // a block of its own; the open chunk stays open
        a->open = chunk;
        a->size = size;
        at = 0;
    }
    a->used = at + n;
    return a->open + at;
}

void arenaRelease(TextArena* a) {
    for (char* chunk : a->chunks) free(chunk);
    a->chunks.clear();
    a->open = nullptr;
    a->used = a->size = 0;
}
