// Reading extended M3U8: #EXTINF / #EXTART / #EXTALB / #EXTPYL lines,
// tracks, folders and nested playlist files.
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "playlist/fs_model.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"
#include "playlist/track_length.h"

namespace {

constexpr size_t kInfoText = 1024;  // length, artist, title and album texts
constexpr int kHoldLines = 512;     // tracks added per lock hold
constexpr int kCancelLines = 256;   // lines between two cancel checks

int loadFile(PlaylistManager* manager, Playlist* current, TrackTagStore* store, const char* path,
             int depth, PlaylistLoad* load);

// Holds the current playlist's lock and then the store's across runs of
// track lines, so a large file does not pay two lock round trips per tag.
// Released before anything that takes the manager lock (lock order) and
// every kHoldLines tracks, so other threads get their turn.
struct Hold {
    TrackTagStore* store;
    Playlist* held = nullptr;
    int uses = 0;

    void take(Playlist* p) {
        if (held == p && uses < kHoldLines) {
            ++uses;
            return;
        }
        release();
        playlistLock(p);
        tagStoreLock(store);
        held = p;
        uses = 1;
    }
    void release() {
        if (!held) return;
        tagStoreUnlock(store);
        playlistUnlock(held);
        held = nullptr;
    }
};

// strtok_r with a one-character delimiter, without global state: skips a
// run of them, then cuts at the next one.
char* token(char** save, char delim) {
    char* s = *save;
    if (!s) return nullptr;
    while (*s == delim) ++s;
    if (!*s) {
        *save = nullptr;
        return nullptr;
    }
    char* e = strchrnul(s, delim);
    if (*e) {
        *e = '\0';
        *save = e + 1;
    } else {
        *save = e;
    }
    return s;
}

struct Info {
    char length[kInfoText] = {};
    char artist[kInfoText] = {};
    char title[kInfoText] = {};
    char art[kTextMax] = {};
    char album[kInfoText] = {};
    bool pending = false;  // an #EXTINF line came since the last location line
};

// A whole number, as an #EXTINF length without a title is written.
bool isNumber(const char* text) {
    if (*text == '-' || *text == '+') ++text;
    if (!*text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// "#EXTINF:<length>,<artist> - <title>" or "#EXTINF:<length>,<title>". A
// line without a comma holds a title of unknown length (or only a length).
void readInfo(char* line, Info* info) {
    info->length[0] = info->artist[0] = info->title[0] = '\0';
    const char* text = line + 8;
    if (!strchr(text, ',')) {
        if (*text) {
            textCopy(isNumber(text) ? info->length : info->title, kInfoText, text);
            info->pending = true;
        }
        return;
    }
    char* save = line;
    token(&save, ':');
    char* length = token(&save, ',');
    char* artist = token(&save, '-');
    char* title = (save && *save) ? save : nullptr;
    if (title) {
        // title[-1] is the cut "-", title[-2] the artist's last character.
        if (title[-2] == ' ') title[-2] = '\0';
        if (*title == ' ') ++title;
    } else {
        title = artist;
        artist = nullptr;
    }
    if (length) textCopy(info->length, kInfoText, length);
    if (artist) textCopy(info->artist, kInfoText, artist);
    if (title) textCopy(info->title, kInfoText, title);
    if (length || artist || title) info->pending = true;
}

// The line's tag, "#EXT" and three letters and a colon, as in "#EXTINF:";
// compared byte by byte so that a shorter line is never read past its end.
enum LineTag { kLineOther, kLineInfo, kLineArt, kLineAlbum, kLinePlaylist };

LineTag lineTag(const char* line) {
    if (line[1] != 'E' || line[2] != 'X' || line[3] != 'T' || line[4] == '\0' || line[5] == '\0' ||
        line[6] == '\0' || line[7] != ':')
        return kLineOther;
    const char* name = line + 4;
    if (memcmp(name, "INF", 3) == 0) return kLineInfo;
    if (memcmp(name, "ART", 3) == 0) return kLineArt;
    if (memcmp(name, "ALB", 3) == 0) return kLineAlbum;
    if (memcmp(name, "PYL", 3) == 0) return kLinePlaylist;
    return kLineOther;
}

bool isLocator(const char* line) {
    return strstr(line, "://") != nullptr;
}

// The last media file extension a line ended in: a library's tracks mostly
// share one, which is then known without a look at the table.
struct KnownExtension {
    char text[8] = "";
};

// A name ending in a media file extension (".mp3", ".mkv", ...). Only the
// short extension is looked at, so the test costs no copy of the line.
bool namesMediaFile(const char* line, KnownExtension* known) {
    const char* dot = strrchr(line, '.');
    if (!dot || strchr(dot, '/')) return false;
    const size_t n = strlen(dot);
    if (n > 7) return false;
    if (memcmp(dot, known->text, n + 1) == 0) return true;
    if (matchesExtensions(dot, fsFilterTable(kFilterMedia)) != 1) return false;
    memcpy(known->text, dot, n + 1);
    return true;
}

bool needsFolder(const std::string& folder, const char* line, bool locator) {
    return !folder.empty() && line[0] != '/' && !locator;
}

std::string joinFolder(const std::string& folder, const char* line) {
    return folder.back() == '/' ? folder + line : folder + "/" + line;
}

bool endsWith(const char* s, size_t n, const char* suffix) {
    const size_t k = strlen(suffix);
    return n >= k && memcmp(s + n - k, suffix, k) == 0;
}

// The playlist a folder or nested file line fills: named by the album text,
// else by the line. `created` tells whether it is new (and may be removed
// again when it stays empty).
Playlist* targetPlaylist(PlaylistManager* manager, const Info& info, const char* line,
                         bool* created) {
    const char* name = info.album[0] ? info.album : line;
    *created = playlistManagerFind(manager, name) == nullptr;
    return playlistManagerCreate(manager, name);
}

void dropIfEmpty(PlaylistManager* manager, Playlist* p, bool created) {
    if (created && playlistGetCount(p) == 0) playlistManagerDelete(manager, p);
}

int addFolder(PlaylistManager* manager, PlaylistLoad* load, const Info& info, const char* line,
              const char* path) {
    bool created = false;
    Playlist* p = targetPlaylist(manager, info, line, &created);
    if (!p) return 0;
    int before = playlistGetCount(p);
    BrowserModel model;
    browserModelInit(&model);
    setFilter(&model, kFilterMedia);
    playlistLoadFolder(load, &model, path, p, true);
    browserModelFree(&model);
    int added = playlistGetCount(p) - before;
    dropIfEmpty(manager, p, created);
    return added;
}

int addNested(PlaylistManager* manager, TrackTagStore* store, const PlaylistFile* file,
              PlaylistLoad* load, const Info& info, const char* line, const char* path) {
    if (file->depth + 1 > kM3uMaxDepth) return 0;
    bool created = false;
    Playlist* p = targetPlaylist(manager, info, line, &created);
    if (!p) return 0;
    int added = loadFile(manager, p, store, path, file->depth + 1, load);
    dropIfEmpty(manager, p, created);
    return added;
}

void applyInfo(Playlist* p, int index, TrackTagStore* store, Info* info) {
    const TrackEntry* e = p->tracks[index];
    // An empty title stays "no title": the list then shows the file name.
    if (info->title[0]) playlistSetTitle(p, index, info->title, true);
    if (!store) return;
    TrackTags* r = _tagRecordFor(store, e->path, e->hash);
    if (!r) return;
    // One change of the record: a new track's tags then take one block.
    const char* values[kTagCount] = {};
    values[kTagTitle] = info->title;
    values[kTagArtist] = info->artist;
    char length[64] = "";
    int64_t seconds = lengthReadNumber(info->length);
    if (seconds > 0 && lengthFormat(seconds, length, sizeof length) > 0)
        values[kTagLength] = length;
    values[kTagAlbum] = info->album;
    values[kTagArtworkUrl] = info->art;
    // A length the record has already (from a metadata pass) is kept.
    _tagSetMany(store, r, values, 1u << kTagLength);
}

// One pass over a file's lines, which may come in batches: what the lines
// so far have said (the #EXTINF waiting for its track, the playlist being
// filled) carries over from one batch to the next.
struct ParseRun {
    PlaylistFile* file;
    PlaylistManager* manager;
    Playlist* current;
    TrackTagStore* store;
    PlaylistLoad* load;
    Info info;
    Hold hold;
    KnownExtension extension;
    int added = 0;
    int index = 0;  // of the line, counted from the file's first
    bool stopped = false;
    std::vector<PathHashes> hashes;  // of the lines of the batch that name tracks (hashAhead)
    PathHashRun hashRun;             // what the hashes of one line leave for the next
    int prefetched = 0;              // lines up to here were prefetched (prefetchAhead)

    ParseRun(PlaylistFile* f, PlaylistManager* m, Playlist* c, TrackTagStore* s, PlaylistLoad* l)
        : file(f), manager(m), current(c), store(s), load(l), hold{s} {}
};

// Hashes the batch's lines that may name tracks as they stand, before any
// of them is added (prefetchAhead uses them).
void hashAhead(ParseRun* run) {
    PlaylistFile* file = run->file;
    run->prefetched = 0;
    if (!run->store || file->lineCount == 0) return;
    run->hashes.resize(static_cast<size_t>(file->lineCount));
    // Two track lines at a time (pathHashesNextTwo).
    int waiting = -1;  // a track line waiting for the next one
    for (int k = 0; k < file->lineCount; ++k) {
        if (file->lines[k][0] == '#') continue;
        if (waiting < 0) {
            waiting = k;
            continue;
        }
        PathHashes two[2];
        pathHashesNextTwo(&run->hashRun, file->lines[waiting], file->lines[k], two);
        run->hashes[waiting] = two[0];
        run->hashes[k] = two[1];
        waiting = -1;
    }
    if (waiting >= 0) run->hashes[waiting] = pathHashesNext(&run->hashRun, file->lines[waiting]);
}

// Under the store's lock, before the add of line k: has the store fetch the
// places in its lookup table of the tracks a few lines further on. A big
// library's table is larger than the cache; fetched this far ahead, its
// misses overlap instead of stalling every add in turn.
void prefetchAhead(ParseRun* run, int k) {
    constexpr int kPrefetchLines = 64;
    const int until = std::min(k + kPrefetchLines, static_cast<int>(run->hashes.size()));
    for (int at = std::max(run->prefetched, k); at < until; ++at)
        if (run->file->lines[at][0] != '#') _tagStorePrefetch(run->store, run->hashes[at].hash);
    run->prefetched = std::max(run->prefetched, until);
}

// The file's lines now in file->lines. False once the load stops.
bool parseLines(ParseRun* run) {
    hashAhead(run);
    PlaylistFile* file = run->file;
    PlaylistManager* manager = run->manager;
    TrackTagStore* store = run->store;
    PlaylistLoad* load = run->load;
    Info* info = &run->info;
    Hold& hold = run->hold;
    for (int k = 0; k < file->lineCount; ++k) {
        const int i = run->index++;
        if (i % kCancelLines == kCancelLines - 1 && !playlistLoadGoesOn(load)) {
            run->stopped = true;
            break;
        }
        char* line = file->lines[k];
        if (line[0] == '#') {
            const LineTag tag = lineTag(line);
            if (tag == kLineInfo) {
                readInfo(line, info);
            } else if (tag == kLineArt) {
                textCopy(info->art, kTextMax, line + 8);
            } else if (tag == kLineAlbum) {
                textCopy(info->album, kInfoText, line + 8);
            } else if (tag == kLinePlaylist) {
                if (line[8] && manager) {
                    hold.release();
                    run->current = playlistManagerCreate(manager, line + 8);
                }
            }
            continue;
        }
        // The #EXTINF (and the #EXTALB and #EXTART lines around it) since
        // the last location line describe this one.
        const bool described = info->pending;
        info->pending = false;
        if (!described) info->title[0] = info->artist[0] = info->length[0] = '\0';
        // A line hashed ahead knows its length.
        const bool hashedAhead = static_cast<size_t>(k) < run->hashes.size();
        const size_t lineLength = hashedAhead ? run->hashes[k].length : strlen(line);
        const bool locator = isLocator(line);
        // Relative lines name files beside this playlist file.
        std::string resolved;
        const char* path = line;
        size_t pathLength = lineLength;
        if (file->expandLocal && needsFolder(file->folder, line, locator)) {
            resolved = joinFolder(file->folder, line);
            path = resolved.c_str();
            pathLength = resolved.size();
        }
        if (file->expandLocal && manager && !locator) {
            // Every line that names a folder is expanded, also one right
            // after an #EXTINF. A described line named like a media file is
            // taken as the track it almost always is without asking the
            // file system, which keeps big libraries fast to load.
            if (!(described && namesMediaFile(line, &run->extension)) && fsIsDirectory(path)) {
                hold.release();
                run->added += addFolder(manager, load, *info, line, path);
                info->art[0] = info->album[0] = '\0';
                continue;
            }
            if (endsWith(line, lineLength, ".m3u8")) {
                hold.release();
                run->added += addNested(manager, store, file, load, *info, line, path);
                info->art[0] = info->album[0] = '\0';
                continue;
            }
        }
        if (Playlist* current = run->current) {
            if (pathLength >= kPathMax) {
                playlistLoadRefused(load, path);
                info->title[0] = info->artist[0] = info->length[0] = '\0';
                info->art[0] = info->album[0] = '\0';
                continue;
            }
            if (!playlistLoadTakeTrack(load)) {
                run->stopped = true;
                break;
            }
            hold.take(current);
            // A line taken as it stands was hashed ahead.
            const bool hashed = path == line && hashedAhead;
            if (hashed) prefetchAhead(run, k);
            int index = hashed ? playlistAddHashed(current, path, run->hashes[k])
                               : playlistAdd(current, path);
            if (index < 0 && playlistLoadFull(load, current)) {
                run->stopped = true;
                break;
            }
            if (index >= 0) {
                ++run->added;
                if (described || info->album[0] || info->art[0])
                    applyInfo(current, index, store, info);
                info->title[0] = info->artist[0] = info->length[0] = '\0';
            }
        }
        info->art[0] = info->album[0] = '\0';
    }
    return !run->stopped;
}

int loadFile(PlaylistManager* manager, Playlist* current, TrackTagStore* store, const char* path,
             int depth, PlaylistLoad* load) {
    if (!path || !*path || depth > kM3uMaxDepth) return 0;
    // The file the user named is missing: that is why nothing was read.
    struct stat st;
    if (depth == 0 && stat(path, &st) != 0) {
        if (load && load->readError == 0) load->readError = errno;
        return 0;
    }
    // A file read before in this load, its own ancestors included, is left
    // out: that ends loops and stops a file named many times from
    // multiplying its tracks.
    if (!playlistLoadEnter(load, path, kLoadCutFiles)) return 0;
    PlaylistFile* file = playlistFileNew();
    if (!file) return 0;
    int added = 0;
    errno = 0;
    // A batch at a time: a library of a million tracks needs a megabyte of
    // the file in memory, not the whole file.
    const bool opened = m3uOpenBatches(file, path);
    if (!opened && depth == 0 && load->readError == 0) load->readError = errno ? errno : EIO;
    if (opened) {
        const char* slash = strrchr(path, '/');
        file->folder = slash ? std::string(path, slash == path ? 1 : slash - path) : std::string();
        file->depth = depth;
        file->load = load;
        // A saved library spends about this many bytes on a track: the
        // store makes room for them at once.
        constexpr size_t kBytesPerTrack = 256;
        if (store && file->size / kBytesPerTrack > 4096)
            tagStoreReserve(store, static_cast<uint32_t>(std::min<size_t>(
                                       file->size / kBytesPerTrack, uint32_t{1} << 30)));
        ParseRun run(file, manager, current, store, load);
        while (m3uReadBatch(file)) {
            if (!parseLines(&run)) break;
            // Nobody waits for these locks while the next batch is read.
            run.hold.release();
        }
        run.hold.release();
        added = run.added;
    }
    playlistFileFree(file);
    return added;
}

}  // namespace

int m3uParse(PlaylistFile* file, PlaylistManager* manager, Playlist* current,
             TrackTagStore* store) {
    if (!file || file->mode != kM3uRead || !file->lines) return 0;
    // A file read on its own gets a load of its own; the file record keeps
    // pointing at the caller's load only, never at this frame.
    PlaylistLoad ownLoad;
    PlaylistLoad* load = file->load;
    if (!load) {
        playlistLoadInit(&ownLoad);
        load = &ownLoad;
    }
    ParseRun run(file, manager, current, store, load);
    parseLines(&run);
    run.hold.release();
    return run.added;
}

int playlistLoadFile(PlaylistLoad* load, PlaylistManager* manager, Playlist* current,
                     TrackTagStore* store, const char* path) {
    return loadFile(manager, current, store, path, 0, load);
}

int m3uLoad(PlaylistManager* manager, Playlist* current, TrackTagStore* store, const char* path) {
    PlaylistLoad load;
    playlistLoadInit(&load);
    return loadFile(manager, current, store, path, 0, &load);
}
