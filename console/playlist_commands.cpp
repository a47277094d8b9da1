// `pl` (alias `playlist`): the tracks of the displayed playlist by text.
// Tracks are numbered from 1 and written "#3"; fields by their tag names.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "console/console_internal.h"
#include "core/app_load.h"
#include "media/media_open.h"
#include "media/player_session.h"
#include "pages/playlist_page.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"
#include "ui/notices.h"
#include "ui/text16.h"

namespace {
using Words = std::vector<std::string>;

// Runs the `pl` subcommands on the tracks of the displayed playlist. cmdPlaylist splits the line
// into this context, handles "add" by itself, and returns when no playlist is displayed, so the
// handlers can use `playlist` without a null check. Handlers take short arguments from `words` and
// free text, such as titles and file names, from `text`, where spaces survive. Typed track numbers
// start at 1 and are lowered by one for the playlist calls. After a recognised subcommand the
// playlists shelf is refreshed, even when the handler refused its arguments.
struct PlContext {
    AppState* state;
    Playlist* playlist;  // the displayed one, never null
    std::string text;    // the arguments after the subcommand word
    Words words;         // every word, the subcommand first
};

// Where the playlist page comes back to after tracks went: the selection,
// else the playing track.
void resetAtSelection(PlContext& c) {
    int index = viewSelected(c.playlist);
    if (index < 0) index = viewPlaying(c.playlist);
    // With neither a selection nor a playing track the page goes back to the first track.
    playlistPageReset(c.state, c.playlist, index < 0 ? 0 : index);
}

// The field's value of track `index` for remove, extract and exclude: the
// path for kTagPath, the tag store's value otherwise.
std::string fieldValue(AppState* state, Playlist* playlist, int index, int field) {
    char value[kTextMax];
    if (field == kTagPath) return playlistGetPath(playlist, index, value, sizeof value);
    // An id outside the tag range gives an empty value, before the store is asked.
    if (field < 0 || field >= kTagCount) return std::string();
    // The tag store is looked up by the track's hash here, not by its path or index.
    const uint32_t hash = playlistGetHash(playlist, index);
    if (tagGet(state->library.tagStore, hash, field, value, sizeof value) == nullptr)
        return std::string();
    return value;
}

void plSetTitle(PlContext& c) {
    const std::string title = stripSpaces(c.text);
    const int selected = viewSelected(c.playlist);
    if (selected < 0) return;
    // The title lives in two places, the playlist entry and the tag store, and the store is
    // written only after the playlist took it.
    if (playlistSetTitle(c.playlist, selected, title.c_str(), true)) {
        char path[kTextMax];
        if (playlistGetPath(c.playlist, selected, path, sizeof path)[0] != '\0') {
            const bool set =
                tagAdd(c.state->library.tagStore, path, kTagTitle, title.c_str(), true);
            std::printf("title set %i '%s'\n", set ? 1 : 0, title.c_str());
            std::fflush(stdout);
        }
    }
    playlistPageReset(c.state, c.playlist, selected);
}

void plSetArtist(PlContext& c) {
    const int selected = viewSelected(c.playlist);
    char path[kTextMax];
    if (selected < 0 || playlistGetPath(c.playlist, selected, path, sizeof path)[0] == '\0') return;
    // Unlike the title, the artist goes to the tag store alone; the playlist entry is not changed.
    tagAdd(c.state->library.tagStore, path, kTagArtist, stripSpaces(c.text).c_str(), true);
}

void plSetName(PlContext& c) {
    const std::string name = stripSpaces(c.text);
    char old[kTextMax];
    // The old name is copied out before the renaming, since the status message shows both.
    playlistGetName(c.playlist, old, sizeof old);
    if (playlistSetName(c.playlist, name.c_str()))
        postStatus(&c.state->ui, "'%s' renamed to '%s'", old, name.c_str());
}

void plMove(PlContext& c) {
    long a = 0, b = 0;
    bool ok = false;
    // Two spellings are taken: one word such as "#5-#2", or two words such as "#5 #2".
    if (c.words.size() == 2 && c.words[1].find("-#") != std::string::npos) {
        ok = parseHashRange(c.words[1], &a, &b);
    } else if (c.words.size() > 2) {
        ok = parseHashNumber(c.words[1], &a) && parseHashNumber(c.words[2], &b);
    }
    // Numbers below 1 would turn into negative indices; "#5 #2" ends up as playlistMove(4, 1).
    if (!ok || a < 1 || b < 1) {
        postStatus(&c.state->ui, "Move failed - invalid input");
        return;
    }
    // A number no track index can be is out of range, not a smaller one cut
    // to fit.
    const bool moved = a <= INT_MAX && b <= INT_MAX &&
                       playlistMove(c.playlist, static_cast<int>(a) - 1, static_cast<int>(b) - 1);
    if (moved)
        postStatus(&c.state->ui, "Moved track %ld to position %ld", a, b);
    else
        postStatus(&c.state->ui, "Move %ld to %ld failed", a, b);
}

void plCopy(PlContext& c) {
    long a = 0, b = 0, p = 0;
    if (c.words.size() < 3 || !parseHashRange(c.words[1], &a, &b) ||
        !parseHashNumber(c.words[2], &p))
        return;
    // The count is read once, so copying into the displayed playlist itself does not stretch the
    // range while it grows.
    const int count = playlistGetCount(c.playlist);
    Playlist* target = playlistManagerGet(c.state->library.playlists, nthPlaylistSlot(c.state, p));
    // The range is not cut to fit here: "#3-#9" on 5 tracks copies nothing. A backward range
    // passes this check, but the loop below then never runs.
    if (target == nullptr || a < 1 || b < 1 || a > count || b > count) return;
    // The first failed copy ends the loop, and the tracks copied until then stay in the target.
    for (long i = a; i <= b; ++i)
        if (copyTrack(c.playlist, static_cast<int>(i) - 1, target) < 0) break;
}

void plClear(PlContext& c) {
    if (playlistManagerIndexOf(c.state->library.playlists, c.playlist) ==
        c.state->library.playingPlaylist) {
        // Playback of this playlist is given up before its tracks go, so the playing slot does not
        // keep naming a playlist that was just emptied.
        c.state->library.playingPlaylist = -1;
        playerStopForExit(c.state);
    }
    playlistClear(c.playlist);
}

void plDelete(PlContext& c) {
    if (c.words.size() < 2) return;
    const int count = playlistGetCount(c.playlist);
    long a = 0, b = 0;
    if (c.words[1] == "*") {
        // On an empty playlist this gives 1 to 0, and the removal loop does nothing.
        a = 1, b = count;
    } else if (!parseHashRange(c.words[1], &a, &b) || a < 1 || b < a || a > count) {
        return;
    }
    // The range is cut to the tracks there are before anything goes.
    if (b > count) b = count;
    // Removing from the end keeps the lower indices valid. For "#2-#9" on 5 tracks b becomes 5,
    // and indices 4, 3, 2 and 1 go in that order.
    for (long i = b; i >= a; --i) playlistRemove(c.playlist, static_cast<int>(i) - 1);
    // The selection is read again after the removal, not remembered from before it.
    resetAtSelection(c);
}

void plOption(PlContext& c) {
    const std::string sub = c.words.size() > 1 ? c.words[1] : std::string();
    const std::string track = c.words.size() > 2 ? c.words[2] : std::string();
    // The text already lacks the subcommand word, so skipping two more drops the action and the
    // track: "opt set #3 a b" leaves "a b".
    const std::string value = textAfterWords(c.text, 2);
    std::printf("'%s' '%s' '%s'\n", sub.c_str(), track.c_str(), value.c_str());
    // This test comes first because the later ones rely on a track word being there; track[0] is
    // then its first character.
    if (c.words.size() < 3) {
        std::printf("invalid input for option\n");
    } else if (sub == "set" && value.empty()) {
        std::printf("invalid value for option\n");
    } else if (track[0] != '#') {
        std::printf("invalid track\n");
    } else {
        long n = 0;
        const int count = playlistGetCount(c.playlist);
        // The upper bound also makes the cast to int below lossless, since count is an int.
        if (parseHashNumber(track, &n) && n >= 1 && n <= count) {
            const int index = static_cast<int>(n) - 1;
            if (sub == "set") {
                std::printf("pl option set %i '%s'\n", index, value.c_str());
                playlistSetOptions(c.playlist, index, value.c_str(), true);
            } else if (sub == "del") {
                std::printf("pl option del %i\n", index);
            } else if (sub == "get") {
                std::printf("pl option get #%s# #%s# #%s#, %i\n", sub.c_str(), track.c_str(),
                            value.c_str(), index);
                char options[kTextMax];
                if (playlistGetOptions(c.playlist, index, options, sizeof options) &&
                    c.state->console.record != nullptr) {
                    // The options come back on the line, ready to be edited
                    // into a "set".
                    const std::string line = "#pl opt get #" + track.substr(1) + " " + options;
                    editTypeText(&c.state->console.record->edit, utf8ToText16(line.c_str()));
                }
            }
        }
    }
    std::fflush(stdout);
}

void plSave(PlContext& c) {
    long p = 0;
    // Everything after the playlist number is the file name, so it may hold spaces without quotes.
    const std::string file = unquotePath(textAfterWords(c.text, 1));
    if (c.words.size() < 3 || !parseHashNumber(c.words[1], &p) || file.empty()) return;
    // The number picks the playlist to save, which need not be the displayed one.
    Playlist* playlist =
        playlistManagerGet(c.state->library.playlists, nthPlaylistSlot(c.state, p));
    if (playlist == nullptr) return;
    const int written = m3uSave(c.state->library.tagStore, playlist, file.c_str());
    if (written < 0)
        postStatus(&c.state->ui, "could not save '%s': %s", file.c_str(), std::strerror(errno));
    else
        postStatus(&c.state->ui, "%i track%s saved to '%s'", written, textPlural(written),
                   file.c_str());
}

void plLoad(PlContext& c) {
    long p = 0;
    const std::string file = unquotePath(textAfterWords(c.text, 1));
    if (c.words.size() < 3 || !parseHashNumber(c.words[1], &p) || file.empty()) return;
    Playlist* target = nullptr;
    // Number 0 leaves the target null and passes it on to playlistLoadFile as such; another number
    // must name an existing playlist.
    if (p != 0) {
        target = playlistManagerGet(c.state->library.playlists, nthPlaylistSlot(c.state, p));
        if (target == nullptr) return;
    }
    const int before = playlistGetCount(target);
    PlaylistLoad load;
    appLoadBegin(c.state, &load);
    const int added = playlistLoadFile(&load, c.state->library.playlists, target,
                                       c.state->library.tagStore, file.c_str());
    appLoadFinish(c.state, &load);
    if (target != nullptr && playlistGetCount(target) != before) {
        // resetAtSelection works on the context's playlist, so a copy of the context points it at
        // the loaded playlist and leaves `c` on the displayed one.
        PlContext loaded = c;
        loaded.playlist = target;
        resetAtSelection(loaded);
    }
    postStatus(&c.state->ui, " %i track%s loaded from '%s'", added, textPlural(added),
               file.c_str());
}

// Tracks whose field contains (or, for exclude, holds but does not contain)
// the text.
bool fieldMatches(PlContext& c, int index, int field, const TextNeedle& needle, bool exclude) {
    const std::string value = fieldValue(c.state, c.playlist, index, field);
    // A track with no value for the field does not count as excluded: excluding "rock" by genre
    // takes a "jazz" track but passes over an untagged one.
    if (exclude) return !value.empty() && !textContainsFold(value.c_str(), needle);
    return textContainsFold(value.c_str(), needle);
}

void plRemove(PlContext& c) {
    if (c.words.size() < 3) return;
    const int field = tagNameToId(c.words[1]);
    const std::string text = textAfterWords(c.text, 1);
    TextNeedle needle;
    // Without a usable needle the command ends before any track is tested or removed.
    if (!textNeedleInit(&needle, text.c_str())) return;
    int removed = 0;
    // Going down from the last track means a removal shifts only tracks that were already tested;
    // going up would skip the one after each removed track.
    for (int i = playlistGetCount(c.playlist) - 1; i >= 0; --i) {
        if (fieldMatches(c, i, field, needle, false) && playlistRemove(c.playlist, i)) ++removed;
    }
    // The needle holds resources of its own and is released once the loop is done with it.
    textNeedleFree(&needle);
    // The page goes back to the top only if something went; otherwise its position is kept.
    if (removed > 0) playlistPageReset(c.state, c.playlist, 0);
    char name[kTextMax];
    postStatus(&c.state->ui, "%i track%s removed from '%s'", removed, textPlural(removed),
               playlistGetName(c.playlist, name, sizeof name));
}

void plExtract(PlContext& c, bool exclude) {
    if (c.words.size() < 3) return;
    const int field = tagNameToId(c.words[1]);
    const std::string text = textAfterWords(c.text, 1);
    // The search text is also the name of the new playlist.
    Playlist* target = playlistManagerCreate(c.state->library.playlists, text.c_str());
    TextNeedle needle;
    if (target == nullptr || !textNeedleInit(&needle, text.c_str())) return;
    int copied = 0;
    // The source's count is fixed before copying begins.
    const int count = playlistGetCount(c.playlist);
    for (int i = 0; i < count; ++i) {
        if (!fieldMatches(c, i, field, needle, exclude)) continue;
        if (copyTrack(c.playlist, i, target) < 0) break;
        ++copied;
    }
    textNeedleFree(&needle);
    char source[kTextMax];
    playlistGetName(c.playlist, source, sizeof source);
    // A new playlist that received tracks becomes the displayed one and its page is shown; one
    // that stayed empty is deleted again. `c.playlist` still points at the source throughout.
    if (playlistGetCount(target) > 0) {
        followPlaylistSlot(c.state, playlistManagerIndexOf(c.state->library.playlists, target));
        playlistPageReset(c.state, target, 0);
        showPage(c.state, kPagePlaylist);
    } else {
        playlistManagerDelete(c.state->library.playlists, target);
    }
    postStatus(&c.state->ui, "%i track%s extracted to '%s' from '%s'", copied, textPlural(copied),
               text.c_str(), source);
}

// Splits the playlist by the field's value into playlists of those names;
// tracks without a value go to "_unfiltered_". Returns the playlists made.
int decompose(PlContext& c, int field) {
    PlaylistManager* manager = c.state->library.playlists;
    Playlist* unfiltered = playlistManagerCreate(manager, "_unfiltered_");
    if (unfiltered == nullptr) return 0;
    // The count starts at 1 for "_unfiltered_", which is taken back at the end if that playlist is
    // dropped. Values Rock, Jazz, Rock count 1, then 2, then 3, and end at 2.
    int created = 1;
    const int count = playlistGetCount(c.playlist);
    for (int i = 0; i < count; ++i) {
        std::string value;
        char title[kTextMax];
        // Titles are read from the playlist entry; other fields go through fieldValue.
        if (field == kTagTitle)
            value = playlistGetTitle(c.playlist, i, title, sizeof title);
        else
            value = fieldValue(c.state, c.playlist, i, field);
        // Stripped, " Rock" and "Rock" land in the same playlist, and a value of spaces counts as
        // no value.
        value = stripSpaces(value);
        Playlist* target = unfiltered;
        if (!value.empty()) {
            // The search covers the whole library, so a playlist of that name that was there
            // before receives the tracks and is not counted as created.
            target = playlistManagerFind(manager, value.c_str());
            if (target == nullptr) {
                target = playlistManagerCreate(manager, value.c_str());
                if (target == nullptr) break;
                ++created;
            }
        }
        // A failed copy ends the split; tracks already handed out stay in their playlists, and the
        // tidying below still runs.
        if (copyTrack(c.playlist, i, target) < 0) break;
    }
    if (playlistGetCount(unfiltered) == 0) {
        playlistManagerDelete(manager, unfiltered);
        --created;
    }
    return created;
}

void plDecompose(PlContext& c) {
    if (c.words.size() < 2) return;
    const int created = decompose(c, tagNameToId(c.words[1]));
    // Zero is passed over without a message; it can mean that "_unfiltered_" could not be made or
    // that nothing was new.
    if (created != 0)
        postStatus(&c.state->ui, "%i playlist%s created from '%s'", created, textPlural(created),
                   c.words[1].c_str());
}

void plPrune(PlContext& c) {
    const int pruned = playlistPrune(c.playlist, true);
    postStatus(&c.state->ui, "%i item%s removed", pruned, textPlural(pruned));
}
}  // namespace

QRB_COMMAND(cmdPlaylist) {
    (void)arg1, (void)arg2;
    const std::string all = argText(args, length);
    // The displayed playlist may still be null here; "add" and the empty line are dealt with
    // before the null check below.
    PlContext c{state, consoleDisplayed(state), textAfterWords(all, 1), splitWords(all)};
    if (c.words.empty()) {
        showIfOpen(state, kPagePlaylist);
        return;
    }
    const std::string& sub = c.words[0];
    if (sub == "add") {
        // A folder makes a playlist of its own when the library has none.
        const std::string path = stripSpaces(c.text);
        // The final false means the new tracks are added without starting playback.
        if (!path.empty()) consoleLoadPath(state, path, false);
        refreshPlaylistsShelf(state, -1);
        return;
    }
    if (c.playlist == nullptr) return;
    if (sub == "up") {
        playlistPageScrollButton(state, -1);
    } else if (sub == "down" || sub == "dn") {
        playlistPageScrollButton(state, 1);
    } else if (sub == "prune") {
        plPrune(c);
    } else if (sub == "settitle") {
        plSetTitle(c);
    } else if (sub == "setartist") {
        plSetArtist(c);
    } else if (sub == "setname") {
        plSetName(c);
    } else if (sub == "move" || sub == "mv") {
        plMove(c);
    } else if (sub == "copy" || sub == "cp") {
        plCopy(c);
    } else if (sub == "clear") {
        plClear(c);
    } else if (sub == "del" || sub == "delete") {
        plDelete(c);
    } else if (sub == "opt" || sub == "option") {
        plOption(c);
    } else if (sub == "save" || sub == "wr") {
        plSave(c);
    } else if (sub == "load" || sub == "ld") {
        plLoad(c);
    } else if (sub == "remove") {
        plRemove(c);
    } else if (sub == "extract") {
        plExtract(c, false);
    } else if (sub == "exclude") {
        plExtract(c, true);
    } else if (sub == "decompose" || sub == "decom" || sub == "split") {
        plDecompose(c);
    } else {
        // An unknown subcommand leaves early, so the shelf is not refreshed for it.
        return;
    }
    refreshPlaylistsShelf(state, -1);
}
