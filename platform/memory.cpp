// The heap's shape: few malloc arenas, and free memory handed back after large
// transient work, so that resident memory follows what is in use; and memory
// a big load fills mapped in few steps (pages at once, huge pages).
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

namespace {
// One arena for the main thread and three shared by every other thread: the
// threads that allocate much (decoders, the renderer) do so in bursts.
constexpr int kArenaMax = 4;
}  // namespace

void platMemoryLimitArenas() {
#ifdef M_ARENA_MAX
    const char* chosen = std::getenv("MALLOC_ARENA_MAX");
    if (chosen == nullptr || chosen[0] == '\0') mallopt(M_ARENA_MAX, kArenaMax);
#endif
}

void platMemoryTrim() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void platMemoryPrefault(void* p, size_t n) {
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // madvise takes whole pages: the partial ones at either end fault as usual.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)n;
#endif
}

void* platMemoryHugeBlock(bool hugePage) {
    // Twice the size, then the aligned block in it is kept and the rest
    // given back: the system only backs aligned 2 MB with a huge page.
    void* raw = mmap(nullptr, 2 * kPlatHugeBlock, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t block = (start + kPlatHugeBlock - 1) & ~(kPlatHugeBlock - 1);
    const uintptr_t end = start + 2 * kPlatHugeBlock;
    if (block > start) munmap(raw, block - start);
    if (end > block + kPlatHugeBlock)
        munmap(reinterpret_cast<void*>(block + kPlatHugeBlock), end - block - kPlatHugeBlock);
#ifdef MADV_HUGEPAGE
    if (hugePage) madvise(reinterpret_cast<void*>(block), kPlatHugeBlock, MADV_HUGEPAGE);  // a hint
#endif
    return reinterpret_cast<void*>(block);
}

void platMemoryHugeFree(void* block) {
    if (block) munmap(block, kPlatHugeBlock);
}
