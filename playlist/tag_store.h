// The track tag store: everything known about a track beyond its path,
// keyed by the track's key, plus up to 512 decoded artwork images.
//
// A track's key is the pathHash of its path, unless another path has that
// hash: a record belongs to one path (checked by a second hash of it), and
// the later path gets a key of its own (_tagKeyFor). The playlists of a
// library take their entries' keys from here.
//
// Records are found by hash in constant time (open addressing) and live in
// fixed blocks, so record pointers stay valid while the store lives. A
// record holds only the tags it has: their values one after another in one
// block, in TagId order. The
// store has one recursive lock; operations marked "locked" take it, the
// others expect the caller to hold it (tagStoreLock). Lock order: a
// playlist's lock before the store's, the metadata worker's before the store's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "playlist/path_hash.h"
#include "playlist/text.h"
#include "playlist/text_arena.h"

enum TagId : int {
    kTagTitle = 0,
    kTagArtist = 1,
    kTagGenre = 2,
    kTagCopyright = 3,
    kTagAlbum = 4,
    kTagTrackNumber = 5,
    kTagDescription = 6,
    kTagRating = 7,
    kTagDate = 8,
    kTagSetting = 9,
    kTagUrl = 10,
    kTagLanguage = 11,
    kTagNowPlaying = 12,
    kTagPublisher = 13,
    kTagEncodedBy = 14,
    kTagArtworkUrl = 15,  // a "file:" URL of an image
    kTagTrackId = 16,
    kTagLength = 17,    // "h:mm:ss", "m:ss" or "0:ss"
    kTagFileName = 18,  // set last by a complete metadata pass
    kTagPosition = 19,  // 1-based position in its playlist, decimal
    kTagPath = 20,
    kTagCount = 21,
};

enum : uint8_t {
    kTagFlagArt = 0x01,        // an art slot is attached
    kTagFlagTitle = 0x02,      // tag 0 was set
    kTagFlagArtUrl = 0x04,     // tag 15 was set
    kTagFlagRetrieved = 0x08,  // tag 18 was set: metadata retrieved
};

constexpr int kArtSlotMax = 512;

/** One decoded artwork. The image is opaque to this library (a display
 *  library Frame in the program); the store frees it with the function given
 *  to tagStoreSetArtFree. */
struct ArtSlot {
    int32_t state;            // loading state, owned by the artwork loader
    void* image;              // decoded artwork or null
    char fileName[kTextMax];  // local image file the artwork came from
    uint32_t hash;
    uint64_t lastUsed;  // the store's use count when it was last looked up
};

struct TrackTags {
    uint32_t hash;     // never 0
    uint32_t present;  // bit i: tag i has a value in `values`
    ArtSlot* art;
    // The values of the present tags, NUL-terminated, in TagId order; read
    // them with _tagRecordValue. The first block a record gets lives in the
    // store's arena; a changed record gets a block of its own.
    char* values;
    uint8_t flags;
    bool ownBlock;   // `values` is a heap block of its own, freed with the record
    uint32_t check;  // pathCheck of the record's path; 0 while no path named it
};

using ArtImageFreeFn = void (*)(void* image);

struct TrackTagStore {
    std::recursive_mutex lock;
    // Records in blocks of kTagBlock; never moved, never deleted while running.
    std::vector<TrackTags*> blocks;
    uint32_t recordCount = 0;
    // Open-addressing table: slot = (hash, record number + 1), 0 = empty.
    struct Bucket {
        uint32_t hash;
        uint32_t record;
    };
    Bucket* table = nullptr;
    uint32_t tableMask = 0;
    // Each record's first values are packed into large chunks: a library
    // load then costs a few allocations instead of one per record. A
    // replaced arena block stays until the store is freed.
    TextArena arena;
    ArtSlot* art[kArtSlotMax] = {};
    uint64_t artUses = 0;  // counts the looks at art slots (their lastUsed)
    ArtImageFreeFn freeImage = nullptr;
};

/** An empty store, or null when out of memory. */
TrackTagStore* tagStoreNew();
/** Frees the art slots (as artFlush), every record and the store. */
void tagStoreFree(TrackTagStore* store);
/** Makes room for `more` tracks beside those it holds, so that a big library's load
 *  does not rebuild the lookup table at every doubling. False when out of
 *  memory (the store is then as it was). */
bool tagStoreReserve(TrackTagStore* store, uint32_t more);
/** Sets how artwork images are freed (artFlush, tagStoreFree). */
void tagStoreSetArtFree(TrackTagStore* store, ArtImageFreeFn fn);
/** Takes / releases the store lock. Lock returns false for a null store. */
bool tagStoreLock(TrackTagStore* store);
void tagStoreUnlock(TrackTagStore* store);

/** Caller holds the lock. The key that names the track at path in the
 *  playlists and here: its pathHash, or, when a record of another path has
 *  that already, a key of its own found from it (never 0). The record of
 *  the key is made when missing, so distinct paths keep distinct keys for
 *  as long as the store lives. pathHash(path) when out of memory. */
uint32_t _tagKeyFor(TrackTagStore* store, const char* path);
/** Caller holds the lock. As _tagKeyFor with the path's hashes taken
 *  already (pathHashes(path)). */
uint32_t _tagKeyForHashes(TrackTagStore* store, const char* path, PathHashes hashes);
/** Caller holds the lock. Starts fetching the lookup table's place for a
 *  path of this hash into the cache, for a _tagKeyForHashes that follows:
 *  a big load asks for many keys, each at a random place in a table larger
 *  than the cache. Changes nothing. */
void _tagStorePrefetch(TrackTagStore* store, uint32_t hash);
/** Locked. The key of a path the store knows (as _tagKeyFor gave it), 0
 *  when it knows none for that path. */
uint32_t tagKeyOf(TrackTagStore* store, const char* path);

/** Locked. Sets tag `id` of the record of the path's key, creating the record
 *  when needed. False for a null path or value, an
 *  empty value, a hash of 0 or an id outside 0..20. With overwrite false an
 *  existing value is kept and the result is still true. */
bool tagAdd(TrackTagStore* store, const char* path, int id, const char* value, bool overwrite);
/** Locked. As tagAdd with a given hash; path may be null. */
bool tagAddByHash(TrackTagStore* store, const char* path, uint32_t hash, int id, const char* value,
                  bool overwrite);
/** Caller holds the lock. As tagAddByHash without the checks of value and id
 *  beyond what keeps the store sound. Out of memory: a message on stdout,
 *  false, store unchanged. */
bool _tagAddByHash(TrackTagStore* store, const char* path, uint32_t hash, int id, const char* value,
                   bool overwrite);

/** Locked. Copies tag `id` of the record of hash into buffer (len bytes,
 *  emptied first). Returns null when len is 0, the store is null, id is
 *  outside 0..20 or hash is 0; otherwise the buffer (empty when the record or
 *  tag is missing). */
char* tagGet(TrackTagStore* store, uint32_t hash, int id, char* buffer, size_t len);
/** Locked. tagGet with the path's key; empty buffer for a null or unknown path. */
char* tagGetByPath(TrackTagStore* store, const char* path, int id, char* buffer, size_t len);
/** Caller holds the lock. The record of hash, or null. */
TrackTags* tagGetRecord(TrackTagStore* store, uint32_t hash);
/** Caller holds the lock. The record of hash, created when missing (path,
 *  which may be null, is not kept: the playlists hold it); null for hash 0 or
 *  no memory. */
TrackTags* _tagRecordFor(TrackTagStore* store, const char* path, uint32_t hash);
/** Caller holds the lock. Sets tag id of a record of this store under the
 *  rules of _tagAddByHash (empty values refused, overwrite). */
bool _tagSet(TrackTagStore* store, TrackTags* record, int id, const char* value, bool overwrite);
/** Caller holds the lock. Sets every tag whose value in `values` (kTagCount
 *  entries) is not null or empty, in one change of the record; a tag whose
 *  bit is set in `keep` and that has a value already keeps it. False (record
 *  unchanged) when out of memory. */
bool _tagSetMany(TrackTagStore* store, TrackTags* record, const char* const values[kTagCount],
                 uint32_t keep);
/** Caller holds the lock. The tag value (borrowed, valid until the record's
 *  tags change) or null. */
const char* _tagValue(TrackTagStore* store, uint32_t hash, int id);
/** As _tagValue for a record at hand; null for a null record or a bad id. */
const char* _tagRecordValue(const TrackTags* record, int id);

/** Locked. Flag bit 3 (metadata retrieved); false without a record. */
bool tagIsRetrieved(TrackTagStore* store, uint32_t hash);
/** Locked. Flag bit 2 (an artwork location was set). */
bool tagHasArtUrl(TrackTagStore* store, uint32_t hash);
/** Locked. Flag bit 0 (an art slot is attached). */
bool tagHasArt(TrackTagStore* store, uint32_t hash);

/** Caller holds the lock. Links slot to the record of the path's key unless
 *  it already has one (the earlier slot stays). True when the record exists;
 *  false for a null or empty path. */
bool tagAttachArt(TrackTagStore* store, const char* path, ArtSlot* slot);
/** Caller holds the lock. The slot linked to the record of hash, or null.
 *  Pages look their covers up this way as they draw them: a look counts as
 *  a use of the slot. */
ArtSlot* tagGetArt(TrackTagStore* store, uint32_t hash);
/** Caller holds the lock. The slot of hash, or a new one (state 0, no image)
 *  in the lowest free position. With all 512 in use, the least recently used
 *  slot is given back first: its image freed, its record's link and art flag
 *  cleared (the artwork is fetched again when the track shows again). Null
 *  for hash 0 or no memory. */
ArtSlot* artSlotAcquire(TrackTagStore* store, uint32_t hash);
/** Locked. Number of slots in use (0..512). */
int artSlotCount(TrackTagStore* store);
/** Locked. Frees every art slot and its image, then clears every record's art
 *  link and flag bits 0 and 3, so artwork and metadata are fetched again.
 *  Text tags stay. */
void artFlush(TrackTagStore* store);

/** Caller holds the lock. Number of records (distinct hashes). */
uint32_t tagRecordCount(TrackTagStore* store);
