/*
 * Keeps one small text record, a fixed header line followed by key=value lines, and turns it back
 * into a paused track. Saving asks the player for its state, track and time, so it has to run
 * while the track is still loaded; otherwise the record is removed instead of written. Cueing
 * reads the record, compares its path with the library entry at the same playlist and index, and
 * hands the position to the player before the track is opened.
 */
#include "media/resume.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/play_state.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "media/media_path.h"
#include "media/player_session.h"
#include "platform/fs_replace.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/text.h"

namespace {
// resumeRead compares the whole first line with this text, so changing it makes existing records
// count as damaged.
const char* const kHeader = "# Quorbel: the track to resume at the next start";

// "m:ss" of a play time, as the media controls show it.
std::string clockText(int64_t ms) {
    // Part seconds are dropped and minutes are not split into hours: 61999 ms gives "1:01" and
    // 3725000 ms gives "62:05".
    const long long seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

// The new record goes to a temporary file beside the old one, which is
// synced and then renamed over it: a crash leaves the old record or the new
// one, never half of either. False with errno when it could not be put in place.
bool replaceRecord(const char* recordPath, const std::string& text) {
    FsReplace save;
    if (!fsReplaceBegin(&save, recordPath)) {
        errno = save.error;
        return false;
    }
    bool ok = fsWriteAll(save.fd, text) && fsync(save.fd) == 0;
    // The first error is kept here because close and fsReplaceFinish may change errno before the
    // caller prints it.
    int error = ok ? 0 : errno;
    // A failed close counts as a failed write, so the old record is not replaced by doubtful data.
    if (close(save.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (fsReplaceFinish(&save, ok)) return true;
    errno = error != 0 ? error : save.error;
    return false;
}

// Accepts a decimal number of zero or more that fills the whole text; "12x" fails because parsing
// stops at the x. On failure the value is left untouched.
bool numberOf(const std::string& text, int64_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an older error
    // would reject a good number.
    errno = 0;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < 0) return false;
    *value = n;
    return true;
}
}  // namespace

bool resumeSave(AppState* state, const char* recordPath) {
    PlayerSession* player = state->player;
    char path[kTextMax];
    int index = -1;
    const int32_t playState = player != nullptr ? player->playState.load() : kPlayStopped;
    const bool loaded = playState == kPlayPlaying || playState == kPlayPaused;
    // A path with a line break could not be read back as one line.
    if (!loaded || !mediaPlayingTrack(state, path, sizeof path, &index) || index < 0 ||
        std::strpbrk(path, "\r\n") != nullptr) {
        if (unlink(recordPath) != 0 && errno != ENOENT)
            std::fprintf(stderr, "quorbel: cannot remove %s: %s\n", recordPath,
                         std::strerror(errno));
        return true;
    }
    // While the cued track waits this is the cued place, not libvlc's 0.
    const int64_t ms = std::max<int64_t>(playerGetTimeMs(player), 0);
    // The last newline is needed too: resumeRead takes a line without one as cut off. The time was
    // raised to at least 0 because a negative position would be refused on reading.
    const std::string text = std::string(kHeader) +
                             "\nplaylist=" + std::to_string(state->library.playingPlaylist) +
                             "\ntrack=" + std::to_string(index) +
                             "\nposition=" + std::to_string(ms) + "\npath=" + path + "\n";
    if (replaceRecord(recordPath, text)) return true;
    std::fprintf(stderr, "quorbel: the place to resume could not be kept in %s: %s\n", recordPath,
                 std::strerror(errno));
    return false;
}

int resumeRemoveStaleTemporary(const char* recordPath) {
    return fsRemoveTemporaries(recordPath);
}

bool resumeRead(const char* recordPath, ResumePlace* place, std::string* why) {
    FILE* in = std::fopen(recordPath, "rb");
    if (in == nullptr) {
        *why = errno == ENOENT ? "no record" : std::strerror(errno);
        return false;
    }
    // -1 marks a number that was not found; the check after the loop then refuses the record.
    int64_t playlist = -1, track = -1, position = -1;
    bool bad = false, sawHeader = false;
    place->path.clear();
    // The 16 extra bytes hold "path=", the newline and the terminator around the longest path
    // resumeSave can write.
    char line[kTextMax + 16];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        std::string text(line);
        if (text.empty() || text.back() != '\n') {  // too long, or cut off
            bad = true;
            break;
        }
        text.pop_back();
        if (!sawHeader) {
            sawHeader = text == kHeader;
            if (!sawHeader) break;
            continue;
        }
        // Splitting at the first '=' keeps later ones in the value: "path=/a=b.mp3" gives
        // "/a=b.mp3". Unknown keys are skipped.
        const size_t eq = text.find('=');
        const std::string key = text.substr(0, eq),
                          value = eq == std::string::npos ? "" : text.substr(eq + 1);
        if (key == "path")
            place->path = value;
        else if (key == "playlist")
            bad = bad || !numberOf(value, &playlist);
        else if (key == "track")
            bad = bad || !numberOf(value, &track);
        else if (key == "position")
            bad = bad || !numberOf(value, &position);
    }
    std::fclose(in);
    // The upper limits make the narrowing to 32 bits below lossless. On failure the path in place
    // may already be filled, so callers must not use it.
    if (!sawHeader || bad || playlist < 0 || playlist > INT32_MAX || track < 0 ||
        track > INT32_MAX || position < 0 || place->path.empty()) {
        *why = "the record is damaged";
        return false;
    }
    place->playlist = static_cast<int32_t>(playlist);
    place->track = static_cast<int32_t>(track);
    place->positionMs = position;
    return true;
}

bool resumeCue(AppState* state, const char* recordPath) {
    ResumePlace place;
    std::string why;
    if (!resumeRead(recordPath, &place, &why)) {
        std::fprintf(stderr, "quorbel: nothing to resume (%s: %s)\n", recordPath, why.c_str());
        return false;
    }
    PlaylistManager* manager = mediaPlaylists(state);
    Playlist* playlist = manager != nullptr ? playlistManagerGet(manager, place.playlist) : nullptr;
    char path[kTextMax] = "";
    if (playlist != nullptr && place.track < playlistGetCount(playlist))
        playlistGetPath(playlist, place.track, path, sizeof path);
    // A missing playlist, an index past its end and an entry with a different path all end here,
    // before any player or library state is changed.
    if (place.path != path) {
        std::fprintf(stderr, "quorbel: nothing to resume (%s: the library no longer holds it)\n",
                     recordPath);
        return false;
    }
    state->library.playingPlaylist = place.playlist;
    mediaSetPlayingIndex(playlist, place.track);
    playerCueNextOpen(state->player, place.positionMs);
    if (playEntry(state, playlist, place.track) != 1) {
        // Takes the cue back, or the next track opened would start paused at this position.
        playerCueNextOpen(state->player, -1);
        return false;
    }
    std::printf("quorbel: resumed '%s' at %s, paused\n", path, clockText(place.positionMs).c_str());
    std::fflush(stdout);
    return true;
}
