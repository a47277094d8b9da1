#include "mpris/mpris.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/actions.h"
#include "core/notify.h"
#include "core/play_state.h"
#include "media/media_library.h"
#include "media/player_session.h"
#include "media/track_steps.h"
#include "platform/platform.h"
#include "playlist/playlist.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"

namespace {
const char* const kObjectPath = "/org/mpris/MediaPlayer2";
const char* const kRootInterface = "org.mpris.MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";
const char* const kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// The player tells of its changes; the loop also looks this often, and
// more often while a track's end settles.
constexpr int kWaitMs = 1000;
constexpr int kSettleWaitMs = 100;
// A jump whose place libvlc finds itself (a chapter) is looked for this
// often, and reported where it stands after kJumpWaitMs at the latest.
constexpr int kJumpPollMs = 20;
constexpr int64_t kJumpWaitMs = 1000;
constexpr int64_t kJumpMinMs = 400;  // less than this off the expected place is no jump
// The end of a track is followed by the next one: until then the last
// status stands, unless nothing follows within this time.
constexpr int64_t kEndSettleMs = 1000;
}  // namespace

struct MprisService {
    AppState* state = nullptr;
    sd_bus* bus = nullptr;
    sd_bus_slot* rootSlot = nullptr;
    sd_bus_slot* playerSlot = nullptr;
    PlatThread* thread = nullptr;
    std::atomic<bool> stop{false};
    MprisOpenFn open = nullptr;
    int wakeFd = -1;                       // an eventfd: the loop wakes when it is written
    std::atomic<int32_t> trackChanged{0};  // set by the player's notification
    // What the last signal said, so that only changes are sent.
    std::string status;
    int32_t volume = -2;
    uint64_t endedSinceNs = 0;  // when the play state was first seen Ended, 0 not
    // Jumps to tell as Seeked, posted by any thread (seekLock).
    std::mutex seekLock;
    int64_t seekedMs = -1;    // a jump to a known place, -1 none
    int64_t jumpFromMs = -1;  // a jump libvlc places: where playback was, -1 none
    uint64_t jumpAtNs = 0;    // when it was asked for
    bool jumpPending = false;
};

namespace {
MprisService* serviceOf(void* user) {
    return static_cast<MprisService*>(user);
}

int32_t playStateOf(const MprisService* s) {
    return s->state->player != nullptr ? s->state->player->playState.load() : kPlayStopped;
}

const char* statusText(int32_t playState) {
    if (playState == kPlayPlaying) return "Playing";
    if (playState == kPlayPaused) return "Paused";
    return "Stopped";
}

// The status the desktop is told. While one track gives way to the next
// (ended, stopped and opened again), the last one stands.
std::string statusNow(MprisService* s) {
    const int32_t play = playStateOf(s);
    PlayerSession* player = s->state->player;
    const bool changing = player != nullptr && player->changingTrack.load() > 0;
    if (play != kPlayEnded) s->endedSinceNs = 0;
    if (play == kPlayEnded && s->endedSinceNs == 0) s->endedSinceNs = platMonotonicNs();
    const bool settling =
        play == kPlayEnded && platMonotonicNs() - s->endedSinceNs < kEndSettleMs * 1000000u;
    if ((changing || settling) && !s->status.empty()) return s->status;
    return statusText(play);
}

// From the player's scale of 100 to the 0.0..1.0 of MPRIS: 55 gives 0.55. A negative volume, or no
// player, is reported as 0.0.
double volumeOf(const MprisService* s) {
    const int32_t v = s->state->player != nullptr ? s->state->player->volume.load() : 0;
    return v < 0 ? 0.0 : v / 100.0;
}

// MPRIS times are in microseconds: 200 seconds give 200000000. Without a player the length is 0,
// which seekTo takes as unknown.
int64_t lengthUs(const MprisService* s) {
    return s->state->player != nullptr ? s->state->player->lengthSec.load() * 1000000 : 0;
}

// The playing track: its path and index; false when none is loaded.
bool playingTrack(MprisService* s, std::string* path, int* index) {
    char buffer[kTextMax];
    if (playStateOf(s) == kPlayStopped) return false;
    if (!mediaPlayingTrack(s->state, buffer, sizeof buffer, index) || *index < 0) return false;
    *path = buffer;
    return true;
}

// getMetadata publishes this id and onSetPosition compares against it, so both have to build it
// here. Index 3 gives /org/quorbel/track/3.
std::string trackIdOf(int index) {
    return "/org/quorbel/track/" + std::to_string(index);
}

// The transport only arms actions; the main loop carries them out.
void arm(MprisService* s, ActionId id) {
    scheduleAction(s->state, id, 0);
}

// What a call changed directly is drawn now, not at the next frame tick
// (ten seconds off on the idle clock).
void redraw(MprisService* s) {
    eventSet(s->state->loop.tickEvent);
}

void wake(MprisService* s) {
    const uint64_t one = 1;
    if (s->wakeFd >= 0 && write(s->wakeFd, &one, sizeof one) < 0) {
        // Full or closed: the loop wakes anyway.
    }
}

int replyEmpty(sd_bus_message* m) {
    return sd_bus_reply_method_return(m, "");
}

int onRaise(sd_bus_message* m, void*, sd_bus_error*) {
    return replyEmpty(m);
}
int onQuit(sd_bus_message* m, void* user, sd_bus_error*) {
    requestQuit(serviceOf(user)->state, 0);
    return replyEmpty(m);
}
int onNext(sd_bus_message* m, void* user, sd_bus_error*) {
    arm(serviceOf(user), kActionNextTrack);
    return replyEmpty(m);
}
int onPrevious(sd_bus_message* m, void* user, sd_bus_error*) {
    arm(serviceOf(user), kActionPreviousTrack);
    return replyEmpty(m);
}
// Starts playback while nothing plays (the loaded track from its start,
// else the playing playlist's track), as a play button does.
void playFromStop(MprisService* s) {
    if (s->state->player != nullptr) trackPlayCurrent(s->state);
    redraw(s);
}

int onPlayPause(sd_bus_message* m, void* user, sd_bus_error*) {
    MprisService* s = serviceOf(user);
    const int32_t play = playStateOf(s);
    if (play == kPlayPlaying || play == kPlayPaused)
        arm(s, kActionTogglePause);
    else
        playFromStop(s);
    return replyEmpty(m);
}
int onStop(sd_bus_message* m, void* user, sd_bus_error*) {
    arm(serviceOf(user), kActionStop);
    return replyEmpty(m);
}
int onPause(sd_bus_message* m, void* user, sd_bus_error*) {
    MprisService* s = serviceOf(user);
    if (playStateOf(s) == kPlayPlaying) arm(s, kActionTogglePause);
    return replyEmpty(m);
}
int onPlay(sd_bus_message* m, void* user, sd_bus_error*) {
    MprisService* s = serviceOf(user);
    const int32_t play = playStateOf(s);
    if (play == kPlayPaused)
        arm(s, kActionTogglePause);
    else if (play != kPlayPlaying)
        playFromStop(s);
    return replyEmpty(m);
}

// Moves to `us` microseconds into the playing track (within its length).
void seekTo(MprisService* s, int64_t us) {
    const int64_t length = lengthUs(s);
    if (length <= 0 || s->state->player == nullptr) return;
    if (us < 0) us = 0;
    if (us > length) {
        arm(s, kActionNextTrack);
        return;
    }
    playerSeek(s->state->player, static_cast<float>(static_cast<double>(us) / length));
    redraw(s);
}

int onSeek(sd_bus_message* m, void* user, sd_bus_error*) {
    MprisService* s = serviceOf(user);
    int64_t offset = 0;
    const int r = sd_bus_message_read(m, "x", &offset);
    if (r < 0) return r;
    if (s->state->player != nullptr && playStateOf(s) != kPlayStopped) {
        // The offset is relative: at 30000 ms, -5000000 leads to 25000000 microseconds. A negative
        // time gives no base to add to, so the request is dropped.
        const int64_t now = playerGetTimeMs(s->state->player);
        if (now >= 0) seekTo(s, now * 1000 + offset);
    }
    return replyEmpty(m);
}

// The absolute counterpart of onSeek. The range is tested before seekTo, which would turn a
// position past the end into a jump to the next track; here such a request is ignored. It still
// gets the normal empty reply, so the client sees no error.
int onSetPosition(sd_bus_message* m, void* user, sd_bus_error*) {
    MprisService* s = serviceOf(user);
    const char* track = nullptr;
    int64_t position = 0;
    const int r = sd_bus_message_read(m, "ox", &track, &position);
    if (r < 0) return r;
    std::string path;
    int index = -1;
    // A position for another track than the playing one is ignored.
    if (position >= 0 && position <= lengthUs(s) && playingTrack(s, &path, &index) &&
        trackIdOf(index) == track)
        seekTo(s, position);
    return replyEmpty(m);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "file://" URI (empty or "localhost" host) as a local path, its percent
// escapes decoded. False for another host, a broken escape, an escaped
// zero byte or a path that is not absolute.
bool pathOfFileUri(const char* uri, std::string* path) {
    const char* rest = uri + std::strlen("file://");
    if (std::strncmp(rest, "localhost/", 10) == 0) rest += 9;
    if (*rest != '/') return false;
    path->clear();
    for (const char* p = rest; *p != '\0'; ++p) {
        if (*p != '%') {
            path->push_back(*p);
            continue;
        }
        const int high = hexValue(p[1]);
        const int low = high >= 0 ? hexValue(p[2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) return false;
        path->push_back(static_cast<char>(high * 16 + low));
        p += 2;
    }
    return true;
}

// A local path as a "file://" URI: everything but the unreserved
// characters and "/" percent-escaped.
std::string fileUriOf(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::strchr("/-._~", c) != nullptr) {
            uri.push_back(c);
        } else {
            uri.push_back('%');
            uri.push_back(kHex[u >> 4]);
            uri.push_back(kHex[u & 15]);
        }
    }
    return uri;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// What OpenUri hands on: a local file or folder that exists (a "file://"
// URI or an absolute path), or an address of another scheme, left to the
// opening to judge. Sets *why and returns false for anything else.
bool itemOfUri(const char* uri, std::string* item, const char** why) {
    *why = "not a file, folder or address Quorbel can open";
    if (std::strncmp(uri, "file://", 7) == 0) {
        if (!pathOfFileUri(uri, item)) {
            *why = "not a local file address";
            return false;
        }
    } else if (uri[0] == '/') {
        *item = uri;
    } else {
        // An address: a scheme, then "://".
        *item = uri;
        const char* separator = std::strstr(uri, "://");
        return separator != nullptr && separator != uri;
    }
    if (!exists(*item)) {
        *why = "no such file or folder";
        return false;
    }
    return true;
}

int onOpenUri(sd_bus_message* m, void* user, sd_bus_error* error) {
    MprisService* s = serviceOf(user);
    const char* uri = nullptr;
    const int r = sd_bus_message_read(m, "s", &uri);
    if (r < 0) return r;
    if (s->open == nullptr)
        return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "opening is not available");
    std::string item;
    const char* why = nullptr;
    if (!itemOfUri(uri, &item, &why))
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "%s: '%s'", why, uri);
    // Opened as the command line opens it: queued, a folder with all it
    // holds, and played.
    const int opened = s->open(s->state, item.c_str());
    redraw(s);
    if (opened <= 0)
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "nothing to play in '%s'", uri);
    return replyEmpty(m);
}

int getBool(sd_bus_message* reply, int value) {
    return sd_bus_message_append(reply, "b", value);
}

int getTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    return getBool(reply, 1);
}
int getFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
             sd_bus_error*) {
    return getBool(reply, 0);
}
int getIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "Quorbel");
}
int getUriSchemes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                  sd_bus_error*) {
    // What the command line opens too.
    return sd_bus_message_append(reply, "as", 10, "file", "http", "rtsp", "mms", "udp", "dvd",
                                 "screen", "dvb-t", "dvb-s", "dvb-c");
}
int getMimeTypes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                 sd_bus_error*) {
    return sd_bus_message_append(reply, "as", 0);
}
int getStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* user,
              sd_bus_error*) {
    // As the signals tell it: a track change is no stop.
    return sd_bus_message_append(reply, "s", statusNow(serviceOf(user)).c_str());
}
int getRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    return sd_bus_message_append(reply, "d", 1.0);
}
int getVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* user,
              sd_bus_error*) {
    return sd_bus_message_append(reply, "d", volumeOf(serviceOf(user)));
}
int setVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* user,
              sd_bus_error*) {
    double v = 0;
    const int r = sd_bus_message_read(value, "d", &v);
    if (r < 0) return r;
    MprisService* s = serviceOf(user);
    if (!(v >= 0)) v = 0;  // also NaN
    if (v > 1) v = 1;
    if (s->state->player != nullptr)
        playerSetVolumeOrKeep(s->state->player, static_cast<int>(std::lround(v * 100)));
    redraw(s);
    return 1;
}
int getPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* user,
                sd_bus_error*) {
    MprisService* s = serviceOf(user);
    int64_t ms = s->state->player != nullptr && playStateOf(s) != kPlayStopped
                     ? playerGetTimeMs(s->state->player)
                     : 0;
    return sd_bus_message_append(reply, "x", ms > 0 ? ms * 1000 : int64_t{0});
}

// sd_bus_message_append_basic takes strings as they are, numbers by address.
const void* valuePointer(const char* text) {
    return text;
}
const void* valuePointer(const int64_t& number) {
    return &number;
}

// One "{sv}" entry of the metadata with a value of one basic type.
template <typename T>
int appendEntry(sd_bus_message* reply, const char* key, const char* type, const T& value) {
    // `type` serves twice, whole as the variant's signature and by its first letter as the basic
    // type, so it must be one letter that fits `value`: "x" for an int64_t, "s" or "o" for text.
    // After an error the remaining steps are skipped and containers may stay open, so the caller
    // must give up the message.
    int r = sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(reply, "s", key);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'v', type);
    if (r >= 0) r = sd_bus_message_append_basic(reply, type[0], valuePointer(value));
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

// MPRIS wants xesam:artist as a list of strings, so it cannot go through appendEntry, which writes
// one basic value. The list holds the single artist tag.
int appendArtist(sd_bus_message* reply, const char* artist) {
    int r = sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(reply, "s", "xesam:artist");
    if (r >= 0) r = sd_bus_message_open_container(reply, 'v', "as");
    if (r >= 0) r = sd_bus_message_append(reply, "as", 1, artist);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

int getMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* user,
                sd_bus_error*) {
    MprisService* s = serviceOf(user);
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r < 0) return r;
    std::string path;
    int index = -1;
    if (!playingTrack(s, &path, &index)) {
        r = appendEntry(reply, "mpris:trackid", "o", kNoTrack);
        return r < 0 ? r : sd_bus_message_close_container(reply);
    }
    const std::string id = trackIdOf(index);
    r = appendEntry(reply, "mpris:trackid", "o", id.c_str());
    char text[kTextMax];
    Playlist* playlist = mediaPlayingPlaylist(s->state);
    if (r >= 0 && playlist != nullptr &&
        playlistGetTitle(playlist, index, text, sizeof text)[0] != '\0')
        r = appendEntry(reply, "xesam:title", "s", static_cast<const char*>(text));
    TrackTagStore* tags = mediaTagStore(s->state);
    if (r >= 0 && tags != nullptr &&
        tagGetByPath(tags, path.c_str(), kTagArtist, text, sizeof text)[0] != '\0')
        r = appendArtist(reply, text);
    if (r >= 0 && tags != nullptr &&
        tagGetByPath(tags, path.c_str(), kTagAlbum, text, sizeof text)[0] != '\0')
        r = appendEntry(reply, "xesam:album", "s", static_cast<const char*>(text));
    if (r >= 0 && tags != nullptr &&
        tagGetByPath(tags, path.c_str(), kTagArtworkUrl, text, sizeof text)[0] != '\0')
        r = appendEntry(reply, "mpris:artUrl", "s", static_cast<const char*>(text));
    const int64_t length = lengthUs(s);
    if (r >= 0 && length > 0) r = appendEntry(reply, "mpris:length", "x", length);
    if (r >= 0 && !path.empty() && path[0] == '/') {
        const std::string url = fileUriOf(path);
        r = appendEntry(reply, "xesam:url", "s", url.c_str());
    }
    return r < 0 ? r : sd_bus_message_close_container(reply);
}

// sd-bus hands a getter the user pointer plus the property's offset; with 0 in both tables it
// receives the MprisService itself. CONST promises clients a value that stays the same while the
// service is on the bus.
const sd_bus_vtable kRootVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", onRaise, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", onQuit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", getFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", getFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", getIdentity, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", getUriSchemes, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", getMimeTypes, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// The argument signatures have to match what the handlers read, such as "ox" in onSetPosition. The
// properties marked EMITS_CHANGE are the ones sendChanges names, so change both together. Position
// carries no such mark: clients have to ask for it.
const sd_bus_vtable kPlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", onNext, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", onPrevious, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", onPause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", onPlayPause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", onStop, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", onPlay, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", onSeek, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", onSetPosition, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", onOpenUri, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", getStatus, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Rate", "d", getRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumRate", "d", getRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", getRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Metadata", "a{sv}", getMetadata, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", getVolume, setVolume, 0,
                             SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Position", "x", getPosition, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoPrevious", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPlay", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPause", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanSeek", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanControl", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

void onPlayingTrack(AppState*, const Notification&, void* context) {
    MprisService* s = serviceOf(context);
    s->trackChanged.store(1);
    wake(s);
}

void onPlayerState(AppState*, const Notification&, void* context) {
    wake(serviceOf(context));
}

void onSeeked(AppState*, const Notification& note, void* context) {
    MprisService* s = serviceOf(context);
    {
        std::lock_guard<std::mutex> lock(s->seekLock);
        if (note.positionMs >= 0) {
            s->seekedMs = note.positionMs;
            s->jumpPending = false;
        } else {
            s->jumpPending = true;
            s->jumpFromMs = note.fromMs;
            s->jumpAtNs = platMonotonicNs();
        }
    }
    wake(s);
}

// Sends PropertiesChanged for what changed since the last look.
void sendChanges(MprisService* s) {
    const std::string status = statusNow(s);
    const int32_t volume = s->state->player != nullptr ? s->state->player->volume.load() : 0;
    const bool track = s->trackChanged.exchange(0) != 0;
    const char* names[4] = {nullptr, nullptr, nullptr, nullptr};
    int n = 0;
    if (status != s->status) names[n++] = "PlaybackStatus";
    if (track || status != s->status) names[n++] = "Metadata";
    if (volume != s->volume) names[n++] = "Volume";
    s->status = status;
    s->volume = volume;
    if (n > 0)
        sd_bus_emit_properties_changed_strv(s->bus, kObjectPath, kPlayerInterface,
                                            const_cast<char**>(names));
}

void emitSeeked(MprisService* s, int64_t ms) {
    sd_bus_emit_signal(s->bus, kObjectPath, kPlayerInterface, "Seeked", "x",
                       static_cast<int64_t>(ms < 0 ? 0 : ms) * 1000);
}

// Sends Seeked for the jumps made since the last look. A jump that libvlc
// places itself is told once the play time left the course it was on, or
// after kJumpWaitMs where it stands. Returns true while one is awaited.
bool sendSeeked(MprisService* s) {
    int64_t known = -1;
    int64_t fromMs = -1;
    uint64_t atNs = 0;
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(s->seekLock);
        known = s->seekedMs;
        s->seekedMs = -1;
        pending = s->jumpPending;
        fromMs = s->jumpFromMs;
        atNs = s->jumpAtNs;
    }
    if (known >= 0) emitSeeked(s, known);
    if (!pending) return false;
    PlayerSession* player = s->state->player;
    const int64_t now = player != nullptr ? playerGetTimeMs(player) : -1;
    const int64_t waited = static_cast<int64_t>((platMonotonicNs() - atNs) / 1000000u);
    const int64_t expected = fromMs + (playStateOf(s) == kPlayPlaying ? waited : 0);
    const bool moved = now >= 0 && fromMs >= 0 && std::llabs(now - expected) > kJumpMinMs;
    if (!moved && waited < kJumpWaitMs) return true;
    {
        std::lock_guard<std::mutex> lock(s->seekLock);
        if (s->jumpAtNs != atNs) return true;  // a newer jump: look again
        s->jumpPending = false;
    }
    emitSeeked(s, now);
    return false;
}

// Sleeps until the bus has something, the service is woken, or `ms` passed.
void waitForWork(MprisService* s, int ms) {
    pollfd fds[2] = {};
    fds[0].fd = sd_bus_get_fd(s->bus);
    const int events = sd_bus_get_events(s->bus);
    fds[0].events = static_cast<short>(events > 0 ? events : POLLIN);
    fds[1].fd = s->wakeFd;
    fds[1].events = POLLIN;
    uint64_t untilUs = 0;
    if (sd_bus_get_timeout(s->bus, &untilUs) >= 0 && untilUs != UINT64_MAX) {
        const uint64_t nowUs = platMonotonicNs() / 1000u;
        const int64_t busMs =
            untilUs > nowUs ? static_cast<int64_t>((untilUs - nowUs + 999) / 1000) : 0;
        if (busMs < ms) ms = static_cast<int>(busMs);
    }
    if (poll(fds, 2, ms) > 0 && (fds[1].revents & POLLIN) != 0) {
        uint64_t count = 0;
        if (read(s->wakeFd, &count, sizeof count) < 0) {
            // Nothing to take: another read was first.
        }
    }
}

void serviceMain(void* arg) {
    MprisService* s = serviceOf(arg);
    while (!s->stop.load()) {
        int r = 0;
        do {
            r = sd_bus_process(s->bus, nullptr);
        } while (r > 0 && !s->stop.load());
        if (r < 0) break;  // the bus went away: desktop control ends here
        sendChanges(s);
        const bool awaiting = sendSeeked(s);
        sd_bus_flush(s->bus);
        if (s->stop.load()) break;
        waitForWork(s, awaiting                       ? kJumpPollMs
                       : playStateOf(s) == kPlayEnded ? kSettleWaitMs
                                                      : kWaitMs);
    }
}

void releaseBus(MprisService* s) {
    sd_bus_slot_unref(s->playerSlot);
    sd_bus_slot_unref(s->rootSlot);
    if (s->bus != nullptr) sd_bus_flush_close_unref(s->bus);
    s->bus = nullptr;
    if (s->wakeFd >= 0) close(s->wakeFd);
    s->wakeFd = -1;
}
}  // namespace

MprisService* mprisStart(AppState* state, MprisOpenFn open) {
    MprisService* s = new (std::nothrow) MprisService();
    if (s == nullptr) return nullptr;
    s->state = state;
    s->open = open;
    s->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int r = sd_bus_open_user(&s->bus);
    const char* why = "no session bus";
    if (r >= 0) {
        why = "the service could not be registered";
        r = sd_bus_add_object_vtable(s->bus, &s->rootSlot, kObjectPath, kRootInterface, kRootVtable,
                                     s);
        if (r >= 0)
            r = sd_bus_add_object_vtable(s->bus, &s->playerSlot, kObjectPath, kPlayerInterface,
                                         kPlayerVtable, s);
        if (r >= 0) {
            why = "the name is taken";
            r = sd_bus_request_name(s->bus, kMprisBusName, 0);
        }
    }
    if (r >= 0) {
        s->status = statusText(playStateOf(s));
        s->volume = state->player != nullptr ? state->player->volume.load() : 0;
        notifySubscribe(state, kNotifyPlayingTrack, onPlayingTrack, s);
        notifySubscribe(state, kNotifySeeked, onSeeked, s);
        notifySubscribe(state, kNotifyPlayerState, onPlayerState, s);
        s->thread = threadStart(serviceMain, s, "qrb-mpris");
        if (s->thread == nullptr) {
            notifyUnsubscribe(state, kNotifyPlayingTrack, onPlayingTrack, s);
            notifyUnsubscribe(state, kNotifySeeked, onSeeked, s);
            notifyUnsubscribe(state, kNotifyPlayerState, onPlayerState, s);
            why = "its thread could not start";
            r = -1;
        }
    }
    if (r < 0) {
        std::fprintf(stderr, "quorbel: desktop media control is off (%s)\n", why);
        releaseBus(s);
        delete s;
        return nullptr;
    }
    return s;
}

void mprisStop(MprisService* s) {
    if (s == nullptr) return;
    s->stop.store(true);
    wake(s);
    threadJoin(s->thread);
    notifyUnsubscribe(s->state, kNotifyPlayingTrack, onPlayingTrack, s);
    notifyUnsubscribe(s->state, kNotifySeeked, onSeeked, s);
    notifyUnsubscribe(s->state, kNotifyPlayerState, onPlayerState, s);
    releaseBus(s);
    delete s;
}
