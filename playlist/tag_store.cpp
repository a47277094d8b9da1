/*
 * Maps a track's path to a 32-bit key and keeps the track's tags and artwork link under it. keyOf
 * walks from the path's hash to a record with a matching check, findRecord goes from key to bucket
 * to record, and tag changes pass through _tagSetMany into rebuild, which writes the record's
 * value block anew. The table holds only record numbers, so it can be replaced while record
 * pointers stay good. Records merely point at art slots, which the store's array owns, so freeing
 * a slot in a living store means clearing its link too.
 */
#include "playlist/tag_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "playlist/path_hash.h"

// The per-track memory goal counts on this.
static_assert(sizeof(TrackTags) <= 32, "a record stays 32 bytes");

namespace {

// Records per block. Changing it is free of side effects only while recordAt and createRecord both
// divide by it.
constexpr uint32_t kTagBlock = 1024;
// Has to be a power of two, since bucketOf masks with size - 1. At most half full, the first table
// serves 512 records.
constexpr uint32_t kFirstTableSize = 1024;

// Record numbers run across the blocks: number 2500 is in block 2 at place 452 (2500 - 2 * 1024).
// n must be below recordCount.
TrackTags* recordAt(TrackTagStore* s, uint32_t n) {
    return &s->blocks[n / kTagBlock][n % kTagBlock];
}

uint32_t bucketOf(uint32_t hash, uint32_t mask) {
    // Fibonacci mixing: path hashes of similar paths differ mostly in few bits.
    return (hash * 2654435769u) & mask;
}

bool tableResize(TrackTagStore* s, uint32_t size);

// Doubling keeps the size a power of two. When it fails, the old table is still in place and
// usable.
bool tableGrow(TrackTagStore* s) {
    return tableResize(s, s->table ? (s->tableMask + 1) * 2 : kFirstTableSize);
}

// Moves the buckets to a new table of `size` places, a power of two large enough to leave some
// empty. The old table is freed only after its buckets are copied, so a failed allocation changes
// nothing.
bool tableResize(TrackTagStore* s, uint32_t size) {
    // The zeroed memory matters: record 0 marks an empty bucket.
    auto* table = static_cast<TrackTagStore::Bucket*>(calloc(size, sizeof(TrackTagStore::Bucket)));
    if (!table) return false;
    // Its pages are mapped at once: else the adds that fill it fault on them
    // one by one, and the places fetched ahead of them (_tagStorePrefetch)
    // on pages not mapped yet are not fetched at all.
    platMemoryPrefault(table, size_t{size} * sizeof(TrackTagStore::Bucket));
    uint32_t mask = size - 1;
    if (s->table) {
        for (uint32_t i = 0; i <= s->tableMask; ++i) {
            // The hash is stored beside the record number, so placing a bucket again does not
            // touch the record itself.
            const TrackTagStore::Bucket& b = s->table[i];
            if (!b.record) continue;
            uint32_t j = bucketOf(b.hash, mask);
            while (table[j].record) j = (j + 1) & mask;
            table[j] = b;
        }
        free(s->table);
    }
    s->table = table;
    s->tableMask = mask;
    return true;
}

// Follows the same probe steps as the insert in createRecord, so the first empty bucket proves the
// hash is absent. The loop has no other bound: it ends because the table is kept at most half
// full. Hash 0 means "no key" and finds nothing.
TrackTags* findRecord(TrackTagStore* s, uint32_t hash) {
    if (!s->table || hash == 0) return nullptr;
    for (uint32_t j = bucketOf(hash, s->tableMask);; j = (j + 1) & s->tableMask) {
        const TrackTagStore::Bucket& b = s->table[j];
        if (!b.record) return nullptr;
        if (b.hash == hash) return recordAt(s, b.record - 1);
    }
}

bool validId(int id) {
    return id >= 0 && id < kTagCount;
}

// Needs a record and a valid id, as the shift relies on it; _tagRecordValue checks both for
// outside callers. The result points into the record's block and is lost when rebuild replaces
// that block.
const char* valueOf(const TrackTags* r, int id) {
    const uint32_t bit = 1u << id;
    if (!(r->present & bit)) return nullptr;
    const char* v = r->values;
    // The bits below id tell how many strings to step over. With tags 0, 1 and 4 present (binary
    // 10011), id 4 gives 10011 & 01111 = 00011, so two strings are skipped.
    for (int before = __builtin_popcount(r->present & (bit - 1)); before > 0; --before)
        v += strlen(v) + 1;
    return v;
}

// Gives the record the values of `next` (null = absent) in one new block:
// in the arena for a record's first values, else on the heap, so values
// that change later never pile up in the arena.
bool rebuild(TrackTagStore* s, TrackTags* r, const char* const next[kTagCount]) {
    // Filled only for tags that have a value; the copy loop below makes the same test and so reads
    // no unset entry.
    size_t lengths[kTagCount];
    size_t size = 0;
    uint32_t present = 0;
    // Title "Up" and album "Go" give a size of 3 + 3 = 6 bytes, terminators counted, and present =
    // 1 | 16 = 17.
    for (int id = 0; id < kTagCount; ++id) {
        if (!next[id]) continue;
        lengths[id] = strlen(next[id]) + 1;
        size += lengths[id];
        present |= 1u << id;
    }
    // Asks whether the record has values, not whether r->ownBlock is set: at the first change the
    // old block is still the arena's, yet the new one must come from the heap.
    const bool ownBlock = r->values != nullptr;
    char* block = size == 0  ? nullptr
                  : ownBlock ? static_cast<char*>(malloc(size))
                             : arenaTake(&s->arena, size);
    // Nothing in the record has been touched so far, so a failure leaves its old values readable.
    if (size != 0 && !block) return false;
    char* at = block;
    for (int id = 0; id < kTagCount; ++id) {
        if (!next[id]) continue;
        memcpy(at, next[id], lengths[id]);
        at += lengths[id];
    }
    // Only now may the old block go, because kept entries of `next` point into it. An arena block
    // is left alone; arenaRelease returns it with the rest.
    if (r->ownBlock) free(r->values);
    r->values = block;
    r->ownBlock = ownBlock && block;
    r->present = present;
    if (present & (1u << kTagTitle)) r->flags |= kTagFlagTitle;
    if (present & (1u << kTagArtworkUrl)) r->flags |= kTagFlagArtUrl;
    if (present & (1u << kTagFileName)) r->flags |= kTagFlagRetrieved;
    return true;
}

void outOfMemory(const void* a) {
    printf("_tagAddByHash() out of memory %p %p\n", a, static_cast<const void*>(nullptr));
}

// Creates the record of hash; null (store unchanged) when out of memory.
TrackTags* createRecord(TrackTagStore* s, const char* path, uint32_t hash) {
    // Keep the table at most half full so probes stay short.
    if ((!s->table || (s->recordCount + 1) * 2 > s->tableMask + 1) && !tableGrow(s)) {
        outOfMemory(s->table);
        return nullptr;
    }
    // The last block is full, or there is none yet: record 1024 finds 1024 % 1024 = 0 and needs
    // block 1 while blocks.size() is 1.
    if (s->recordCount % kTagBlock == 0 && s->recordCount / kTagBlock == s->blocks.size()) {
        auto* block = static_cast<TrackTags*>(calloc(kTagBlock, sizeof(TrackTags)));
        bool pushed = false;
        if (block) {
            // push_back may throw when the vector has to grow. The block is then freed here, as
            // nothing else holds it.
            try {
                s->blocks.push_back(block);
                pushed = true;
            } catch (const std::bad_alloc&) {
                free(block);
                block = nullptr;
            }
        }
        if (!pushed) {
            outOfMemory(block);
            return nullptr;
        }
    }
    (void)path;  // the playlists hold the path; the hash names the track here
    // Every step that can fail is behind us, so the count rises only for a record that really gets
    // a bucket.
    uint32_t n = s->recordCount++;
    TrackTags* r = recordAt(s, n);
    r->hash = hash;
    uint32_t j = bucketOf(hash, s->tableMask);
    while (s->table[j].record) j = (j + 1) & s->tableMask;
    // Stored as n + 1 so that record 0 is not taken for an empty bucket; findRecord subtracts the
    // 1 again.
    s->table[j] = {hash, n + 1};
    return r;
}

// Leaves the track's record alone: a caller that keeps the store must clear r->art itself. The
// image is handed only to the function set by tagStoreSetArtFree.
void freeSlot(TrackTagStore* s, int i) {
    ArtSlot* slot = s->art[i];
    if (!slot) return;
    if (slot->image && s->freeImage) s->freeImage(slot->image);
    free(slot);
    s->art[i] = nullptr;
}

}  // namespace

TrackTagStore* tagStoreNew() {
    // Made with new, unlike the records and table, because the lock, the vector and the arena need
    // their constructors; tagStoreFree pairs it with delete.
    return new (std::nothrow) TrackTagStore();
}

void tagStoreFree(TrackTagStore* store) {
    if (!store) return;
    store->lock.lock();
    for (int i = 0; i < kArtSlotMax; ++i) freeSlot(store, i);
    // Heap value blocks are found through the records, so this pass has to come before the record
    // blocks are freed.
    for (uint32_t n = 0; n < store->recordCount; ++n) {
        TrackTags* r = recordAt(store, n);
        if (r->ownBlock) free(r->values);
    }
    for (TrackTags* b : store->blocks) free(b);
    arenaRelease(&store->arena);
    free(store->table);
    // A mutex must not be destroyed while held, hence the unlock before delete. No other thread
    // may use the store by then.
    store->lock.unlock();
    delete store;
}

void tagStoreSetArtFree(TrackTagStore* store, ArtImageFreeFn fn) {
    if (!store) return;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    store->freeImage = fn;
}

bool tagStoreLock(TrackTagStore* store) {
    if (!store) return false;
    store->lock.lock();
    return true;
}

void tagStoreUnlock(TrackTagStore* store) {
    if (store) store->lock.unlock();
}

bool tagStoreReserve(TrackTagStore* store, uint32_t more) {
    if (!store) return false;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    // Summed in 64 bits so that a large `more` cannot wrap. For 3000 records in all the size goes
    // 1024, 2048, 4096, 8192, the first that holds 6000. Doubling stops at 2^31, as the next step
    // would wrap to 0.
    const uint64_t records = uint64_t{store->recordCount} + more;
    // As createRecord keeps it: at most half full.
    uint32_t size = kFirstTableSize;
    while (size < (1u << 31) && records * 2 > size) size *= 2;
    // The table is not made smaller, whatever the request.
    if (store->table && size <= store->tableMask + 1) return true;
    return tableResize(store, size);
}

namespace {
// The key tried after `key` for a path whose check is `check`.
uint32_t nextKey(uint32_t key, uint32_t check) {
    // Depends on key and check alone, so a path repeats the same walk at each lookup. Key 1 with
    // check 3 gives 2 * 0x9E3779B1 + 0x632BE5AB, cut to 32 bits: 0x9F9AD90D.
    const uint32_t next = (key ^ check) * 0x9E3779B1u + 0x632BE5ABu;
    return next != 0 ? next : 1;
}

// The key of path: the first on its probe line whose record is its own (or
// no one's yet), or, with `make`, the first free one, given a record.
uint32_t keyOf(TrackTagStore* s, const char* path, PathHashes hashes, bool make) {
    const uint32_t hash = hashes.hash, check = hashes.check;
    uint32_t key = hash;
    for (;;) {
        TrackTags* r = findRecord(s, key);
        if (!r) {
            // A missing record ends the search: had this path been given a key further along, this
            // one would have been occupied then, and records are not removed.
            if (!make) return 0;
            r = createRecord(s, path, key);
            if (!r) return hash;
            r->check = check;
            return key;
        }
        // If path A owns key 100 with check 5, a path B with hash 100 and check 9 fails this test
        // and moves on to nextKey(100, 9).
        if (r->check == check) return key;
        if (r->check == 0) {
            // Made from the key alone: the first path that names it owns it.
            if (make) r->check = check;
            return key;
        }
        key = nextKey(key, check);
    }
}
}  // namespace

uint32_t _tagKeyFor(TrackTagStore* store, const char* path) {
    if (!store || !path) return pathHash(path);
    return keyOf(store, path, pathHashes(path), true);
}

uint32_t _tagKeyForHashes(TrackTagStore* store, const char* path, PathHashes hashes) {
    if (!store || !path) return hashes.hash;
    return keyOf(store, path, hashes, true);
}

// Only a hint: if the table is replaced before the lookup, the benefit is lost but the result is
// the same.
void _tagStorePrefetch(TrackTagStore* store, uint32_t hash) {
    if (store && store->table)
        __builtin_prefetch(&store->table[bucketOf(hash, store->tableMask)], 1);
}

// Searches without `make`, so asking about an unknown path neither creates a record nor claims
// one.
uint32_t tagKeyOf(TrackTagStore* store, const char* path) {
    if (!store || !path) return 0;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    return keyOf(store, path, pathHashes(path), false);
}

// A record made here has check 0, so the first path that reaches this key through keyOf with
// `make` becomes its owner.
TrackTags* _tagRecordFor(TrackTagStore* store, const char* path, uint32_t hash) {
    if (!store || hash == 0) return nullptr;
    TrackTags* r = findRecord(store, hash);
    return r ? r : createRecord(store, path, hash);
}

bool _tagSetMany(TrackTagStore* store, TrackTags* r, const char* const values[kTagCount],
                 uint32_t keep) {
    if (!store || !r) return false;
    const char* next[kTagCount];
    bool changed = false;
    for (int id = 0; id < kTagCount; ++id) {
        // A new record (a library load) has nothing to look up.
        const char* old = r->present ? valueOf(r, id) : nullptr;
        const char* v = values[id];
        // A null or empty value means "leave as is", not "delete". With old "A", new "B" and the
        // keep bit set, next stays "A" and nothing counts as changed.
        const bool set = v && *v && !(old && (keep & (1u << id)));
        next[id] = set ? v : old;
        changed |= set && !(old && strcmp(old, v) == 0);
    }
    // Equal values skip the rebuild, so loading the same tags again allocates nothing and borrowed
    // values stay valid.
    return !changed || rebuild(store, r, next);
}

bool _tagSet(TrackTagStore* store, TrackTags* r, int id, const char* value, bool overwrite) {
    if (!store || !r || !validId(id) || !value || !*value) return false;
    const char* values[kTagCount] = {};
    values[id] = value;
    return _tagSetMany(store, r, values, overwrite ? 0 : 1u << id);
}

bool _tagAddByHash(TrackTagStore* store, const char* path, uint32_t hash, int id, const char* value,
                   bool overwrite) {
    // Checked before _tagRecordFor, which would otherwise leave an empty record behind for a
    // refused value.
    if (!store || hash == 0 || !validId(id) || !value || !*value) return false;
    return _tagSet(store, _tagRecordFor(store, path, hash), id, value, overwrite);
}

bool tagAddByHash(TrackTagStore* store, const char* path, uint32_t hash, int id, const char* value,
                  bool overwrite) {
    if (!store || !value || !*value || hash == 0 || !validId(id)) return false;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    return _tagAddByHash(store, path, hash, id, value, overwrite);
}

bool tagAdd(TrackTagStore* store, const char* path, int id, const char* value, bool overwrite) {
    // The checks come first because _tagKeyFor creates a record. The lock is then held over both
    // the key search and the change, and taken again inside neither.
    if (!path || !store || !value || !*value || !validId(id)) return false;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    return _tagAddByHash(store, path, _tagKeyFor(store, path), id, value, overwrite);
}

char* tagGet(TrackTagStore* store, uint32_t hash, int id, char* buffer, size_t len) {
    if (!buffer || len == 0) return nullptr;
    buffer[0] = '\0';
    if (!store || !validId(id) || hash == 0) return nullptr;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    // The value is copied out under the lock, since another thread's change could free the block
    // it points into.
    const char* v = _tagRecordValue(findRecord(store, hash), id);
    if (v) textCopy(buffer, len, v);
    return buffer;
}

char* tagGetByPath(TrackTagStore* store, const char* path, int id, char* buffer, size_t len) {
    if (!path) {
        if (buffer && len) buffer[0] = '\0';
        return buffer && len ? buffer : nullptr;
    }
    // The lock is let go between this call and tagGet. The key still finds its record, as records
    // last as long as the store.
    const uint32_t key = tagKeyOf(store, path);
    if (key == 0) {  // a path the store does not know has no tags
        if (!buffer || len == 0) return nullptr;
        buffer[0] = '\0';
        // Gives the same answer as tagGet would: null for a null store or bad id, an empty buffer
        // for a missing tag.
        return store && validId(id) ? buffer : nullptr;
    }
    return tagGet(store, key, id, buffer, len);
}

TrackTags* tagGetRecord(TrackTagStore* store, uint32_t hash) {
    return store ? findRecord(store, hash) : nullptr;
}

const char* _tagValue(TrackTagStore* store, uint32_t hash, int id) {
    return _tagRecordValue(tagGetRecord(store, hash), id);
}

const char* _tagRecordValue(const TrackTags* record, int id) {
    return record && validId(id) ? valueOf(record, id) : nullptr;
}

namespace {
bool hasFlag(TrackTagStore* store, uint32_t hash, uint8_t flag) {
    if (!store) return false;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    TrackTags* r = findRecord(store, hash);
    return r && (r->flags & flag);
}
}  // namespace

bool tagIsRetrieved(TrackTagStore* store, uint32_t hash) {
    return hasFlag(store, hash, kTagFlagRetrieved);
}
bool tagHasArtUrl(TrackTagStore* store, uint32_t hash) {
    return hasFlag(store, hash, kTagFlagArtUrl);
}
bool tagHasArt(TrackTagStore* store, uint32_t hash) {
    return hasFlag(store, hash, kTagFlagArt);
}

bool tagAttachArt(TrackTagStore* store, const char* path, ArtSlot* slot) {
    if (!store || !path || !*path) return false;
    // An unknown path yields key 0, for which findRecord returns null, so no record is made just
    // to hold artwork.
    TrackTags* r = findRecord(store, keyOf(store, path, pathHashes(path), false));
    if (!r) return false;
    // A slot belongs to one track: the one whose hash it carries.
    if (!r->art && slot && slot->hash == r->hash) {
        r->art = slot;
        r->flags |= kTagFlagArt;
    }
    return true;
}

ArtSlot* tagGetArt(TrackTagStore* store, uint32_t hash) {
    TrackTags* r = tagGetRecord(store, hash);
    if (!r || !r->art) return nullptr;
    // The counter rises with each look, so a higher lastUsed means a more recent one;
    // artSlotAcquire picks its victim by it.
    r->art->lastUsed = ++store->artUses;
    return r->art;
}

// May free another track's slot, so a slot pointer kept by the caller is good only until the next
// call that needs a new slot, or artFlush.
ArtSlot* artSlotAcquire(TrackTagStore* store, uint32_t hash) {
    if (!store || hash == 0) return nullptr;
    int freeAt = -1;
    int oldest = -1;
    for (int i = 0; i < kArtSlotMax; ++i) {
        ArtSlot* s = store->art[i];
        // Finding an existing slot here does not count as a use; only tagGetArt and the creation
        // below set lastUsed.
        if (s && s->hash == hash) return s;
        if (!s && freeAt < 0) freeAt = i;
        // With lastUsed values 7, 3 and 9 the slot at index 1 is chosen. It matters only when no
        // place is free, and then all are occupied, so `oldest` is a valid index.
        if (s && (oldest < 0 || s->lastUsed < store->art[oldest]->lastUsed)) oldest = i;
    }
    if (freeAt < 0) {
        // Every slot holds a cover: the one not looked at for longest makes
        // room. Its track forgets it had artwork, so it is fetched again.
        TrackTags* r = findRecord(store, store->art[oldest]->hash);
        // The slot may not have been linked to its record yet. A link that exists must go before
        // freeSlot, or the record would point at freed memory.
        if (r && r->art == store->art[oldest]) {
            r->art = nullptr;
            r->flags &= static_cast<uint8_t>(~kTagFlagArt);
        }
        freeSlot(store, oldest);
        freeAt = oldest;
    }
    // Zeroed memory gives state 0 and a null image. If this fails after a slot was given back,
    // that place simply stays empty.
    auto* slot = static_cast<ArtSlot*>(calloc(1, sizeof(ArtSlot)));
    if (!slot) return nullptr;
    slot->hash = hash;
    // Stamped as just used; left at 0, the new slot would be the first to be given back.
    slot->lastUsed = ++store->artUses;
    store->art[freeAt] = slot;
    return slot;
}

int artSlotCount(TrackTagStore* store) {
    if (!store) return 0;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    int n = 0;
    for (ArtSlot* s : store->art) n += (s != nullptr);
    return n;
}

void artFlush(TrackTagStore* store) {
    if (!store) return;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    for (int i = 0; i < kArtSlotMax; ++i) freeSlot(store, i);
    // The slots are gone by now, so links are cleared by walking the records. Both loops run under
    // one lock, which keeps locked callers from seeing a link to a freed slot.
    for (uint32_t n = 0; n < store->recordCount; ++n) {
        TrackTags* r = recordAt(store, n);
        r->art = nullptr;
        r->flags &= static_cast<uint8_t>(~(kTagFlagArt | kTagFlagRetrieved));
    }
}

// Counts records without tags too, such as those _tagKeyFor makes to reserve a key.
uint32_t tagRecordCount(TrackTagStore* store) {
    return store ? store->recordCount : 0;
}
