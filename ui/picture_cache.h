// A picture cache keeps a whole drawn frame together with a key that lists,
// word by word, everything the picture was made of (images and their
// generation, positions, states). While a new turn builds the same key the
// picture is the same to the bit, and one copy replaces the drawing.
//
// Use: PictureKey key;
//      pictureKeyStart(&key);
//      ...pictureKeyAdd(&key, word) for all the drawing depends on...
//      if (!pictureCacheReplay(cache, frame, key)) {
//          ...draw...
//          pictureCacheKeep(cache, frame, key);
//      }
// A key that cannot tell the picture (an animation runs, too many words) is
// marked unknown: it never matches and is never kept.
// Main thread (render) only.
#pragma once

#include <cstdint>

#include "pixlane/pixlane.h"

constexpr int kPictureKeyWords = 256;

struct PictureKey {
    uint64_t words[kPictureKeyWords];
    int count;
    bool known;  // false: the picture cannot be told from the words
};

struct PictureCache;

/** An empty, known key. */
void pictureKeyStart(PictureKey* key);
/** Appends a word; a key with no room left turns unknown. */
void pictureKeyAdd(PictureKey* key, uint64_t word);
/** Appends two 32-bit values as one word. */
void pictureKeyAddPair(PictureKey* key, int32_t high, int32_t low);
/** Marks the key unknown. */
void pictureKeyUnknown(PictureKey* key);
/** Both known, of the same words. */
bool pictureKeySame(const PictureKey& a, const PictureKey& b);

/** A new, empty cache; null when memory is short (then every turn draws). */
PictureCache* pictureCacheNew();
/** Frees the cache; null is ignored. */
void pictureCacheFree(PictureCache* cache);
/** Forgets the kept picture. Null is ignored. */
void pictureCacheClear(PictureCache* cache);
/** When `key` is known and the kept one, copies the kept picture over the
 *  frame (of the same size) and returns true; otherwise false with the
 *  frame untouched. A null cache returns false. */
bool pictureCacheReplay(PictureCache* cache, Frame* frame, const PictureKey& key);
/** Keeps the frame's picture under `key`; an unknown key keeps nothing and
 *  forgets what was kept. */
void pictureCacheKeep(PictureCache* cache, const Frame* frame, const PictureKey& key);
