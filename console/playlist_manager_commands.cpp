// `plm`: the set of playlists by text. Playlists are numbered from 1 in
// slot order and written "#2".
#include <cstdio>

#include "console/console_internal.h"
#include "media/player_session.h"
#include "pages/playlist_page.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/text.h"
#include "ui/notices.h"

namespace {
// Runs the `plm` subcommands, which create, show, copy, move, save and delete whole playlists.
// cmdPlaylistManager splits the line into a PlmContext and picks the handler; typed numbers become
// slots through nthPlaylistSlot. The library's playingPlaylist and displayedPlaylist are slot
// indices, so deleting a playlist has to correct both as later slots move down. Commands that
// change which playlist is displayed go through followPlaylistSlot and then move the playlists
// shelf.
constexpr int kNewPlaylistMetaLast = 8;

struct PlmContext {
    AppState* state;
    // The dispatcher returns on a null manager before a handler runs, so handlers use it
    // unchecked.
    PlaylistManager* manager;
    std::string text;  // the arguments after the subcommand word
    std::vector<std::string> words;
};

void statusSink(void* user, const char* text) {
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // is.
    postStatus(&static_cast<AppState*>(user)->ui, "%s", text);
}

// Two playlist numbers #a #b, both in 1..total and different: their slots.
bool twoPlaylists(PlmContext& c, int* slotA, int* slotB) {
    // Callers get slots, not the typed numbers, and may use them only when the result is true.
    long a = 0, b = 0;
    const int total = playlistManagerGetTotal(c.manager);
    if (c.words.size() < 3 || !parseHashNumber(c.words[1], &a) ||
        !parseHashNumber(c.words[2], &b) || a < 1 || b < 1 || a > total || b > total || a == b)
        return false;
    *slotA = nthPlaylistSlot(c.state, a);
    *slotB = nthPlaylistSlot(c.state, b);
    return *slotA >= 0 && *slotB >= 0;
}

// Deleting one playlist: playback stops when it plays, and the display moves
// to the next playlist when it is shown.
void deletePlaylist(PlmContext& c, int slot) {
    Playlist* playlist = playlistManagerGet(c.manager, slot);
    if (playlist == nullptr) return;
    if (slot == c.state->library.playingPlaylist) {
        // The slot is cleared before the stop, and the -1 also keeps the shift further down from
        // touching it.
        c.state->library.playingPlaylist = -1;
        playerStopForExit(c.state);
    }
    if (slot == c.state->library.displayedPlaylist) {
        // Later slots move down by one when this one goes.
        const int next = playlistManagerNext(c.manager, slot);
        // With slot 2 shown and deleted, the next playlist is in slot 3 and will be in slot 2
        // afterwards, hence the minus one. Deleting the last one leaves -1.
        c.state->library.displayedPlaylist = next < 0 ? -1 : next - 1;
    } else if (c.state->library.displayedPlaylist > slot) {
        c.state->library.displayedPlaylist -= 1;
    }
    // With slot 3 playing and slot 1 deleted, the same playlist is found in slot 2.
    if (c.state->library.playingPlaylist > slot) c.state->library.playingPlaylist -= 1;
    // The deletion comes last, because the search for the next playlist needs the slots as they
    // were.
    playlistManagerDelete(c.manager, playlist);
}

void plmDelete(PlmContext& c) {
    if (c.words.size() < 2) return;
    if (c.words[1] == "*") {
        // Playback stops before the first playlist is deleted and before the manager's lock is
        // taken.
        if (c.state->library.playingPlaylist >= 0) playerStopForExit(c.state);
        playlistManagerLock(c.manager);
        c.state->library.playingPlaylist = -1;
        c.state->library.displayedPlaylist = -1;
        // Running from the top down, a deletion cannot move a playlist that is still to be visited
        // into another slot.
        for (int slot = playlistManagerCapacity(c.manager) - 1; slot >= 0; --slot) {
            Playlist* playlist = playlistManagerGet(c.manager, slot);
            if (playlist != nullptr) playlistManagerDelete(c.manager, playlist);
        }
        playlistManagerUnlock(c.manager);
        refreshPlaylistsShelf(c.state, 0);
        return;
    }
    long a = 0, b = 0;
    if (!parseHashRange(c.words[1], &a, &b) || a < 1 || b < a) return;
    // The range is cut to the playlists there are before anything goes.
    const long total = playlistManagerGetTotal(c.manager);
    if (a > total) return;
    if (b > total) b = total;
    // The highest number goes first, so the lower numbers still name the same playlists: "#2-#4"
    // deletes 4, 3 and 2.
    for (long n = b; n >= a; --n) deletePlaylist(c, nthPlaylistSlot(c.state, n));
}

void plmPrune(PlmContext& c) {
    int total = 0, playlists = 0;
    for (int slot = playlistManagerFirst(c.manager); slot >= 0;
         slot = playlistManagerNext(c.manager, slot)) {
        Playlist* playlist = playlistManagerGet(c.manager, slot);
        if (playlist == nullptr) continue;
        // Counts the playlists looked at, including those that lost nothing, for the closing
        // message.
        ++playlists;
        const int removed = playlistPrune(playlist, true);
        if (removed <= 0) continue;
        total += removed;
        char name[kTextMax];
        postStatus(&c.state->ui, "%i item%s removed from playlist '%s'", removed,
                   textPlural(removed), playlistGetName(playlist, name, sizeof name));
    }
    postStatus(&c.state->ui, "%i item%s removed from %i playlist%s", total, textPlural(total),
               playlists, textPlural(playlists));
}

// Copies every track of `from` to the end of `to`, skipping those `to`
// already holds when noDuplicates. Returns the tracks copied.
int copyAll(Playlist* from, Playlist* to, bool noDuplicates) {
    int copied = 0;
    const int count = playlistGetCount(from);
    for (int i = 0; i < count; ++i) {
        // The check runs against `to` as it stands at that moment, so tracks copied earlier in
        // this loop count as held too.
        if (noDuplicates && playlistHashToIndex(to, playlistGetHash(from, i)) >= 0) continue;
        if (copyTrack(from, i, to) < 0) break;
        ++copied;
    }
    return copied;
}

void plmCopy(PlmContext& c, bool merge) {
    int a = 0, b = 0;
    if (!twoPlaylists(c, &a, &b)) return;
    // After the subcommand word, the two playlist numbers are skipped and the rest is searched for
    // "nodup".
    const std::string rest = textAfterWords(c.text, 2);
    const bool noDuplicates = rest.find("nodup") != std::string::npos;
    if (!rest.empty()) {
        std::printf("opt %i '%s'\n", noDuplicates ? 1 : 0, rest.c_str());
        std::fflush(stdout);
    }
    const int copied =
        copyAll(playlistManagerGet(c.manager, a), playlistManagerGet(c.manager, b), noDuplicates);
    if (merge) {
        // The source survives a merge that copied nothing, for instance when "nodup" skipped all
        // its tracks. After a deletion slot b may have moved down, so the shelf is refreshed
        // without naming a slot.
        if (copied > 0) deletePlaylist(c, a);
        refreshPlaylistsShelf(c.state, -1);
    } else {
        refreshPlaylistsShelf(c.state, b);
    }
}

void plmNew(PlmContext& c) {
    std::string name = stripSpaces(c.text);
    if (name.empty()) name = "untitled";
    Playlist* playlist = playlistManagerCreate(c.manager, name.c_str());
    if (playlist == nullptr) return;
    const int slot = playlistManagerIndexOf(c.manager, playlist);
    followPlaylistSlot(c.state, slot);
    refreshPlaylistsShelf(c.state, slot);
}

// Displays the playlist in `slot`; with none there (past either end) the
// display falls back to the first playlist.
void plmShow(PlmContext& c, int slot) {
    if (playlistManagerGet(c.manager, slot) == nullptr) {
        c.state->library.displayedPlaylist = -1;
        // Called for its effect, not its result: with the displayed slot at -1 it is left to pick
        // a playlist, and the slot it settled on is read back below.
        consoleDisplayed(c.state);
        slot = c.state->library.displayedPlaylist;
    }
    followPlaylistSlot(c.state, slot);
    refreshPlaylistsShelf(c.state, slot);
}

void plmDump(PlmContext& c) {
    // The lock is held over the whole listing, so count, slots and names belong to the same state.
    // The slots printed start at 0, unlike typed numbers.
    playlistManagerLock(c.manager);
    const int total = playlistManagerGetTotal(c.manager);
    for (int slot = 0; slot < total; ++slot) {
        Playlist* playlist = playlistManagerGet(c.manager, slot);
        char name[kTextMax] = "";
        if (playlist != nullptr) playlistGetName(playlist, name, sizeof name);
        postStatus(&c.state->ui, "%i (%i) '%s'", slot, playlistGetCount(playlist), name);
    }
    playlistManagerUnlock(c.manager);
}

void plmNumber(PlmContext& c, long n) {
    if (n < 1 || n > playlistManagerGetTotal(c.manager)) return;
    const int slot = nthPlaylistSlot(c.state, n);
    Playlist* playlist = playlistManagerGet(c.manager, slot);
    if (playlist == nullptr) return;
    followPlaylistSlot(c.state, slot);
    refreshPlaylistsShelf(c.state, slot);
    playlistPageRequestMeta(c.state, playlist, 0, kNewPlaylistMetaLast);
    showIfOpen(c.state, kPagePlaylist);
}
}  // namespace

QRB_COMMAND(cmdPlaylistManager) {
    (void)arg1, (void)arg2;
    const std::string all = argText(args, length);
    PlmContext c{state, state->library.playlists, textAfterWords(all, 1), splitWords(all)};
    if (c.words.empty()) {
        showIfOpen(state, kPagePlaylists);
        return;
    }
    if (c.manager == nullptr) return;
    const std::string& sub = c.words[0];
    int a = 0, b = 0;
    long n = 0;
    if (sub == "del" || sub == "delete") {
        plmDelete(c);
    } else if (sub == "prune") {
        plmPrune(c);
    } else if (sub == "move") {
        // The shelf moves along to slot b, where the playlist was sent, and only if the move
        // succeeded.
        if (twoPlaylists(c, &a, &b) && playlistManagerMove(c.manager, a, b) != 0)
            refreshPlaylistsShelf(state, b);
    } else if (sub == "swap") {
        if (twoPlaylists(c, &a, &b) && playlistManagerSwap(c.manager, a, b))
            refreshPlaylistsShelf(state, -1);
    } else if (sub == "save") {
        const std::string file = unquotePath(stripSpaces(c.text));
        if (!file.empty())
            m3uSaveSplit(c.manager, state->library.tagStore, file.c_str(), statusSink, state);
    } else if (sub == "new") {
        plmNew(c);
    } else if (sub == "merge") {
        plmCopy(c, true);
    } else if (sub == "copy") {
        plmCopy(c, false);
    } else if (sub == "first") {
        plmShow(c, playlistManagerFirst(c.manager));
    } else if (sub == "last") {
        // Capacity is one past the highest slot, so the first playlist found going back from there
        // is the last one.
        plmShow(c, playlistManagerPrev(c.manager, playlistManagerCapacity(c.manager)));
    } else if (sub == "forward" || sub == "next") {
        // At the end of the list the search finds nothing, and plmShow falls back to the first
        // playlist.
        plmShow(c, playlistManagerNext(c.manager, state->library.displayedPlaylist));
    } else if (sub == "back" || sub == "prev") {
        plmShow(c, playlistManagerPrev(c.manager, state->library.displayedPlaylist));
    } else if (sub == "dump") {
        plmDump(c);
    } else if (parseHashNumber(sub, &n)) {
        // Subcommand names were tried before this, so a bare "#2" displays the second playlist and
        // other words do nothing.
        plmNumber(c, n);
    }
}
