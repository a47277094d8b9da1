/*
 * Keeps a copy of one finished frame and gives it back when a later key has exactly the same
 * words. A turn builds a key, tries the replay and, on a miss, draws and hands over the result to
 * be kept. The kept key's known flag alone says whether the copy may be used, so it is cleared
 * before the copy changes and set again last.
 */
#include "ui/picture_cache.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct PictureCache {
    PictureKey key{};  // known only while `pixels` holds its picture
    int width = 0, height = 0, pitch = 0;
    uint8_t* pixels = nullptr;
    size_t capacity = 0;  // bytes in `pixels`
};

void pictureKeyStart(PictureKey* key) {
    key->count = 0;
    key->known = true;
}

void pictureKeyAdd(PictureKey* key, uint64_t word) {
    if (key->count >= kPictureKeyWords) {
        key->known = false;
        return;
    }
    key->words[key->count++] = word;
}

void pictureKeyAddPair(PictureKey* key, int32_t high, int32_t low) {
    // Both halves pass through uint32_t first, or the sign bits of a negative low would overwrite
    // high: 1 and -1 give 0x00000001FFFFFFFF.
    pictureKeyAdd(
        key, static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | static_cast<uint32_t>(low));
}

void pictureKeyUnknown(PictureKey* key) {
    key->known = false;
}

bool pictureKeySame(const PictureKey& a, const PictureKey& b) {
    return a.known && b.known && a.count == b.count &&
           memcmp(a.words, b.words, static_cast<size_t>(a.count) * sizeof a.words[0]) == 0;
}

PictureCache* pictureCacheNew() {
    return new (std::nothrow) PictureCache;
}

void pictureCacheFree(PictureCache* cache) {
    if (cache == nullptr) return;
    free(cache->pixels);
    delete cache;
}

void pictureCacheClear(PictureCache* cache) {
    // The buffer stays allocated, ready for the next picture.
    if (cache != nullptr) cache->key.known = false;
}

bool pictureCacheReplay(PictureCache* cache, Frame* frame, const PictureKey& key) {
    if (cache == nullptr || frame == nullptr || frame->pixels == nullptr ||
        frame->width != cache->width || frame->height != cache->height ||
        frame->pitch != cache->pitch || !pictureKeySame(cache->key, key))
        return false;
    // Whole rows of pitch bytes are copied, padding included, which is why the pitch must match as
    // well as the width.
    memcpy(frame->pixels, cache->pixels, static_cast<size_t>(frame->pitch) * frame->height);
    return true;
}

void pictureCacheKeep(PictureCache* cache, const Frame* frame, const PictureKey& key) {
    if (cache == nullptr) return;
    cache->key.known = false;
    if (!key.known || frame == nullptr || frame->pixels == nullptr || frame->pitch <= 0 ||
        frame->height <= 0)
        return;
    const size_t bytes = static_cast<size_t>(frame->pitch) * frame->height;
    // The buffer only grows, so a smaller frame reuses it. After a failed malloc the capacity of 0
    // makes the next call try again.
    if (bytes > cache->capacity) {
        free(cache->pixels);
        cache->pixels = static_cast<uint8_t*>(malloc(bytes));
        cache->capacity = cache->pixels != nullptr ? bytes : 0;
        if (cache->pixels == nullptr) return;
    }
    memcpy(cache->pixels, frame->pixels, bytes);
    cache->width = frame->width;
    cache->height = frame->height;
    cache->pitch = frame->pitch;
    cache->key.count = key.count;
    memcpy(cache->key.words, key.words, static_cast<size_t>(key.count) * sizeof key.words[0]);
    cache->key.known = true;
}
