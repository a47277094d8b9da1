#include "playlist/text_arena.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/platform.h"

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr int kChunksPerPage = static_cast<int>(kPlatHugeBlock / kChunk);
// Huge pages for the pool's first 64 MB only. On the virtual machines we
// measure on, a fresh huge page beyond the first few tens of MB costs more
// than the 512 faults it saves: a library of 1,000,000 tracks (340 MB) was
// loaded in 1.05 to 1.35 s with huge pages throughout, in 0.65 to 0.85 s
// without, while 100,000 tracks load a quarter faster with them.
constexpr size_t kHugePagesMax = 64u << 20;
static_assert(kChunksPerPage == 8, "a page's chunks fit the bits of `used`");

struct HugePage {
    char* base;
    uint8_t used;  // bit i: chunk i is taken
};

struct ChunkPool {
    std::mutex lock;
    std::vector<HugePage> pages;
};

// Never destroyed: arenas may still be released while the program exits.
ChunkPool& pool() {
    static ChunkPool* p = new ChunkPool();
    return *p;
}

// A chunk of kChunk bytes from the pool, or null when the system has no
// memory for another huge page.
char* chunkTake() {
    ChunkPool& p = pool();
    std::lock_guard<std::mutex> g(p.lock);
    for (HugePage& page : p.pages) {
        if (page.used == 0xFF) continue;
        const int i = __builtin_ctz(~page.used & 0xFFu);
        page.used = static_cast<uint8_t>(page.used | (1u << i));
        return page.base + static_cast<size_t>(i) * kChunk;
    }
    const bool huge = p.pages.size() * kPlatHugeBlock < kHugePagesMax;
    auto* base = static_cast<char*>(platMemoryHugeBlock(huge));
    if (!base) return nullptr;
    try {
        p.pages.push_back({base, 1});
    } catch (const std::bad_alloc&) {
        platMemoryHugeFree(base);
        return nullptr;
    }
    return base;
}

// Gives a chunk back to its huge page; false when it is not from the pool.
bool chunkGive(char* chunk) {
    ChunkPool& p = pool();
    const uintptr_t base = reinterpret_cast<uintptr_t>(chunk) & ~(kPlatHugeBlock - 1);
    std::lock_guard<std::mutex> g(p.lock);
    for (size_t k = 0; k < p.pages.size(); ++k) {
        HugePage& page = p.pages[k];
        if (reinterpret_cast<uintptr_t>(page.base) != base) continue;
        const size_t i = (reinterpret_cast<uintptr_t>(chunk) - base) / kChunk;
        page.used = static_cast<uint8_t>(page.used & ~(1u << i));
        if (page.used == 0) {
            platMemoryHugeFree(page.base);
            p.pages[k] = p.pages.back();
            p.pages.pop_back();
        }
        return true;
    }
    return false;
}

}  // namespace

char* arenaTake(TextArena* a, size_t n, size_t align) {
    size_t at = (a->used + align - 1) & ~(align - 1);
    const bool big = n > kChunk / 4;
    if (big || !a->open || at + n > a->size) {
        const size_t size = big ? n : kChunk;
        // A block of its own comes from the heap; so does a chunk when the
        // pool has no huge page to give.
        char* chunk = big ? nullptr : chunkTake();
        if (!chunk) chunk = static_cast<char*>(malloc(size));
        if (!chunk) return nullptr;
        // A chunk is filled soon after it is taken: its pages are mapped in
        // one go.
        platMemoryPrefault(chunk, size);
        try {
            a->chunks.push_back(chunk);
        } catch (const std::bad_alloc&) {
            if (!chunkGive(chunk)) free(chunk);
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
    for (char* chunk : a->chunks)
        if (!chunkGive(chunk)) free(chunk);
    a->chunks.clear();
    a->open = nullptr;
    a->used = a->size = 0;
}

size_t arenaPoolBytes() {
    ChunkPool& p = pool();
    std::lock_guard<std::mutex> g(p.lock);
    return p.pages.size() * kPlatHugeBlock;
}
