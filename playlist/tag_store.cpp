#include "playlist/tag_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "playlist/path_hash.h"

namespace {

constexpr uint32_t kTagBlock = 1024;
constexpr uint32_t kFirstTableSize = 1024;

TrackTags* recordAt(TrackTagStore* s, uint32_t n) {
    return &s->blocks[n / kTagBlock][n % kTagBlock];
}

uint32_t bucketOf(uint32_t hash, uint32_t mask) {
    // Fibonacci mixing: path hashes of similar paths differ mostly in few bits.
    return (hash * 2654435769u) & mask;
}

bool tableGrow(TrackTagStore* s) {
    uint32_t size = s->table ? (s->tableMask + 1) * 2 : kFirstTableSize;
    auto* table = static_cast<TrackTagStore::Bucket*>(calloc(size, sizeof(TrackTagStore::Bucket)));
    if (!table) return false;
    uint32_t mask = size - 1;
    if (s->table) {
        for (uint32_t i = 0; i <= s->tableMask; ++i) {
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

TrackTags* findRecord(TrackTagStore* s, uint32_t hash) {
    if (!s->table || hash == 0) return nullptr;
    for (uint32_t j = bucketOf(hash, s->tableMask);; j = (j + 1) & s->tableMask) {
        const TrackTagStore::Bucket& b = s->table[j];
        if (!b.record) return nullptr;
        if (b.hash == hash) return recordAt(s, b.record - 1);
    }
}

constexpr size_t kArenaChunk = 256 * 1024;

// A copy of text (n bytes) in the arena, or null when out of memory.
char* arenaCopy(TrackTagStore* s, const char* text, size_t n) {
    bool big = n + 1 > kArenaChunk / 4;
    if (big || n + 1 > s->arenaSize - s->arenaUsed) {
        size_t size = big ? n + 1 : kArenaChunk;
        char* chunk = static_cast<char*>(malloc(size));
        if (!chunk) return nullptr;
        try {
            s->arena.push_back(chunk);
        } catch (const std::bad_alloc&) {
            free(chunk);
            return nullptr;
        }
        if (big) {  // a text of its own; the open chunk stays open
            memcpy(chunk, text, n + 1);
            return chunk;
        }
        s->arenaOpen = chunk;
        s->arenaUsed = 0;
        s->arenaSize = size;
    }
    char* out = s->arenaOpen + s->arenaUsed;
    memcpy(out, text, n + 1);
    s->arenaUsed += n + 1;
    return out;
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
    if (s->recordCount % kTagBlock == 0 && s->recordCount / kTagBlock == s->blocks.size()) {
        auto* block = static_cast<TrackTags*>(calloc(kTagBlock, sizeof(TrackTags)));
        bool pushed = false;
        if (block) {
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
    char* pathCopy = nullptr;
    if (path) {
        pathCopy = arenaCopy(s, path, strlen(path));
        if (!pathCopy) {
            outOfMemory(s);
            return nullptr;
        }
    }
    uint32_t n = s->recordCount++;
    TrackTags* r = recordAt(s, n);
    r->path = pathCopy;
    r->hash = hash;
    uint32_t j = bucketOf(hash, s->tableMask);
    while (s->table[j].record) j = (j + 1) & s->tableMask;
    s->table[j] = {hash, n + 1};
    return r;
}

void freeSlot(TrackTagStore* s, int i) {
    ArtSlot* slot = s->art[i];
    if (!slot) return;
    if (slot->image && s->freeImage) s->freeImage(slot->image);
    free(slot);
    s->art[i] = nullptr;
}

bool validId(int id) {
    return id >= 0 && id < kTagCount;
}

}  // namespace

TrackTagStore* tagStoreNew() {
    return new (std::nothrow) TrackTagStore();
}

void tagStoreFree(TrackTagStore* store) {
    if (!store) return;
    store->lock.lock();
    for (int i = 0; i < kArtSlotMax; ++i) freeSlot(store, i);
    for (uint32_t n = 0; n < store->recordCount; ++n) {
        TrackTags* r = recordAt(store, n);
        for (int i = 0; i < kTagCount; ++i)
            if (!(r->arenaTags & (1u << i))) free(r->tags[i]);
    }
    for (TrackTags* b : store->blocks) free(b);
    for (char* chunk : store->arena) free(chunk);
    free(store->table);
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

TrackTags* _tagRecordFor(TrackTagStore* store, const char* path, uint32_t hash) {
    if (!store || hash == 0) return nullptr;
    TrackTags* r = findRecord(store, hash);
    return r ? r : createRecord(store, path, hash);
}

bool _tagSet(TrackTagStore* store, TrackTags* r, int id, const char* value, bool overwrite) {
    if (!store || !r || !validId(id) || !value || !*value) return false;
    if (r->tags[id] && !overwrite) return true;
    uint32_t bit = 1u << id;
    char* copy;
    if (!r->tags[id]) {
        copy = arenaCopy(store, value, strlen(value));
        if (!copy) return false;
        r->arenaTags |= bit;
    } else {
        // Values that change later (the metadata worker's) are heap copies,
        // so repeated changes never pile up in the arena.
        copy = textDup(value);
        if (!copy) return false;
        if (!(r->arenaTags & bit)) free(r->tags[id]);
        r->arenaTags &= ~bit;
    }
    r->tags[id] = copy;
    if (id == kTagTitle) r->flags |= kTagFlagTitle;
    if (id == kTagArtworkUrl) r->flags |= kTagFlagArtUrl;
    if (id == kTagFileName) r->flags |= kTagFlagRetrieved;
    return true;
}

bool _tagAddByHash(TrackTagStore* store, const char* path, uint32_t hash, int id, const char* value,
                   bool overwrite) {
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
    if (!path) return false;
    return tagAddByHash(store, path, pathHash(path), id, value, overwrite);
}

char* tagGet(TrackTagStore* store, uint32_t hash, int id, char* buffer, size_t len) {
    if (!buffer || len == 0) return nullptr;
    buffer[0] = '\0';
    if (!store || !validId(id) || hash == 0) return nullptr;
    std::lock_guard<std::recursive_mutex> g(store->lock);
    TrackTags* r = findRecord(store, hash);
    if (r && r->tags[id]) textCopy(buffer, len, r->tags[id]);
    return buffer;
}

char* tagGetByPath(TrackTagStore* store, const char* path, int id, char* buffer, size_t len) {
    if (!path) {
        if (buffer && len) buffer[0] = '\0';
        return buffer && len ? buffer : nullptr;
    }
    return tagGet(store, pathHash(path), id, buffer, len);
}

TrackTags* tagGetRecord(TrackTagStore* store, uint32_t hash) {
    return store ? findRecord(store, hash) : nullptr;
}

const char* _tagValue(TrackTagStore* store, uint32_t hash, int id) {
    if (!validId(id)) return nullptr;
    TrackTags* r = tagGetRecord(store, hash);
    return r ? r->tags[id] : nullptr;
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
    TrackTags* r = findRecord(store, pathHash(path));
    if (!r) return false;
    if (!r->art) {
        r->art = slot;
        r->flags |= kTagFlagArt;
    }
    return true;
}

ArtSlot* tagGetArt(TrackTagStore* store, uint32_t hash) {
    TrackTags* r = tagGetRecord(store, hash);
    return r ? r->art : nullptr;
}

ArtSlot* artSlotAcquire(TrackTagStore* store, uint32_t hash) {
    if (!store || hash == 0) return nullptr;
    int freeAt = -1;
    for (int i = 0; i < kArtSlotMax; ++i) {
        if (store->art[i] && store->art[i]->hash == hash) return store->art[i];
        if (!store->art[i] && freeAt < 0) freeAt = i;
    }
    if (freeAt < 0) return nullptr;
    auto* slot = static_cast<ArtSlot*>(calloc(1, sizeof(ArtSlot)));
    if (!slot) return nullptr;
    slot->hash = hash;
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
    for (uint32_t n = 0; n < store->recordCount; ++n) {
        TrackTags* r = recordAt(store, n);
        r->art = nullptr;
        r->flags &= static_cast<uint8_t>(~(kTagFlagArt | kTagFlagRetrieved));
    }
}

uint32_t tagRecordCount(TrackTagStore* store) {
    return store ? store->recordCount : 0;
}
