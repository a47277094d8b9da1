// Artwork files: file locations, loading and fitting into the tag store's
// art slots. Every format, GIF included, is decoded in this process.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/media_library.h"
#include "media/meta_internal.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"
#include "ui/draw.h"

namespace {

// Largest size, in pixels, of a stored artwork picture. Images are scaled to fit this box, small
// ones upwards as well.
constexpr int kArtBoxW = 248;
constexpr int kArtBoxH = 219;
constexpr int kArtSideMax = 8191;

// Returns 0 to 15, or -1 for anything that is not a hexadecimal digit, which lets the caller leave
// a malformed escape as it stands.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Decodes and fits one artwork file; no lock is held (this is the slow part).
Frame* artDecode(AppState* state, const char* localPath) {
    // Opening the file first means that a missing or unreadable one ends here, before the image
    // loader is called.
    FILE* probe = std::fopen(localPath, "rb");
    if (probe == nullptr) return nullptr;
    std::fclose(probe);
    Frame* loaded = lNewImage(state->display.handle, localPath, kPixFormatArgb);
    if (loaded == nullptr) return nullptr;
    int w = 0, h = 0;
    artFitSize(loaded->width, loaded->height, &w, &h);
    Frame* fitted = lNewFrame(state->display.handle, w, h, kPixFormatVideo);
    if (fitted != nullptr)
        scaleArea(loaded, fitted, 0, 0, loaded->width - 1, loaded->height - 1, 0, 0, w, h);
    // The full-size image is released whether or not the fitted frame could be allocated. The
    // caller owns the returned frame, or gets null.
    lDeleteFrame(loaded);
    return fitted;
}

}  // namespace

char* decodeFileUrl(const char* location, size_t len) {
    if (location == nullptr || len < 10) return nullptr;
    // "file://" then the absolute path, its leading slash kept.
    const char* in = location + 7;
    const size_t n = len - 7;
    // Decoding never lengthens the text, as three bytes become one or a byte is copied, so n + 1
    // is enough with the terminator.
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out == nullptr) return nullptr;
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        // Both digits must lie inside the text. "%20" becomes 2 * 16 + 0 = 32, a space, and the
        // index skips the digits; "%zz" or a "%2" at the end is copied unchanged.
        const bool escape = in[i] == '%' && i + 2 < n;
        const int hi = escape ? hexValue(in[i + 1]) : -1;
        const int lo = escape ? hexValue(in[i + 2]) : -1;
        if (hi >= 0 && lo >= 0) {
            out[o++] = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out[o++] = in[i];
        }
    }
    out[o] = '\0';
    return out;
}

bool isExistingFileUrl(const char* location) {
    if (location == nullptr || !startsWith(location, "file:///")) return false;
    char* path = decodeFileUrl(location, std::strlen(location));
    if (path == nullptr) return false;
    FILE* f = std::fopen(path, "rb");
    std::free(path);
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

void artFitSize(int w, int h, int* fitW, int* fitH) {
    int outW = kArtBoxW, outH = kArtBoxH;
    if (w > 0 && h > 0) {
        // Full width is tried first, then full height if that is too tall. 1000x500 gives 248x124.
        // 500x1000 would be 496 high, so it becomes 219 high and 219 * 500 / 1000 = 109 wide. The
        // 64-bit product keeps large sides from overflowing.
        outH = static_cast<int>(int64_t{kArtBoxW} * h / w);
        if (outH > kArtBoxH) {
            outH = kArtBoxH;
            outW = static_cast<int>(int64_t{kArtBoxH} * w / h);
        }
    }
    // A side that truncates to 0, as for an extremely narrow image, takes the full box side
    // instead. Unknown dimensions skip the arithmetic and give the whole box.
    if (outW < 1 || outW > kArtSideMax) outW = kArtBoxW;
    if (outH < 1 || outH > kArtSideMax) outH = kArtBoxH;
    *fitW = outW;
    *fitH = outH;
}

// Works in two locked steps with the decoding between them, so other users of the tag store do not
// wait for the file. Nothing found in the first step may be relied on in the second. Returns true
// when the slot holds an image, even one that another load put there.
bool loadArtForTrack(AppState* state, uint32_t hash, const char* path, const char* location) {
    TrackTagStore* store = metaStore(state);
    if (store == nullptr || hash == 0 || location == nullptr) return false;
    char* local = decodeFileUrl(location, std::strlen(location));
    if (local == nullptr) return false;

    // Find or make the track's slot; a slot that holds its image is done.
    bool loaded = false;
    bool haveSlot = false;
    if (tagStoreLock(store)) {
        // A slot is linked to a record: make the record when the track has
        // none yet (its path is what it would store anyway).
        if (path != nullptr && path[0] != '\0' && tagGetRecord(store, hash) == nullptr)
            _tagAddByHash(store, path, hash, kTagPath, path, false);
        ArtSlot* slot = tagGetArt(store, hash);
        if (slot == nullptr) {
            slot = artSlotAcquire(store, hash);
            if (slot != nullptr && path != nullptr) tagAttachArt(store, path, slot);
        }
        if (slot != nullptr) {
            haveSlot = true;
            loaded = slot->state != 0 && slot->image != nullptr;
            // The name stays in the slot while it has no image and is cleared when one is placed.
            if (!loaded) textCopy(slot->fileName, sizeof slot->fileName, local);
        }
        tagStoreUnlock(store);
    }
    if (!haveSlot || loaded) {
        std::free(local);
        return loaded;
    }

    Frame* image = artDecode(state, local);
    std::free(local);
    // The slot stays without an image, so a later call for the same track tries again.
    if (image == nullptr) return false;

    // The slot may have been flushed meanwhile, or filled by another load.
    bool placed = false;
    if (tagStoreLock(store)) {
        // The slot is looked up again by hash, not kept as a pointer across the unlocked decode,
        // and linked to the track again if the link has gone.
        ArtSlot* slot = artSlotAcquire(store, hash);
        if (slot != nullptr && tagGetArt(store, hash) == nullptr && path != nullptr)
            tagAttachArt(store, path, slot);
        // The first image to arrive wins. Ownership passes to the slot, and clearing the local
        // pointer keeps the delete below from freeing a frame in use. A frame that was not placed,
        // also when the lock failed, is freed there.
        if (slot != nullptr && slot->image == nullptr) {
            slot->image = image;
            slot->state = 1;
            slot->fileName[0] = '\0';
            image = nullptr;
        }
        placed = slot != nullptr && slot->image != nullptr;
        tagStoreUnlock(store);
    }
    lDeleteFrame(image);
    return placed;
}

namespace {
// The key of a path in the library (its pathHash when no playlist holds it).
uint32_t trackKey(AppState* state, const char* path) {
    const uint32_t key = tagKeyOf(metaStore(state), path);
    return key != 0 ? key : pathHash(path);
}
}  // namespace

int artFromPlayer(AppState* state, const char* path, const char* location) {
    const uint32_t hash = trackKey(state, path);
    if (hash == 0 || !isExistingFileUrl(location)) return 0;
    Playlist* playlist = mediaPlayingPlaylist(state);
    char playingPath[kPathMax] = "";
    const int index = mediaPlayingIndex(playlist);
    if (playlist != nullptr) playlistGetPath(playlist, index, playingPath, sizeof playingPath);
    // The art is filed under the playing playlist entry's own path when there is one, and under
    // the given path otherwise. The key is worked out again to match that choice.
    const char* linkPath = playingPath[0] != '\0' ? playingPath : path;
    const uint32_t linkHash = trackKey(state, linkPath);
    if (!loadArtForTrack(state, linkHash, linkPath, location)) return 0;
    // Stored only after the image has loaded, so a location that failed does not replace the one
    // already kept.
    tagAddByHash(metaStore(state), linkPath, linkHash, kTagArtworkUrl, location, true);
    return 1;
}

bool metaJobLoadArt(MetaJob* job) {
    metaNoteWork(job->worker);
    AppState* state = job->owner;
    TrackTagStore* store = metaStore(state);
    char location[kTextMax];
    tagGet(store, job->hash, kTagArtworkUrl, location, sizeof location);
    // The stored location is tried first. When it is empty or does not load, libvlc's own is asked
    // for, and only a "file:" one is accepted, so nothing is fetched from the network here.
    if (location[0] != '\0' && loadArtForTrack(state, job->hash, job->path, location)) return true;
    if (vlcMediaGetMeta(job->session, libvlc_meta_ArtworkURL, location, sizeof location) &&
        startsWith(location, "file:") && loadArtForTrack(state, job->hash, job->path, location)) {
        tagAddByHash(store, job->path, job->hash, kTagArtworkUrl, location, true);
        return true;
    }
    return false;
}
