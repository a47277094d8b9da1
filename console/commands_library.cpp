// Commands on the library: metadata statistics and retrieval, artwork,
// loading paths, searching and sorting.
#include "console/console_internal.h"
#include "hook/hook.h"
#include "media/meta_worker.h"
#include "pages/playlist_page.h"
#include "platform/platform.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/notices.h"

namespace {
constexpr size_t kShortWordLength = 3;  // sort words this short are ignored
}  // namespace

QRB_COMMAND(cmdStats) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    metaWorkerStats(state, playlistPageWorker(state));
}

// Pending requests are cancelled after the store's artwork is flushed, and each playlist's
// coverHash is zeroed so that none still refers to flushed art. The worker may be null, and so may
// the playlist manager.
QRB_COMMAND(cmdFlushArt) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    artFlush(state->library.tagStore);
    MetaWorker* worker = playlistPageWorker(state);
    if (worker != nullptr) cancelMetaRequests(worker, kMetaMaskAll, false);
    if (state->library.playlists != nullptr) {
        // The manager's lock is held for the whole walk, because the slots are read and written
        // directly; a slot may be null.
        playlistManagerLock(state->library.playlists);
        for (Playlist* playlist : state->library.playlists->slots)
            if (playlist != nullptr) playlist->coverHash = 0;
        playlistManagerUnlock(state->library.playlists);
    }
    postStatus(&state->ui, "artwork flushed");
}

QRB_COMMAND(cmdGetMeta) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    Playlist* playlist = consoleDisplayed(state);
    if (playlist == nullptr) {
        postStatus(&state->ui, "no available playlists found");
        return;
    }
    char name[kTextMax];
    playlistGetName(playlist, name, sizeof name);
    const int count = playlistGetCount(playlist);
    // An empty playlist has to stop here, since the request below would otherwise run from 0 to
    // -1.
    if (count == 0) {
        postStatus(&state->ui, "playlist '%s' is empty", name);
        return;
    }
    postStatus(&state->ui, "initiating meta retrieval for %i trks in playlist '%s'", count, name);
    mHookOff();
    platSleepMs(20);
    // The last index is inclusive: 12 tracks are asked for as 0 to 11.
    playlistPageRequestMeta(state, playlist, 0, count - 1);
    metaWorkerStats(state, playlistPageWorker(state));
}

QRB_COMMAND(cmdLoad) {
    (void)arg1, (void)arg2;
    const std::string path = stripSpaces(argText(args, length));
    if (!path.empty()) consoleLoadPath(state, path, true);
}

// The first word names the field and the rest is the text: "genre jazz" gives field 2 and "jazz".
// An unknown field or a missing text ends the command without a message.
QRB_COMMAND(cmdSearch) {
    (void)arg1, (void)arg2;
    const std::string text = argText(args, length);
    const std::vector<std::string> words = splitWords(text);
    if (words.empty()) return;
    const int field = tagNameToId(words[0]);
    const std::string what = textAfterWords(text, 1);
    if (field < 0 || what.empty()) return;
    postStatus(&state->ui, "searching for %s: %s", kTagNames[field], what.c_str());
    const PageId page = currentPage(state);
    int found;
    if (page == kPagePlaylists || page == kPagePlaylistsShelf)
        found = searchAllPlaylists(state, state->library.playlists, field, what);
    else
        found = searchDisplayed(state, field, what);
    // A negative result means no match and posts nothing; the message repeats the searched text,
    // not the track found.
    if (found >= 0) postStatus(&state->ui, "found %s: %s", kTagNames[field], what.c_str());
}

QRB_COMMAND(cmdSort) {
    (void)arg2;
    const std::vector<std::string> words = splitWords(argText(args, length));
    if (words.empty() || words[0].size() <= kShortWordLength) return;
    int field = tagNameToId(words[0]);
    // An unknown word sorts by path, but the length test comes first: "abc" does nothing, while
    // "abcd" sorts by path. arg1 goes to playlistSort unchanged.
    if (field < 0) field = kTagPath;
    Playlist* playlist = consoleDisplayed(state);
    if (playlist != nullptr) playlistSort(playlist, state->library.tagStore, field, arg1);
}
