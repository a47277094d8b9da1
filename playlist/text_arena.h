// A text arena: many small blocks carved out of large chunks, so a library
// of 100,000 tracks costs a few allocations instead of one (and one
// allocation header) per text. Blocks are never freed alone; the arena frees
// them all at once. Not locked: its owner's lock covers it.
//
// The chunks of every arena come from one pool of 2 MB blocks of eight
// chunks each, the first 64 MB of them huge pages (text_arena.cpp says why
// no more), so that a big library's memory costs a page fault per 2 MB, not
// per 4 KB. The pool has a lock of its own, taken last and only inside
// arenaTake and arenaRelease; a block all of whose chunks are given back
// goes back to the system.
#pragma once

#include <cstddef>
#include <vector>

struct TextArena {
    std::vector<char*> chunks;  // every chunk, freed by arenaRelease
    char* open = nullptr;       // the chunk being filled
    size_t used = 0, size = 0;
};

/** n bytes at a multiple of `align` (a power of two up to 16), or null when
 *  out of memory. Valid until arenaRelease. */
char* arenaTake(TextArena* arena, size_t n, size_t align = 1);
/** Frees every block; the arena is empty again. */
void arenaRelease(TextArena* arena);
/** Bytes the pool holds from the system (whole huge pages, used or not):
 *  memory the allocator's own counts do not show. */
size_t arenaPoolBytes();
