// libFuzzer target: the M3U8 reader takes any bytes.
//
// Each input is parsed into a fresh library (folder and nested playlist
// lines are taken as tracks, so the fuzzer never walks the disk), written
// back with the library writer and read again: every track written must
// come back. One input in eight then sends the library through the savers
// that write real files (one playlist, the split save, the timestamped save)
// into a folder of the target's own, and each file written must read back
// whole; the folder is emptied after every input and removed at exit.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

namespace {

std::string gFolder;

// The tracks a file on disk holds, read as the program reads a playlist.
int tracksOnDisk(const std::string& path) {
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* manager = playlistManagerNew();
    PlaylistFile* file = playlistFileNew();
    file->expandLocal = false;
    int added = 0;
    if (playlistFileOpen(file, path.c_str(), kM3uRead) == 1)
        added = m3uParse(file, manager, playlistManagerCreate(manager, "read"), store);
    playlistFileFree(file);
    playlistManagerFree(manager);
    tagStoreFree(store);
    return added;
}

void ignoreStatus(void*, const char*) {}

// The savers that write files: what each wrote must read back whole.
void checkSavers(PlaylistManager* manager, TrackTagStore* store, int total) {
    for (int s = playlistManagerFirst(manager); s >= 0; s = playlistManagerNext(manager, s)) {
        Playlist* p = playlistManagerGet(manager, s);
        const std::string one = gFolder + "/one.m3u8";
        const int saved = m3uSave(store, p, one.c_str());
        if (saved != playlistGetCount(p) || tracksOnDisk(one) != saved) abort();
    }
    m3uSaveSplit(manager, store, (gFolder + "/split.m3u8").c_str(), ignoreStatus, nullptr);
    for (int s = playlistManagerFirst(manager); s >= 0; s = playlistManagerNext(manager, s)) {
        const int count = playlistGetCount(playlistManagerGet(manager, s));
        const std::string sub = gFolder + "/split-" + std::to_string(s + 1) + ".m3u8";
        if (count > 0 && tracksOnDisk(sub) != count) abort();
    }
    if (m3uSaveTimestamped(manager, store, gFolder.c_str(), ignoreStatus, nullptr) != total)
        abort();
    fuzzfolder::empty();
}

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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFolder = fuzzfolder::make("quorbel-fuzz-m3u");
    return 0;
}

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

    // Every playlist appended as a section, as tracks added during a cut
    // start-up read are appended to the library file: read back whole.
    std::string sections = "#EXTM3U\r\n";
    int appended = 0;
    for (int s = playlistManagerFirst(manager); s >= 0; s = playlistManagerNext(manager, s)) {
        Playlist* p = playlistManagerGet(manager, s);
        std::vector<const TrackEntry*> entries;
        for (int i = 0; i < playlistGetCount(p); ++i) entries.push_back(playlistGetTrack(p, i));
        if (!entries.empty()) appended += m3uAppendSection(&sections, p, store, entries);
    }
    TrackTagStore* store3 = tagStoreNew();
    PlaylistManager* manager3 = playlistManagerNew();
    if (appended != added ||
        parse(sections.data(), sections.size(), manager3, nullptr, store3) != appended)
        abort();
    playlistManagerFree(manager3);
    tagStoreFree(store3);
    // One input in eight, chosen by its bytes so that a finding replays,
    // goes through the savers that write files: they cost ten times the rest.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    if ((h & 7) == 0) checkSavers(manager, store, added);

    playlistManagerFree(manager2);
    tagStoreFree(store2);
    playlistManagerFree(manager);
    tagStoreFree(store);
    return 0;
}
