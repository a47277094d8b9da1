/*
 * Keeps the budget of one load, which nested reads share through a single PlaylistLoad that
 * playlistLoadInit must set up first. Readers ask before each file, folder or track, and the
 * answer comes from counters and the set of items already visited. Reasons for leaving something
 * out collect as bits in `cut`, which playlistLoadCutText finally turns into one message.
 */
#include "playlist/playlist_load.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "playlist/playlist.h"
#include "playlist/text.h"

void playlistLoadInit(PlaylistLoad* load, PlaylistLoadCancelFn cancelled, void* user) {
    load->maxFiles = kLoadMaxFiles;
    load->maxTracks = kLoadMaxTracks;
    load->maxFolders = kLoadMaxFolders;
    load->cancelled = cancelled;
    load->cancelUser = user;
    load->filesRead = 0;
    load->tracksAdded = 0;
    load->foldersWalked = 0;
    load->repeats = 0;
    load->refused = 0;
    load->firstRefused.clear();
    load->readError = 0;
    load->cut = 0;
    load->visited.clear();
}

bool playlistLoadGoesOn(PlaylistLoad* load) {
    // Once one of these bits is set the answer stays false and the cancel check is not asked
    // again. The other bits leave out single items and let the load go on.
    if (load->cut & (kLoadCutTracks | kLoadCutQuit | kLoadCutFull)) return false;
    if (load->cancelled && load->cancelled(load->cancelUser)) {
        load->cut |= kLoadCutQuit;
        return false;
    }
    return true;
}

bool playlistLoadEnter(PlaylistLoad* load, const char* path, unsigned kind) {
    // A file that is not there was never going to be read: a quit asked
    // meanwhile cuts nothing short.
    struct stat st;
    if (stat(path, &st) != 0) return false;
    if (!playlistLoadGoesOn(load)) return false;
    const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    // Tested before the limit, so a repeat met with the budget used up still counts as a repeat.
    // Device and inode also match a symlink or another spelling of the path, so playlists naming
    // each other cannot loop.
    if (load->visited.count(id)) {
        ++load->repeats;
        load->cut |= kLoadCutRepeats;
        return false;
    }
    const bool file = kind == kLoadCutFiles;
    int& count = file ? load->filesRead : load->foldersWalked;
    if (count >= (file ? load->maxFiles : load->maxFolders)) {
        load->cut |= kind;
        return false;
    }
    load->visited.insert(id);
    ++count;
    return true;
}

bool playlistLoadTakeTrack(PlaylistLoad* load) {
    if (load->cut & (kLoadCutTracks | kLoadCutQuit | kLoadCutFull)) return false;
    // With maxTracks 3, the third call raises the count to 3 and succeeds; the fourth sets the
    // bit. A load of exactly the limit is not reported as cut.
    if (load->tracksAdded >= load->maxTracks) {
        load->cut |= kLoadCutTracks;
        return false;
    }
    ++load->tracksAdded;
    return true;
}

bool playlistLoadFull(PlaylistLoad* load, Playlist* playlist) {
    if (!playlistLibraryFull(playlist)) return false;
    load->cut |= kLoadCutFull;
    return true;
}

void playlistLoadRefused(PlaylistLoad* load, const char* path) {
    if (load->refused++ == 0) load->firstRefused = path != nullptr ? path : "";
    load->cut |= kLoadCutRefused;
}

bool playlistLoadCutText(const PlaylistLoad* load, char* text, size_t size) {
    if (size == 0) return false;
    text[0] = '\0';
    if (!(load->cut & ~kLoadCutFull)) return false;
    std::string message = "load cut short:";
    char part[128];
    // Each part names its count once or twice with the count's plural ending.
    auto add = [&](const char* format, int value) {
        const char* s = textPlural(value);
        std::snprintf(part, sizeof part, format, value, s, s);
        if (message.back() != ':') message += ",";
        message += " ";
        message += part;
    };
    if (load->cut & kLoadCutQuit) add("quit after %d track%s", load->tracksAdded);
    if (load->cut & kLoadCutTracks) add("%d tracks (the limit)", load->maxTracks);
    if (load->cut & kLoadCutFiles) add("%d playlist files (the limit)", load->maxFiles);
    if (load->cut & kLoadCutFolders) add("%d folders (the limit)", load->maxFolders);
    if (load->cut & kLoadCutRepeats) add("%d repeated file%s or folder%s left out", load->repeats);
    if (load->cut & kLoadCutRefused) {
        add("%d track%s refused", load->refused);
        // The start of the first one, cut on a character boundary.
        const std::string& first = load->firstRefused;
        // If byte 60 continues a UTF-8 character, the cut moves back to its start: a character at
        // bytes 59 to 61 is dropped whole, leaving 59 bytes.
        size_t shown = first.size() < 60 ? first.size() : 60;
        while (shown > 0 && shown < first.size() && (first[shown] & 0xC0) == 0x80) --shown;
        message += " (paths too long: '" + first.substr(0, shown) +
                   (shown < first.size() ? "...'" : "'") + ")";
    }
    std::snprintf(text, size, "%s", message.c_str());
    return true;
}
