// Search and sort of one playlist, reading tags from the tag store.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "playlist/playlist.h"
#include "playlist/tag_store.h"

namespace {

// The text of `field` for one entry, borrowed; the caller holds both locks.
const char* fieldText(TrackTagStore* store, const TrackEntry* e, int field) {
    if (field == kFieldPath) return e->path;
    if (field == kFieldTitle) return e->title;
    return store ? _tagValue(store, e->hash, field) : nullptr;
}

int searchField(Playlist* p, TrackTagStore* store, int field, const TextNeedle& needle, int start) {
    const auto& t = p->tracks;
    for (size_t i = start; i < t.size(); ++i)
        if (textContainsFold(fieldText(store, t[i], field), needle)) return static_cast<int>(i);
    return -1;
}

template <typename Fn>
int lockedSearch(Playlist* playlist, TrackTagStore* store, const char* text, int start, Fn fn) {
    if (!playlist || !text) return -1;
    std::lock_guard<std::recursive_mutex> g(playlist->lock);
    if (start < 0 || static_cast<size_t>(start) >= playlist->tracks.size()) return -1;
    TextNeedle needle;
    if (!textNeedleInit(&needle, text)) return -1;
    if (store) store->lock.lock();
    int found = fn(needle);
    if (store) store->lock.unlock();
    textNeedleFree(&needle);
    return found;
}

}  // namespace

int playlistSearch(Playlist* playlist, TrackTagStore* store, const char* text, int start) {
    return lockedSearch(playlist, store, text, start, [&](const TextNeedle& needle) {
        // A title match late in the list wins over an artist match early in it.
        static const int kPasses[] = {kFieldTitle, kFieldPath,      kTagArtist, kTagAlbum,
                                      kTagGenre,   kTagDescription, kTagDate,   kTagLength};
        for (int field : kPasses) {
            if (field != kFieldTitle && field != kFieldPath && !store) break;
            int i = searchField(playlist, store, field, needle, start);
            if (i >= 0) return i;
        }
        return -1;
    });
}

int playlistSearchBy(Playlist* playlist, TrackTagStore* store, int field, const char* text,
                     int start) {
    if (field < 0 || field >= kTagCount) return -1;
    return lockedSearch(playlist, store, text, start, [&](const TextNeedle& needle) {
        return searchField(playlist, store, field, needle, start);
    });
}

void playlistSort(Playlist* playlist, TrackTagStore* store, int field, int direction) {
    if (!playlist || field < 0 || field >= kTagCount) return;
    std::lock_guard<std::recursive_mutex> g(playlist->lock);
    auto& t = playlist->tracks;
    if (t.size() < 2) return;
    if (store) store->lock.lock();
    struct Item {
        TrackEntry* entry;
        size_t key;  // offset of the folded key in `keys`; kMissing: no tag
    };
    constexpr size_t kMissing = SIZE_MAX;
    // Keys are folded to lower case once, so comparing them is a plain
    // strcmp, which orders exactly as the case-insensitive comparison.
    std::vector<Item> items;
    std::vector<char> keys;
    bool ok = true;
    try {
        size_t total = 0;
        for (const TrackEntry* e : t) {
            const char* key = fieldText(store, e, field);
            if (field == kFieldTitle && !key) key = e->path;
            total += key ? strlen(key) + 1 : 0;
        }
        items.reserve(t.size());
        keys.reserve(total);
        for (TrackEntry* e : t) {
            const char* key = fieldText(store, e, field);
            if (field == kFieldTitle && !key) key = e->path;
            if (!key) {
                items.push_back({e, kMissing});
                continue;
            }
            items.push_back({e, keys.size()});
            for (const char* k = key; *k; ++k) keys.push_back(static_cast<char>(textFold(*k)));
            keys.push_back('\0');
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok) {
        const char* base = keys.data();
        bool descending = direction == 2;
        // Missing keys compare greater than any present key and equal to each
        // other, so they collect at the end in both directions and the order
        // stays a strict weak ordering.
        std::sort(items.begin(), items.end(), [=](const Item& a, const Item& b) {
            if (a.key == kMissing || b.key == kMissing)
                return a.key != kMissing && b.key == kMissing;
            int c = strcmp(base + a.key, base + b.key);
            return descending ? c > 0 : c < 0;
        });
        for (size_t i = 0; i < items.size(); ++i) t[i] = items[i].entry;
    }
    if (store) store->lock.unlock();
}
