// libFuzzer target: the M3U8 reader following folder and nested playlist
// lines, inside a tree of its own.
//
// At start the target builds a small tree under a fresh temporary root:
// folders with media files, a link back up (a loop), and the names of four
// nested playlist files. Each input is cut at "\n--\n" into up to five
// files: the first is the top file, the others become "p1.m3u8" ..
// "p4.m3u8" in the root (and "a/p.m3u8" for the fifth). Lines are kept
// inside the root: a line starting with '/' gets the root put in front, and
// ".." steps become "__", so the reader never walks the real disk. A line
// "~N" stands for a path of N * 512 letters under the root, longer than the
// system takes for N of 8 or more. The tree also holds a FIFO and a folder
// named like playlists ("pipe.m3u8", "dir.m3u8"), which the reader must
// pass over. The first byte of an input, taken modulo 32, says after how
// many of the load's cancel checks a quit arrives (never for 0 to 15).
//
// Checked for each input: the load keeps within its budget (small enough
// that inputs reach every limit), a cut load names what it left out, its
// count is what the library holds, every track lies in the root (or is an
// address), and the library written back reads again with the same tracks:
// once in memory, and once saved to disk as the program saves it, through a
// link to the real file, which stays a link.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "playlist/library.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

namespace {

std::string gRoot;

void writeText(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (!text.empty() && fwrite(text.data(), 1, text.size(), f) != text.size()) abort();
    fclose(f);
}

void makeTree() {
    gRoot = fuzzfolder::make("quorbel-fuzz-follow");
    for (const char* d : {"a", "a/b", "a/b/c", "music", "music/disc 2", "empty"})
        mkdir((gRoot + "/" + d).c_str(), 0755);
    for (const char* f : {"a/1.mp3", "a/2.ogg", "a/notes.txt", "a/b/3.flac", "a/b/c/4.wav",
                          "music/01 intro.mp3", "music/disc 2/02 outro.mp3", "song.mp3"})
        writeText(gRoot + "/" + f, "");
    // A link back up: folder walks must not loop.
    if (symlink("..", (gRoot + "/a/b/up").c_str()) != 0) abort();
    if (mkfifo((gRoot + "/pipe.m3u8").c_str(), 0600) != 0) abort();
    mkdir((gRoot + "/dir.m3u8").c_str(), 0755);
    // The saved library is a link to a file in another folder.
    mkdir((gRoot + "/saved").c_str(), 0755);
    if (symlink("saved/real.m3u8", (gRoot + "/library.m3u8").c_str()) != 0) abort();
}

// The library saved to disk as the program saves it; what the file holds
// afterwards must read back as the tracks the save says it wrote.
void checkSave(PlaylistManager* manager, TrackTagStore* store, int added) {
    const std::string link = gRoot + "/library.m3u8", real = gRoot + "/saved/real.m3u8";
    writeText(real, "#EXTM3U\n");
    const int written = librarySave(manager, store, link.c_str());
    struct stat st;
    if (lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) abort();
    if (written > 0) {
        if (written != added) abort();
        PlaylistFile* file = playlistFileNew();
        file->expandLocal = false;
        TrackTagStore* store2 = tagStoreNew();
        PlaylistManager* manager2 = playlistManagerNew();
        int reread = 0;
        if (playlistFileOpen(file, real.c_str(), kM3uRead) == 1)
            reread = m3uParse(file, manager2, nullptr, store2);
        playlistFileFree(file);
        playlistManagerFree(manager2);
        tagStoreFree(store2);
        if (reread != written) abort();
    }
    m3uRemoveStaleTemporaries(real.c_str());
    unlink(real.c_str());
    // A folder where the file should be: the save fails and the folder stays.
    const std::string folder = gRoot + "/dir.m3u8";
    if (written > 0 && librarySave(manager, store, folder.c_str()) > 0) abort();
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) abort();
    m3uRemoveStaleTemporaries(folder.c_str());
}

// The input line as the reader sees it (a NUL ends it), kept inside the root.
std::string confine(std::string line) {
    line = line.substr(0, line.find('\0'));
    if (line.size() >= 2 && line[0] == '~' && line[1] >= '0' && line[1] <= '9')
        return gRoot + "/" + std::string(size_t(line[1] - '0') * 512, 'x');
    if (line.empty() || line[0] == '#' || line.find("://") != std::string::npos) return line;
    std::string out = line[0] == '/' ? gRoot + line : line;
    for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at))
        out.replace(at, 2, "__");
    return out;
}

std::string confineText(const std::string& text) {
    std::string out;
    size_t start = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {  // the reader skips a byte-order mark
        out = text.substr(0, 3);
        start = 3;
    }
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out += confine(text.substr(start, end - start));
        if (end < text.size()) out += text[end];
        start = end + 1;
    }
    return out;
}

int gCancelAfter = 0;  // cancel checks before the quit, 0 for none

bool quitArrives(void*) {
    return gCancelAfter > 0 && --gCancelAfter == 0;
}

int countTracks(PlaylistManager* m) {
    int total = 0;
    for (int s = playlistManagerFirst(m); s >= 0; s = playlistManagerNext(m, s))
        total += playlistGetCount(playlistManagerGet(m, s));
    return total;
}

void checkPaths(PlaylistManager* m) {
    for (int s = playlistManagerFirst(m); s >= 0; s = playlistManagerNext(m, s)) {
        Playlist* p = playlistManagerGet(m, s);
        for (const TrackEntry* e : p->tracks) {
            const std::string path = e->path;
            const bool inRoot = path.compare(0, gRoot.size() + 1, gRoot + "/") == 0;
            if (!inRoot && path.find("://") == std::string::npos) abort();
        }
    }
}

int reread(const char* bytes, size_t size) {
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* manager = playlistManagerNew();
    PlaylistFile* file = playlistFileNew();
    file->expandLocal = false;
    int added = 0;
    if (m3uSetText(file, bytes, size)) added = m3uParse(file, manager, nullptr, store);
    playlistFileFree(file);
    playlistManagerFree(manager);
    tagStoreFree(store);
    return added;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < 5) {
        const size_t cut = input.find("\n--\n", start);
        parts.push_back(
            input.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) break;
        start = cut + 4;
    }
    const char* names[] = {"top.m3u8", "p1.m3u8", "p2.m3u8", "p3.m3u8", "a/p.m3u8"};
    for (size_t i = 0; i < 5; ++i) {
        const std::string path = gRoot + "/" + names[i];
        if (i < parts.size())
            writeText(path, confineText(parts[i]));
        else
            unlink(path.c_str());
    }

    TrackTagStore* store = tagStoreNew();
    PlaylistManager* manager = playlistManagerNew();
    Playlist* root = playlistManagerCreate(manager, "qrbplaylist");
    PlaylistLoad load;
    gCancelAfter = size > 0 && data[0] % 32 >= 16 ? data[0] % 16 + 1 : 0;
    playlistLoadInit(&load, quitArrives, nullptr);
    load.maxTracks = 40;
    load.maxFiles = 4;
    load.maxFolders = 4;
    const int added = playlistLoadFile(&load, manager, root, store, (gRoot + "/top.m3u8").c_str());
    if (added != countTracks(manager)) abort();
    if (load.tracksAdded > load.maxTracks || load.filesRead > load.maxFiles ||
        load.foldersWalked > load.maxFolders)
        abort();
    char cutText[256];
    if (playlistLoadCutText(&load, cutText, sizeof cutText) != (load.cut != 0)) abort();
    checkPaths(manager);

    char* text = nullptr;
    size_t length = 0;
    PlaylistFile* out = playlistFileNew();
    out->stream = open_memstream(&text, &length);
    out->mode = kM3uWrite;
    const int written = m3uWriteAll(out, manager, store);
    fclose(out->stream);
    out->stream = nullptr;
    out->mode = 0;
    playlistFileFree(out);
    if (written != added || reread(text, length) != written) abort();
    free(text);
    checkSave(manager, store, added);

    playlistManagerFree(manager);
    tagStoreFree(store);
    return 0;
}
