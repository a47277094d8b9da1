/*
 * Turns a finished console line into a command, a jump to a numbered track or playlist, or a
 * free-text search. submitConsoleLine trims the line and sends text after "#" to dispatchCommand,
 * which treats a leading digit as a number and otherwise looks the first word up in the table
 * filled by registerCommand. That table has no gaps, so a lookup may stop at the first unused
 * slot. Handlers ask to leave the console through leaveRequested, which is cleared before each
 * line and read after the command has run.
 */
#include "console/console.h"

#include <cstring>
#include <new>

#include "console/console_internal.h"
#include "media/media_open.h"
#include "pages/playlist_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/text.h"
#include "ui/text16.h"

// The position is the id: "title" is 0 and "path" is 20. A name added or moved here must match
// TagId and kTagNameCount.
const char* const kTagNames[kTagNameCount] = {
    "title",     "artist",  "genre",   "copyright", "album",    "track",      "description",
    "rating",    "date",    "setting", "url",       "language", "nowplaying", "publisher",
    "encodedby", "artpath", "trackid", "length",    "filename", "playlist",   "path",
};

int tagNameToId(const std::string& word) {
    for (int i = 0; i < kTagNameCount; ++i)
        if (textEqualFold(word.c_str(), kTagNames[i])) return i;
    return -1;
}

Console* consoleNew() {
    // The parentheses zero the whole record, which registerCommand and the lookups rely on:
    // commandCount starts at 0 and every inUse is 0.
    return new (std::nothrow) Console();
}

void consoleFree(Console* console) {
    delete console;
}

namespace {
// Widens byte by byte, so only ASCII names come out as written. The cut leaves room for the
// closing zero.
void copyName(char16_t* dst, const std::string& src) {
    size_t n = src.size();
    if (n > kCommandNameUnits - 1) n = kCommandNameUnits - 1;
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>(src[i]);
    dst[n] = 0;
}

// The typed word is not zero-terminated, so its length bounds the comparison, and a length of 16
// or more is refused before it could read past the name. The last test demands a whole match:
// "vol" does not match "volume". An empty name is refused, or "#:" would match any command without
// an alias.
bool nameEquals(const char16_t* name, const char16_t* word, int length) {
    if (name[0] == 0 || length >= kCommandNameUnits) return false;
    for (int i = 0; i < length; ++i)
        if (name[i] != word[i]) return false;
    return name[length] == 0;
}

bool isSpace16(char16_t c) {
    return c == u' ';
}

// A number typed after "#": a playlist on the library pages, else a track of
// the displayed playlist.
void jumpToNumber(AppState* state, long n) {
    const PageId page = currentPage(state);
    if (page == kPagePlaylists || page == kPagePlaylistsShelf) {
        if (n < 1 || n > playlistTotal(state)) return;
        // Typed numbers start at 1, so 1 passes -1 and 3 passes 1. A negative result leaves the
        // display as it was.
        const int slot = playlistManagerNext(state->library.playlists, static_cast<int>(n) - 2);
        if (slot >= 0) followPlaylistSlot(state, slot);
        return;
    }
    Playlist* playlist = consoleDisplayed(state);
    if (playlist == nullptr || n < 1 || n > playlistGetCount(playlist)) return;
    const int index = static_cast<int>(n) - 1;
    setViewSelected(playlist, index);
    playlistPageScrollTo(state, index);
    followSelectedTrack(state);
    if (page == kPagePrimaryControl) {
        // Playing a track makes it the playing one of its playlist, as every
        // other way of playing it does.
        state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, playlist);
        setViewPlaying(playlist, index);
        playEntry(state, playlist, index);
    } else {
        // Other pages do not start playback; they ask for metadata from the chosen track onwards.
        playlistPageRequestMeta(state, playlist, index, index + 10);
    }
}
}  // namespace

bool registerCommand(Console* console, const char* text, CommandHandler handler, AppState* state,
                     int32_t arg1, int32_t arg2) {
    if (console == nullptr || text == nullptr) return false;
    console->commandCount += 1;
    if (console->commandCount >= kCommandSlots) return false;
    // The count was raised first, so the first command takes slot 0 and the 63rd slot 62.
    CommandEntry& entry = console->commands[console->commandCount - 1];
    std::vector<std::string> tokens;
    std::string token;
    // The closing zero is handled as a separator too, so the last word is stored before the loop
    // ends. Runs of spaces and commas yield no empty words: "volume, vol" gives a name and an
    // alias, and further words are dropped.
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == ',' || *p == '\0') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
            if (*p == '\0') break;
        } else {
            token.push_back(*p);
        }
    }
    copyName(entry.name, tokens.size() > 0 ? tokens[0] : std::string());
    copyName(entry.alias, tokens.size() > 1 ? tokens[1] : std::string());
    entry.handler = handler;
    entry.state = state;
    entry.arg1 = arg1;
    entry.arg2 = arg2;
    entry.inUse = 1;
    return true;
}

int submitConsoleLine(Console* console, const char16_t* line, int length, AppState* state) {
    if (console == nullptr || line == nullptr || length < 0) return 1;
    // Cleared first, so that an earlier line's request cannot close the console after this one.
    console->leaveRequested = 0;
    int first = 0, end = length;
    while (first < end && isSpace16(line[first])) ++first;
    while (end > first && isSpace16(line[end - 1])) --end;
    const char16_t* text = line + first;
    const int n = end - first;

    if (n > 0 && text[0] == u'#' && length > 1) {
        dispatchCommand(console, state, text + 1, n - 1);
        return console->leaveRequested ? 0 : 1;
    }
    // Tests the untrimmed line: only a lone ";" leaves console mode, while " ;" is searched for as
    // text.
    if (length == 1 && line[0] == u';') return 0;
    if (n > 0 && text[0] == u':') return 1;  // a line `list` filled is left alone
    if (n == 0) return 1;

    const std::string words = text16ToUtf8(text, static_cast<size_t>(n));
    const PageId page = currentPage(state);
    if (page == kPagePlaylists || page == kPagePlaylistsShelf)
        searchAllPlaylists(state, state->library.playlists, -1, words);
    else
        searchDisplayed(state, -1, words);
    return 1;
}

void dispatchCommand(Console* console, AppState* state, const char16_t* text, int length) {
    if (console == nullptr || text == nullptr || length <= 0) return;
    // Digits are tested before the table, so a command whose name starts with one could not be
    // reached.
    if (text[0] >= u'0' && text[0] <= u'9') {
        jumpToNumber(state, parseBaseZero(text, length));
        return;
    }
    int wordEnd = 0;
    while (wordEnd < length && text[wordEnd] != u' ' && text[wordEnd] != u':') ++wordEnd;
    // One separator is skipped and then any spaces, so "volume:50" and "volume  50" both pass
    // "50".
    int argStart = wordEnd < length ? wordEnd + 1 : length;
    while (argStart < length && isSpace16(text[argStart])) ++argStart;
    // Points into the typed line and is not terminated, so handlers must go by the length.
    const char16_t* args = argStart < length ? text + argStart : nullptr;
    const int argLength = argStart < length ? length - argStart : 0;

    for (const CommandEntry& entry : console->commands) {
        if (!entry.inUse) break;
        // The first entry whose name or alias matches wins and ends the search; an unknown word
        // does nothing. The handler gets the state stored at registration, not the one passed in
        // here.
        if (nameEquals(entry.name, text, wordEnd) || nameEquals(entry.alias, text, wordEnd)) {
            if (entry.handler != nullptr)
                entry.handler(args, argLength, entry.state, entry.arg1, entry.arg2);
            return;
        }
    }
}
