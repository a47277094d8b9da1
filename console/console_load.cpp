// `load`, `open` and `pl add`: a file, a folder, a playlist file or a
// stream address into the displayed playlist.
#include <sys/stat.h>
#include <unistd.h>

#include "console/console_internal.h"
#include "core/app_load.h"
#include "media/media_open.h"
#include "pages/playlist_page.h"
#include "playlist/fs_model.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/notices.h"

namespace {
// Turns one typed path into tracks of the displayed playlist and optionally starts the first new
// one. The path is unquoted and made absolute, then tried as a folder, as a playlist file, and
// last as a single track or stream address. The count taken before loading is the index of the
// first new track, which the page reset, playback and the final metadata request build on. A
// folder is the one input that works without a displayed playlist, because a playlist is then made
// for it.
constexpr int kLoadMetaLast = 32;

bool isFolder(const std::string& path) {
    struct stat st;
    // Addresses with "://" are ruled out before stat is asked; a path stat cannot find is no
    // folder either.
    return path.find("://") == std::string::npos && stat(path.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

// A relative path means the program's working folder.
std::string absolute(const std::string& path) {
    // An empty path must stay empty, or it would become the working folder itself and pass the
    // caller's empty check.
    if (path.empty() || path[0] == '/' || path.find("://") != std::string::npos) return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
}

// Every media file below the folder, in the browser's order, within the
// budget of one load.
void addFolder(AppState* state, const std::string& folder, Playlist* playlist) {
    BrowserModel model;
    browserModelInit(&model);
    setFilter(&model, kFilterMedia);
    PlaylistLoad load;
    appLoadBegin(state, &load);
    playlistLoadFolder(&load, &model, folder.c_str(), playlist, true);
    appLoadFinish(state, &load);
    // The load refers to the model, so the model is freed after the load has finished.
    browserModelFree(&model);
}

void play(AppState* state, Playlist* playlist, int index) {
    // The playing playlist and its index are recorded before playback of the entry is started.
    state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, playlist);
    setViewPlaying(playlist, index);
    playEntry(state, playlist, index);
}
}  // namespace

void consoleLoadPath(AppState* state, const std::string& typed, bool playIt) {
    const std::string path = absolute(unquotePath(typed));
    if (path.empty()) return;
    Playlist* playlist = consoleDisplayed(state);
    const int before = playlistGetCount(playlist);

    if (isFolder(path)) {
        if (playlist != nullptr) {
            addFolder(state, path, playlist);
        } else {
            Playlist* made = playlistManagerCreate(state->library.playlists, path.c_str());
            if (made == nullptr) return;
            addFolder(state, path, made);
            // A folder that yielded no tracks does not leave an empty playlist behind.
            if (playlistGetCount(made) == 0) playlistManagerDelete(state->library.playlists, made);
            return;
        }
    } else if (playlist == nullptr) {
        postStatus(&state->ui, "no playlists available");
        postStatus(&state->ui, "create a playlist first. Eg; '#plm new <name of playlist>'");
        return;
    } else if (isPlaylistFile(path.c_str())) {
        PlaylistLoad load;
        appLoadBegin(state, &load);
        const int added = playlistLoadFile(&load, state->library.playlists, playlist,
                                           state->library.tagStore, path.c_str());
        appLoadFinish(state, &load);
        if (added > 0 && playlistGetCount(playlist) > before) {
            // With 10 tracks before the load, index 10 is the first new one.
            playlistPageReset(state, playlist, before);
            if (playIt) play(state, playlist, before);
        }
    } else {
        const int index = playlistAdd(playlist, path.c_str());
        if (index < 0) return;
        // The path serves as the title of the new entry.
        playlistSetTitle(playlist, index, path.c_str(), true);
        tagAdd(state->library.tagStore, path.c_str(), kTagPath, path.c_str(), true);
        playlistPageReset(state, playlist, index);
        playlistPageScrollTo(state, index);
        if (playIt) play(state, playlist, index);
    }
    // The request starts one track before the new ones: 10 tracks before gives 9, and an empty
    // playlist gives 0.
    if (playlistGetCount(playlist) != before)
        playlistPageRequestMeta(state, playlist, before > 0 ? before - 1 : 0, kLoadMetaLast);
}
