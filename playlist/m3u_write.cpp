// Writing playlists as extended M3U8.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"
#include "playlist/track_length.h"

namespace {

constexpr size_t kArtistMax = 1024;
constexpr size_t kAlbumMax = 1024;
constexpr size_t kLengthMax = 128;

// Appends a text value cut to `limit` bytes (with its terminator), line ends
// turned into spaces: a value must never split its line.
void appendValue(std::string* out, const char* value, size_t limit) {
    // A null value adds nothing, so a track with no title at all still gets a complete line.
    if (!value) return;
    size_t n = textCutLength(value, strlen(value), limit - 1);
    size_t at = out->size();
    out->append(value, n);
    // Only the n bytes kept are searched: a line end beyond the cut was never copied. Values
    // without one, the usual case, skip the loop below.
    if (!memchr(value, '\r', n) && !memchr(value, '\n', n)) return;
    // Starts at the first byte just added. Earlier bytes of out hold finished lines, whose "\r\n"
    // must stay.
    for (size_t i = at; i < out->size(); ++i)
        if ((*out)[i] == '\r' || (*out)[i] == '\n') (*out)[i] = ' ';
}

// The key brings its own colon. An empty value leaves the whole line out, so no bare "#EXTALB:" is
// written for a track without an album.
void appendTagLine(std::string* out, const char* key, const char* value, size_t limit) {
    if (!value || !*value) return;
    out->append(key);
    appendValue(out, value, limit);
    out->append("\r\n");
}

// Appends one track; false when its path cannot be written as a line.
bool appendTrack(std::string* out, TrackTagStore* store, const TrackEntry* e) {
    // The path is checked before anything is appended, so a refused track leaves out as it was and
    // no tag lines are left without their path. Both callers hold the playlist's and the store's
    // locks around this call, since it reads the entry's texts and the store's record directly.
    const char* path = e->path;
    if (!path || !*path || strpbrk(path, "\r\n")) return false;
    const TrackTags* r = store ? tagGetRecord(store, e->hash) : nullptr;
    const char* art = _tagRecordValue(r, kTagArtworkUrl);
    const char* album = _tagRecordValue(r, kTagAlbum);
    const char* artist = _tagRecordValue(r, kTagArtist);
    const char* length = _tagRecordValue(r, kTagLength);
    appendTagLine(out, "#EXTART:", art, kTextMax);
    appendTagLine(out, "#EXTALB:", album, kAlbumMax);
    char lengthText[kLengthMax];
    textCopy(lengthText, sizeof lengthText, length);
    char number[16];
    // Without a stored length the number is 0. A track by "A" titled "B" whose length parses to
    // 215 gives "#EXTINF:215,A - B", and without an artist "#EXTINF:215,B".
    snprintf(number, sizeof number, "%i", length ? lengthParse(lengthText) : 0);
    out->append("#EXTINF:");
    out->append(number);
    out->append(",");
    if (artist && *artist) {
        appendValue(out, artist, kArtistMax);
        out->append(" - ");
    }
    // An entry not given its title yet (a playlist filled again) has the
    // one its track's metadata holds.
    appendValue(out, e->title ? e->title : _tagRecordValue(r, kTagTitle), kTextMax);
    out->append("\r\n");
    // A relative path starting with "#" would read back as a comment.
    if (path[0] == '#') out->append("./");
    // The "./" above is not counted in this limit. playlistAdd refuses paths of kPathMax bytes or
    // more, so its entries are within it.
    out->append(path, textCutLength(path, strlen(path), kPathMax - 1));
    out->append("\r\n");
    return true;
}

// Empties the buffer even after a short write, so the same bytes are never sent twice. An empty
// buffer counts as written.
bool flush(PlaylistFile* file, std::string* out) {
    bool ok = fwrite(out->data(), 1, out->size(), file->stream) == out->size();
    out->clear();
    return ok;
}

// Splits at the last slash, which stays with the folder: "/m/mix.m3u" gives "/m/" and "mix".
// Without a slash the folder is empty.
std::string baseWithoutExtension(const std::string& path, std::string* folder) {
    size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    // A dot in first place does not start an extension, so ".m3u8" keeps its whole name instead of
    // becoming empty.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void post(M3uStatusFn status, void* user, const std::string& text) {
    if (status) status(user, text.c_str());
}

}  // namespace

int m3uWriteTracks(PlaylistFile* file, Playlist* playlist, TrackTagStore* store) {
    // The lock comes last in the condition: a file refused before it leaves nothing to unlock. It
    // also turns away a null playlist.
    if (!file || file->mode != kM3uWrite || !file->stream || !playlistLock(playlist)) return 0;
    // Playlist first, then store, the order in which adding a track takes them too. Turning it
    // round here could deadlock with an add.
    if (store) tagStoreLock(store);
    std::string out;
    out.reserve(1 << 16);
    int written = 0;
    for (const TrackEntry* e : playlist->tracks) {
        if (appendTrack(&out, store, e)) ++written;
        // Checked after a whole track, so the buffer may pass 64 KiB by one track before it is
        // written out.
        if (out.size() >= (1 << 16)) flush(file, &out);
    }
    flush(file, &out);
    if (store) tagStoreUnlock(store);
    playlistUnlock(playlist);
    return written;
}

// Builds the section in memory only. The entries must belong to this playlist, whose lock is the
// one held here, and must still exist: clearing or freeing the playlist releases their memory. An
// empty list still gives the "#EXTPYL:" line.
int m3uAppendSection(std::string* out, Playlist* playlist, TrackTagStore* store,
                     const std::vector<const TrackEntry*>& entries) {
    if (!out || !playlistLock(playlist)) return 0;
    out->append("#EXTPYL:");
    appendValue(out, playlist->name, kTextMax);
    out->append("\r\n");
    if (store) tagStoreLock(store);
    int written = 0;
    for (const TrackEntry* e : entries)
        if (appendTrack(out, store, e)) ++written;
    if (store) tagStoreUnlock(store);
    playlistUnlock(playlist);
    return written;
}

// Holds the manager's lock throughout, so slots cannot change under the loop. Empty playlists get
// their name line too, and only null slots are skipped.
int m3uWriteAll(PlaylistFile* file, PlaylistManager* manager, TrackTagStore* store) {
    if (!file || file->mode != kM3uWrite || !playlistManagerLock(manager)) return 0;
    int total = 0;
    for (Playlist* p : manager->slots) {
        if (!p) continue;
        std::string line = "#EXTPYL:";
        playlistLock(p);
        appendValue(&line, p->name, kTextMax);
        playlistUnlock(p);
        line.append("\r\n");
        // m3uWriteTracks has a buffer of its own, so the name line must reach the stream before it
        // is called, or it would follow its tracks.
        flush(file, &line);
        total += m3uWriteTracks(file, p, store);
    }
    playlistManagerUnlock(manager);
    return total;
}

// Returns the number of tracks written, or -1 on failure, so 0 can still mean an empty playlist
// that was saved.
int m3uSave(TrackTagStore* store, Playlist* playlist, const char* path) {
    PlaylistFile* file = playlistFileNew();
    if (!file) return -1;
    int written = -1;
    if (playlistFileOpen(file, path, kM3uWrite) == 1) {
        written = m3uWriteTracks(file, playlist, store);
        // The stream may hold back bytes until it is closed, so a write error can first show here
        // and takes back the count.
        if (!playlistFileClose(file)) written = -1;
    }
    // The caller may tell the user why the file could not be written.
    const int why = errno;
    playlistFileFree(file);
    errno = why;
    return written;
}

namespace {
// Reports errno as it stands, so call it right after the failure. m3uSave puts errno back after
// its cleanup for this reason.
void postNotSaved(M3uStatusFn status, void* user, const std::string& path) {
    post(status, user, "could not save '" + path + "': " + std::strerror(errno));
}
}  // namespace

// Returns 0 whatever happens: success and failure are told through status alone.
int m3uSaveSplit(PlaylistManager* manager, TrackTagStore* store, const char* path,
                 M3uStatusFn status, void* user) {
    if (!manager || !path || !*path) return 0;
    std::string folder;
    std::string name = baseWithoutExtension(path, &folder);
    std::string rootPath = folder + name + ".m3u8";
    post(status, user, "creating root playlist '" + rootPath + "'");
    PlaylistFile* root = playlistFileNew();
    if (!root) return 0;
    if (playlistFileOpen(root, rootPath.c_str(), kM3uWrite) == 1) {
        playlistManagerLock(manager);
        for (size_t s = 0; s < manager->slots.size(); ++s) {
            Playlist* p = manager->slots[s];
            if (!p || playlistGetCount(p) < 1) continue;
            std::string lines = "#EXTALB:";
            playlistLock(p);
            appendValue(&lines, p->name, kTextMax);
            // Copied under the lock because the name is used in a message after unlocking.
            std::string playlistName = p->name;
            playlistUnlock(p);
            lines.append("\r\n");
            post(status, user, "adding playlist '" + playlistName + "'");
            // Numbered by slot, not by playlists written: with slot 1 empty, slots 0 and 2 give
            // "mix-1.m3u8" and "mix-3.m3u8". The root lists the bare name without its folder, so
            // the files can be moved together.
            std::string sub = name + "-" + std::to_string(s + 1) + ".m3u8";
            lines.append(sub).append("\r\n");
            flush(root, &lines);
            // Beside the root file, where a later load of it looks for them.
            if (m3uSave(store, p, (folder + sub).c_str()) < 0)
                postNotSaved(status, user, folder + sub);
        }
        playlistManagerUnlock(manager);
        if (!playlistFileClose(root)) postNotSaved(status, user, rootPath);
    } else {
        postNotSaved(status, user, rootPath);
    }
    playlistFileFree(root);
    return 0;
}

int m3uSaveTimestamped(PlaylistManager* manager, TrackTagStore* store, const char* folder,
                       M3uStatusFn status, void* user) {
    int written = 0;
    std::string name;
    if (playlistManagerGetTotal(manager) >= 1) {
        char stamp[64] = "";
        time_t now = time(nullptr);
        struct tm local;
        // If the local time cannot be had, stamp stays empty and the name is "qrb-.m3u8". The
        // stamp counts whole seconds, so two saves within one second get the same name.
        if (localtime_r(&now, &local)) strftime(stamp, sizeof stamp, "%d%m%y-%H%M%S", &local);
        name = std::string("qrb-") + stamp + ".m3u8";
        if (folder && *folder)
            name = std::string(folder) + (folder[strlen(folder) - 1] == '/' ? "" : "/") + name;
        bool saved = false;
        PlaylistFile* file = playlistFileNew();
        if (file && playlistFileOpen(file, name.c_str(), kM3uWrite) == 1) {
            written = m3uWriteAll(file, manager, store);
            saved = playlistFileClose(file);
            if (!saved) written = 0;
        }
        playlistFileFree(file);
        // The message below then reads "0 tracks written to ''", as it does when there was nothing
        // to save.
        if (!saved) name.clear();
    }
    post(status, user,
         std::to_string(written) + " track" + textPlural(written) + " written to '" + name + "'");
    return written;
}
