// Commands that drive playback: seeking, time, volume, the transport,
// titles and chapters, random play and the length scan.
#include <cstdio>
#include <cstdlib>

#include "console/console_internal.h"
#include "core/app_load.h"
#include "core/background_job.h"
#include "core/main_loop.h"
#include "hook/hook.h"
#include "media/media_open.h"
#include "media/player_session.h"
#include "media/sleep_timer.h"
#include "media/track_steps.h"
#include "media/vlc_ops.h"
#include "pages/playlist_page.h"
#include "pages/secondary_control_page.h"
#include "platform/platform.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"
#include "ui/draw.h"
#include "ui/notices.h"

namespace {
// Highest title or chapter number the commands accept, whatever the media holds.
constexpr int kTitleChapterMax = 100;

// Every state but stopped and ended counts as running, so a paused track can still be sought in.
bool trackRunning(PlayerSession* player) {
    const int32_t play = player->playState.load();
    return play != kPlayStopped && play != kPlayEnded;
}

// Limits a position to the 0..1 range that playerSeek is given here. The negated test also sends
// NaN to 0, which a plain "value <= 0" would let through.
float clampUnit(double value) {
    if (!(value > 0.0)) return 0.0f;
    return value > 1.0 ? 1.0f : static_cast<float>(value);
}

// Moves to `seconds` from the start, while a track with a known length runs.
void seekToSeconds(PlayerSession* player, double seconds) {
    // The length is both the divisor and the sign that seeking makes sense, so zero or less
    // returns before the division. In a 200 second track, 50 seconds becomes position 0.25.
    const int64_t length = player->lengthSec.load();
    if (!trackRunning(player) || length <= 0) return;
    playerSeek(player, clampUnit(seconds / static_cast<double>(length)));
}

// Compares the first word only, case included; later words are ignored and an empty text matches
// nothing.
bool wordIs(const std::string& text, const char* word) {
    const std::vector<std::string> words = splitWords(text);
    return !words.empty() && words[0] == word;
}

// Takes the player lock itself, so cmdTitle and cmdChapter call it before they take their own.
// Holding it across the calls keeps the chapter count in step with the title it was asked for.
void printCounts(PlayerSession* player) {
    PlayerLock lock(player);
    const int titles = vlcPlayerGetTitleCount(player);
    const int chapters = vlcPlayerGetChapterCountForTitle(player, vlcPlayerGetTitle(player));
    std::printf("Titles: %i\tChapters: %i\n", titles, chapters);
    std::fflush(stdout);
}

// Reads the length from the tag store, not from the player. A missing tag gives 0, which
// cmdGetLengths takes as "not known yet".
int lengthSeconds(TrackTagStore* store, uint32_t hash) {
    char length[64];
    if (tagGet(store, hash, kTagLength, length, sizeof length) == nullptr) return 0;
    return parseTimeText(length);
}
}  // namespace

// Seeks relative to the present position; arg1 2 means backwards, other values forwards. The typed
// number must be above zero, as the direction comes from arg1 and not from a sign.
QRB_COMMAND(cmdSeekBy) {
    (void)arg2;
    const std::string text = argText(args, length);
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    PlayerSession* player = state->player;
    if (end == text.c_str() || !(seconds > 0.0) || !trackRunning(player)) return;
    const int64_t total = player->lengthSec.load();
    if (total <= 0) return;
    // Seconds become a fraction of the track: 30 in a 300 second track is a step of 0.1. From
    // position 0.95 that gives 1.05, which clampUnit cuts to 1.0, the end.
    const double step = (arg1 == 2 ? -seconds : seconds) / static_cast<double>(total);
    playerSeek(player, clampUnit(playerGetPosition(player) + step));
}

QRB_COMMAND(cmdTime) {
    (void)arg1, (void)arg2;
    if (args == nullptr) return;
    // args has a length and need not end in a zero, so it is copied into a string that does before
    // parseTimeText reads it.
    const std::u16string text(args, static_cast<size_t>(length));
    seekToSeconds(state->player, parseTimeText(text.c_str()));
}

namespace {
// The volume the player keeps (-1 while muted) after the words that lead to
// its level, or the words for muted.
void postVolume(AppState* state, const char* level, const char* muted, int volume) {
    if (volume < 0)
        postStatus(&state->ui, "%s", muted);
    else
        postStatus(&state->ui, "%s %i", level, volume);
}
}  // namespace

QRB_COMMAND(cmdVolume) {
    (void)arg1, (void)arg2;
    const std::vector<std::string> words = splitWords(argText(args, length));
    PlayerSession* player = state->player;
    if (words.empty()) {
        postVolume(state, "volume", "volume muted", player->volume.load());
        return;
    }
    long value = 0;
    const bool number = parseDecimalSaturated(words[0], &value);
    if (!number && words[0] != "on" && words[0] != "off" && words[0] != "mute") return;
    // The player takes no volume while nothing is loaded: the one it keeps
    // is told instead of one it never took.
    if (player->playState.load() <= kPlayStopped) {
        postVolume(state, "nothing is playing: the volume stays at",
                   "nothing is playing: the volume stays muted", player->volume.load());
        return;
    }
    if (words[0] == "on") {
        playerSetVolume(player, 50);
        postStatus(&state->ui, "volume on (50%%)");
    } else if (words[0] == "off" || words[0] == "mute") {
        playerSetVolume(player, 0);
        postStatus(&state->ui, "volume muted");
    } else {
        // Far too large or small a number is as far as the volume goes.
        if (value > 1000) value = 1000;
        if (value < -1000) value = -1000;
        postVolume(state, "volume set to", "volume muted",
                   playerSetVolume(player, static_cast<int>(value)));
    }
}

// sleep: the time left; sleep off (or 0): no timer; sleep <minutes>: pause then.
QRB_COMMAND(cmdSleep) {
    (void)arg1, (void)arg2;
    // The timer belongs to the player session, so both the session and its timer may be missing.
    SleepTimer* timer = state->player != nullptr ? state->player->sleepTimer : nullptr;
    if (timer == nullptr) {
        postStatus(&state->ui, "no sleep timer");
        return;
    }
    const std::vector<std::string> words = splitWords(argText(args, length));
    const uint64_t now = sleepTimerNowMs();
    long minutes = 0;
    if (words.empty()) {
        const int64_t left = sleepTimerLeftMs(timer, now);
        char text[32];
        sleepTimerText(left, text, sizeof text);
        // A negative time left means that no timer is set; the text made from it is then not used.
        if (left < 0)
            postStatus(&state->ui, "sleep timer off");
        else
            postStatus(&state->ui, "sleep timer: pause in %s", text);
    } else if (words[0] == "off") {
        sleepTimerSet(timer, 0, now);
    } else if (parseDecimal(words[0], &minutes) && minutes >= 0 && minutes <= kSleepMaxMinutes) {
        sleepTimerSet(timer, static_cast<int32_t>(minutes), now);
    } else {
        postStatus(&state->ui, "sleep: minutes 0..%d or off", kSleepMaxMinutes);
    }
}

// Without a word this acts as the play button of the secondary control page. With a number it
// plays that track of the displayed playlist, counted from 1: "3" plays index 2. Numbers outside
// the playlist are ignored.
QRB_COMMAND(cmdPlay) {
    (void)arg1, (void)arg2;
    const std::vector<std::string> words = splitWords(argText(args, length));
    if (words.empty()) {
        secondaryControlPlay(state);
        return;
    }
    long n = 0;
    Playlist* playlist = consoleDisplayed(state);
    if (!parseDecimal(words[0], &n) || playlist == nullptr || n < 1 ||
        n > playlistGetCount(playlist))
        return;
    const int index = static_cast<int>(n) - 1;
    playlistPageScrollTo(state, index);
    // Only a result of 1 goes on to mark the playlist and track as playing. After a failed start
    // the old marks stay, though the page has already scrolled to the entry.
    if (playEntry(state, playlist, index) != 1) return;
    state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, playlist);
    setViewSelected(playlist, -1);
    playlistPageSetPlaying(state, playlist, index);
}

// One handler serves the whole transport: arg1 from the registration picks pause, stop, previous
// or next, and other values do nothing.
QRB_COMMAND(cmdTransport) {
    (void)args, (void)length, (void)arg2;
    switch (arg1) {
        case 1:
            playerTogglePause(state->player);
            break;
        case 2:
            playerStop(state->player);
            break;
        case 3:
            trackStepPrevious(state);
            break;
        case 4:
            trackStepNext(state);
            break;
        default:
            break;
    }
}

QRB_COMMAND(cmdTitle) {
    (void)arg1, (void)arg2;
    PlayerSession* player = state->player;
    long n = 0;
    const std::vector<std::string> words = splitWords(argText(args, length));
    if (words.empty()) {
        printCounts(player);
        return;
    }
    if (!parseDecimal(words[0], &n) || n < 1 || n > kTitleChapterMax) return;
    // Taken only once the number is accepted, then held so that the printed count and the change
    // of title see the same media.
    PlayerLock lock(player);
    std::printf("Setting title %i of %i\n", static_cast<int>(n), vlcPlayerGetTitleCount(player));
    std::fflush(stdout);
    // Titles are typed from 1 but libvlc counts from 0, so "2" sets title 1.
    vlcPlayerSetTitle(player, static_cast<int>(n) - 1);
}

QRB_COMMAND(cmdChapter) {
    (void)arg1, (void)arg2;
    PlayerSession* player = state->player;
    const std::vector<std::string> words = splitWords(argText(args, length));
    if (words.empty()) {
        printCounts(player);
        return;
    }
    long n = 0;
    PlayerLock lock(player);
    if (words[0] == "next") {
        playerChapterStep(player, 1);
    } else if (words[0] == "previous") {
        playerChapterStep(player, -1);
    } else if (parseDecimal(words[0], &n) && n >= 1 && n <= kTitleChapterMax) {
        std::printf("Setting chapter %i of %i\n", static_cast<int>(n),
                    vlcPlayerGetChapterCountForTitle(player, vlcPlayerGetTitle(player)));
        std::fflush(stdout);
        // The Chapter page and the media controls mark the new chapter at
        // once, not only after the next stream refresh.
        player->info.chapters.currentChapter.store(static_cast<int32_t>(n) - 1);
        playerSetChapter(player, -1, static_cast<int>(n) - 1);
    }
}

QRB_COMMAND(cmdNextChapter) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    playerChapterStep(state->player, 1);
}

QRB_COMMAND(cmdPreviousChapter) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    playerChapterStep(state->player, -1);
}

QRB_COMMAND(cmdRandom) {
    (void)arg1, (void)arg2;
    const std::string text = argText(args, length);
    if (wordIs(text, "on")) {
        state->randomPlay = 1;
        postStatus(&state->ui, "Enabled random track playback");
    } else if (wordIs(text, "off")) {
        state->randomPlay = 0;
        postStatus(&state->ui, "Disabled random track playback");
    } else if (splitWords(text).empty()) {
        postStatus(&state->ui, state->randomPlay ? "Random track playback is enabled"
                                                 : "Random track playback is disabled");
    }
}

namespace {
// The playlist in slot, while it is still the one the job was started on.
bool stillThere(AppState* state, int slot, Playlist* playlist) {
    return playlistManagerGet(state->library.playlists, slot) == playlist;
}

// Plays every track of the playlist in slot args.number whose length is
// unknown, silently, until libvlc tells its length. A job of its own: the
// console and a second launch are served meanwhile; a quit, or the playlist
// deleted, ends it.
void fetchLengths(AppState* state, const BackgroundJobArgs& args) {
    const int slot = args.number;
    Playlist* playlist = playlistManagerGet(state->library.playlists, slot);
    if (playlist == nullptr) return;
    PlayerSession* player = state->player;
    const int saved = player->volume.load();
    playerSetVolume(player, 0);
    const int count = playlistGetCount(playlist);
    int scanned = 0;
    for (int i = 0; i < count && !appQuitPending(state) && stillThere(state, slot, playlist);
         ++i, ++scanned) {
        const uint32_t hash = playlistGetHash(playlist, i);
        if (hash == 0 || lengthSeconds(state->library.tagStore, hash) != 0) continue;
        state->library.playingPlaylist = slot;
        setViewPlaying(playlist, i);
        playEntry(state, playlist, i);
        playerSetVolume(player, 0);
        int seconds = 0;
        for (int poll = 0; poll < 50 && seconds == 0 && !appQuitPending(state); ++poll) {
            platSleepMs(10);
            seconds = lengthSeconds(state->library.tagStore, hash);
        }
        if (seconds > 0)
            postStatus(&state->ui, "track %i: %is", i + 1, seconds);
        else
            postStatus(&state->ui, "track %i: failed", i + 1);
    }
    postStatus(&state->ui, "%i track%s scanned", scanned, textPlural(scanned));
    playerSetVolume(player, saved < 0 ? 0 : saved);
}
}  // namespace

QRB_COMMAND(cmdGetLengths) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    Playlist* playlist = consoleDisplayed(state);
    if (playlist == nullptr) return;
    mHookOff();
    BackgroundJobArgs job;
    job.number = playlistManagerIndexOf(state->library.playlists, playlist);
    if (!backgroundJobStart(state, kJobLengths, fetchLengths, job))
        postStatus(&state->ui, "track lengths are being fetched already");
}
