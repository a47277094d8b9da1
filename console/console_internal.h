// What the console's command files share: argument texts, numbers, the
// displayed playlist, page moves, and every handler of the command table.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "core/pages.h"

struct Playlist;

// ---------------------------------------------------------------------------
// Arguments

/** The UTF-8 form of a handler's argument text ("" for none). */
std::string argText(const char16_t* args, int length);
/** The text without leading and trailing spaces. */
std::string stripSpaces(const std::string& text);
/** A path as typed, without one pair of quotes ("..." or '...') around the
 *  whole of it, as a shell would want a path with spaces written. */
std::string unquotePath(const std::string& path);
/** The words of text, split at spaces (empty words dropped). */
std::vector<std::string> splitWords(const std::string& text);
/** The text after the first `count` words, leading spaces skipped. */
std::string textAfterWords(const std::string& text, int count);
/** A whole decimal number (sign allowed); false for anything else. */
bool parseDecimal(const std::string& word, long* out);
/** A whole decimal number (sign allowed) where one too large for a long
 *  gives LONG_MAX (LONG_MIN when negative); false for anything else. */
bool parseDecimalSaturated(const std::string& word, long* out);
/** A number read as wcstol with base 0 reads it: "0x" hexadecimal, a
 *  leading 0 octal, else decimal; reading stops at the first character that
 *  does not fit; saturates. */
long parseBaseZero(const char16_t* text, int length);
/** "#n": true with n when the word is "#" and a decimal number. */
bool parseHashNumber(const std::string& word, long* out);
/** "#a-b" or "#a": a range (b = a for a single number). "#a-#b" too. */
bool parseHashRange(const std::string& word, long* first, long* last);

// ---------------------------------------------------------------------------
// The library and the pages

/** The displayed playlist (the first one when that slot is empty), or null. */
Playlist* consoleDisplayed(AppState* state);
/** Slot of the n-th playlist in slot order (1-based), -1 when none (also
 *  for any n past the number of playlists). */
int nthPlaylistSlot(AppState* state, long n);
/** Number of playlists in the library. */
int playlistTotal(AppState* state);
/** The playlist's selected and playing indices (-1 none). */
int viewSelected(Playlist* playlist);
int viewPlaying(Playlist* playlist);
void setViewSelected(Playlist* playlist, int index);
void setViewPlaying(Playlist* playlist, int index);
/** Copies track `index` of `from` to the end of `to`: its path and title.
 *  Returns the new index, -1 on failure. */
int copyTrack(Playlist* from, int index, Playlist* to);

/** Shows the page when it is built; otherwise nothing happens. */
void showIfOpen(AppState* state, PageId page);
/** Clears the overlay and shows the page when it is built. */
void showAloneIfOpen(AppState* state, PageId page);
/** Sets the overlay when that page is built. */
void overlayIfOpen(AppState* state, PageId page);

/** The displayed playlist becomes the one in `slot` (the manager's
 *  selection too), and the Playlists page and the playlists shelf move to
 *  it. */
void followPlaylistSlot(AppState* state, int slot);
/** The album shelf follows the displayed playlist's selected track: it
 *  glides there while shown, else it stands there when it is shown. */
void followSelectedTrack(AppState* state);
/** The playlists shelf rebuilds its covers (slot -1: where it is). */
void refreshPlaylistsShelf(AppState* state, int slot);

/** Adds a file, folder, playlist file or stream address to the displayed
 *  playlist as the `load` command does; plays it when `play`. */
void consoleLoadPath(AppState* state, const std::string& path, bool play);

// ---------------------------------------------------------------------------
// Handlers of the command table

#define QRB_COMMAND(name) \
    void name(const char16_t* args, int length, AppState* state, int32_t arg1, int32_t arg2)

// Playback
QRB_COMMAND(cmdSeekBy);
QRB_COMMAND(cmdTime);
QRB_COMMAND(cmdVolume);
QRB_COMMAND(cmdSleep);
QRB_COMMAND(cmdPlay);
QRB_COMMAND(cmdTransport);
QRB_COMMAND(cmdTitle);
QRB_COMMAND(cmdChapter);
QRB_COMMAND(cmdNextChapter);
QRB_COMMAND(cmdPreviousChapter);
QRB_COMMAND(cmdRandom);
QRB_COMMAND(cmdGetLengths);

// Picture, display and program
QRB_COMMAND(cmdVisual);
QRB_COMMAND(cmdAspect);
QRB_COMMAND(cmdRgbSwap);
QRB_COMMAND(cmdFps);
QRB_COMMAND(cmdIdle);
QRB_COMMAND(cmdSkin);
QRB_COMMAND(cmdArtSize);
QRB_COMMAND(cmdMouse);
QRB_COMMAND(cmdDisplay);
QRB_COMMAND(cmdSnapshot);
QRB_COMMAND(cmdExit);
QRB_COMMAND(cmdQuit);
QRB_COMMAND(cmdAbout);
QRB_COMMAND(cmdList);

// Pages. A page command opens its page only once that page is built.
QRB_COMMAND(cmdClose);
QRB_COMMAND(cmdOpen);
QRB_COMMAND(cmdPlaying);
/** Shows page P. */
template <PageId P>
QRB_COMMAND(cmdShowPage) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    showIfOpen(state, P);
}
/** Clears the overlay and shows page P. */
template <PageId P>
QRB_COMMAND(cmdShowAlone) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    showAloneIfOpen(state, P);
}
/** Shows page P as the overlay. */
template <PageId P>
QRB_COMMAND(cmdShowOverlay) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    overlayIfOpen(state, P);
}
/** The video page with scene P as its overlay. */
template <PageId P>
QRB_COMMAND(cmdShowScene) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    if (!pageIsOpen(state, P)) return;
    showPage(state, kPageVideo);
    setOverlay(state, P);
}

// Library
QRB_COMMAND(cmdStats);
QRB_COMMAND(cmdFlushArt);
QRB_COMMAND(cmdGetMeta);
QRB_COMMAND(cmdLoad);
QRB_COMMAND(cmdSearch);
QRB_COMMAND(cmdSort);
QRB_COMMAND(cmdPlaylist);
QRB_COMMAND(cmdPlaylistManager);
