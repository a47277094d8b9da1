// Where our code meets libvlccore's own objects under ThreadSanitizer.
//
// libvlccore hands an input item from thread to thread with an atomic
// reference count, in a library built without ThreadSanitizer: the thread
// that drops the last reference frees the item and destroys its locks, and
// ThreadSanitizer, which cannot see the count, takes that for a race with our
// earlier use of the item (its lock taken while we detach or stop, its fields
// read for the programme guide). These helpers say so at our side of the
// boundary; in other builds they are nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_THREAD__)
#define QUORBEL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORBEL_TSAN 1
#endif
#endif

#ifdef QUORBEL_TSAN
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
extern "C" void AnnotateNewMemory(const char* file, int line, const volatile void* mem,
                                  size_t size);
#endif

/** While it lives, the calling thread's reads and writes are not recorded:
 *  for reads of libvlccore's objects under their own lock, and for a call
 *  into libvlc that only drops references (no code of ours runs inside). */
struct TsanQuiet {
#ifdef QUORBEL_TSAN
    TsanQuiet() {
        __tsan_ignore_thread_begin();
    }
    ~TsanQuiet() {
        __tsan_ignore_thread_end();
    }
#endif
    TsanQuiet(const TsanQuiet&) = delete;
    TsanQuiet& operator=(const TsanQuiet&) = delete;
#ifndef QUORBEL_TSAN
    TsanQuiet() {}  // user-provided, so that an unused one is no warning
#endif
};

/** Forgets what this program did to [mem, mem + size) so far: for an object
 *  of libvlc's whose last use by us is now, just before we drop our reference
 *  and another thread may free it. */
inline void tsanForget(const void* mem, size_t size) {
#ifdef QUORBEL_TSAN
    if (mem != nullptr) AnnotateNewMemory(__FILE__, __LINE__, mem, size);
#else
    (void)mem;
    (void)size;
#endif
}
