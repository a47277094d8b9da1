// The heap's shape: few malloc arenas, and free memory handed back after large
// transient work, so that resident memory follows what is in use.
#include <malloc.h>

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
