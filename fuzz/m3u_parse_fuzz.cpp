// libFuzzer target: the M3U8 reader takes any bytes.
//
// Each input is parsed into a fresh library (folder and nested playlist
// lines are taken as tracks, so the fuzzer never walks the disk), written
// back with the library writer and read again: every track written must
// come back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

namespace {

int countTracks(PlaylistManager* m) {
    int total = 0;
    for (int s = playlistManagerFirst(m); s >= 0; s = playlistManagerNext(m, s))
        total += playlistGetCount(playlistManagerGet(m, s));
    return total;
}

int parse(const char* bytes, size_t size, PlaylistManager* m, Playlist* current,
          TrackTagStore* store) {
    PlaylistFile* file = playlistFileNew();
    file->expandLocal = false;
    int added = 0;
    if (m3uSetText(file, bytes, size)) added = m3uParse(file, m, current, store);
    playlistFileFree(file);
    return added;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* manager = playlistManagerNew();
    Playlist* root = playlistManagerCreate(manager, "qrbplaylist");
    int added = parse(reinterpret_cast<const char*>(data), size, manager, root, store);
    if (added != countTracks(manager)) abort();

    // Write the library into memory with the real writer.
    char* text = nullptr;
    size_t length = 0;
    PlaylistFile* out = playlistFileNew();
    out->stream = open_memstream(&text, &length);
    out->mode = kM3uWrite;
    int written = m3uWriteAll(out, manager, store);
    fclose(out->stream);
    out->stream = nullptr;
    out->mode = 0;
    playlistFileFree(out);

    TrackTagStore* store2 = tagStoreNew();
    PlaylistManager* manager2 = playlistManagerNew();
    int reread = parse(text, length, manager2, nullptr, store2);
    if (written != added || reread != written) abort();
    free(text);

    playlistManagerFree(manager2);
    tagStoreFree(store2);
    playlistManagerFree(manager);
    tagStoreFree(store);
    return 0;
}
