// What the Browser's action buttons do with the selection: play a file with
// the rest of its folder, play a DVD folder or a capture locator, load a
// playlist file, hand an image to the viewer.
//
// Lock order: renderMutex (the tree), then the playlist manager, then a
// playlist. Media is opened only after renderMutex is given back, so the
// panel keeps drawing while libvlc starts.
#include <cstring>
#include <string>

#include "core/app_load.h"
#include "core/background_job.h"
#include "core/pages.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "media/media_path.h"
#include "pages/browser_page_internal.h"
#include "pages/image_viewer_page.h"
#include "pages/playlist_page.h"
#include "playlist/fs_model.h"
#include "playlist/library.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/text.h"
#include "ui/notices.h"

namespace {

// Locators play as one track with a fixed title.
struct LocatorTitle {
    const char* scheme;
    const char* title;
};
const LocatorTitle kLocatorTitles[] = {
    {"screen://", "Desktop"}, {"dshow://", "DirectShow"}, {"http://", "HTTP"}, {"mms://", "MMS"},
    {"udp://", "UDP"},        {"rtsp://", "RTSP"},        {"dvd://", "DVD"},   {"dvb-t://", "DVB"},
    {"dvb-s://", "DVB"},      {"dvb-c://", "DVB"},
};

// The capture-device entry names the capture module of the system the
// tree was made for; here libvlc's Video4Linux module opens the device.
constexpr const char* kCaptureLocator = "v4l2://";

const char* locatorTitle(const std::string& path) {
    for (const LocatorTitle& row : kLocatorTitles)
        if (containsNoCase(path.c_str(), row.scheme)) return row.title;
    return nullptr;
}

// Locators shown on the video page: discs, digital TV and the captures.
bool showsVideo(const std::string& path) {
    return mediaIsKind(path.c_str(), kKindDvd) || mediaIsKind(path.c_str(), kKindDvb) ||
           mediaIsKind(path.c_str(), kKindScreen) || mediaIsKind(path.c_str(), kKindDshow);
}

// The default playlist gives way once something else holds what was chosen.
// Manager lock held.
void dropEmptyRoot(PlaylistManager* manager, Playlist* keep) {
    Playlist* root = playlistManagerFind(manager, kRootPlaylistName);
    if (root != nullptr && root != keep && playlistGetCount(root) == 0 &&
        playlistManagerGetTotal(manager) > 1)
        playlistManagerDelete(manager, root);
}

// Makes the playlist in `slot` the playing and the displayed one. Manager
// lock held.
void showSlot(AppState* state, PlaylistManager* manager, int slot) {
    state->library.playingPlaylist = slot;
    state->library.displayedPlaylist = slot;
    if (manager->view != nullptr) manager->view->selected = slot;
}

// The playlist named `name`, fetched or made, emptied. Null without a
// library or memory.
Playlist* freshPlaylist(AppState* state, const std::string& name) {
    PlaylistManager* manager = mediaPlaylists(state);
    if (manager == nullptr) return nullptr;
    Playlist* list = playlistManagerCreate(manager, name.c_str());
    if (list != nullptr) playlistClear(list);
    return list;
}

// Track `index` of `list` becomes the playing one of the playing playlist
// and starts; the default playlist gives way when empty. The Playlist page
// shows the list from its top.
void startTrack(AppState* state, Playlist* list, int index) {
    PlaylistManager* manager = mediaPlaylists(state);
    if (manager == nullptr || list == nullptr || index < 0) return;
    if (!playlistManagerLock(manager)) return;
    dropEmptyRoot(manager, list);
    const int slot = playlistManagerIndexOf(manager, list);
    if (slot >= 0) showSlot(state, manager, slot);
    playlistManagerUnlock(manager);
    if (slot < 0) return;
    playlistPageScrollTo(state, 0);
    playlistPageReset(state, list, 0);
    playlistPageRequestMeta(state, list, index, index);
    mediaSetPlayingIndex(list, index);
    playEntry(state, list, index);
}

// One locator as the only track of the playlist named after it.
void playLocator(AppState* state, const std::string& locator, const char* title) {
    Playlist* list = freshPlaylist(state, locator);
    if (list == nullptr) return;
    const std::string played = mediaIsKind(locator.c_str(), kKindDshow) ? kCaptureLocator : locator;
    const int index = playlistAdd(list, played.c_str());
    if (index >= 0) playlistSetTitle(list, index, title, true);
    state->audioOnly = 0;  // every locator counts as visual
    // Discs, digital TV and the captures are watched; a stream may be radio.
    if (showsVideo(locator)) showPage(state, kPageVideo);
    startTrack(state, list, index);
}

// The folder part of a path, with its closing "/".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads the playlist file args.text (named args.name on the panel) into the
// library: a job of its own, so that a big file never freezes the panel.
void loadPlaylistFile(AppState* state, const BackgroundJobArgs& args) {
    const std::string& path = args.text;
    const std::string& name = args.name;
    PlaylistManager* manager = mediaPlaylists(state);
    if (manager == nullptr) return;
    TrackTagStore* store = mediaTagStore(state);
    // The playlists the file names take its tracks; a file that names none
    // fills a playlist named after itself.
    // Each reading is a load of its own: the second reads the same file.
    PlaylistLoad load;
    appLoadBegin(state, &load);
    int loaded = playlistLoadFile(&load, manager, nullptr, store, path.c_str());
    const bool cut = appLoadFinish(state, &load);
    if (load.readError != 0) {
        postStatus(&state->ui, "could not load '%s': %s", name.c_str(),
                   std::strerror(load.readError));
        return;
    }
    if (loaded == 0 && !cut && !appQuitPending(state)) {
        Playlist* list = playlistManagerCreate(manager, name.c_str());
        if (list != nullptr) {
            appLoadBegin(state, &load);
            loaded = playlistLoadFile(&load, manager, list, store, path.c_str());
            appLoadFinish(state, &load);
            if (playlistGetCount(list) == 0) playlistManagerDelete(manager, list);
        }
    }
    if (loaded > 0 && playlistManagerLock(manager)) {
        Playlist* root = playlistManagerFind(manager, kRootPlaylistName);
        if (root != nullptr && playlistGetCount(root) == 0 &&
            playlistManagerGetTotal(manager) > 1) {
            playlistManagerDelete(manager, root);
            const int last = playlistManagerPrev(manager, playlistManagerCapacity(manager));
            showSlot(state, manager, last);
            playlistManagerUnlock(manager);
            playlistPageScrollTo(state, 0);
            playlistPageReset(state, playlistManagerGet(manager, last), 0);
        } else {
            playlistManagerUnlock(manager);
        }
    }
    postStatus(&state->ui, " %i track%s loaded from '%s'", loaded, textPlural(loaded),
               name.c_str());
}

}  // namespace

namespace brpage {

void playDvd(AppState* state, BrowserPageData* page) {
    std::string locator;
    {
        RenderHold hold(state);
        const FsNode* dvd = page->model->dvd;
        if (dvd == nullptr || page->model->current != dvd) return;
        std::string path;
        if (dvd->parent != nullptr)
            nodePath(dvd, &path);
        else
            path = dvd->name;
        locator = "dvd://" + path;
    }
    playLocator(state, locator, "DVD");
}

void playSelected(AppState* state, BrowserPageData* page) {
    RenderHold hold(state);
    const FsEntry* file = page->model->selected;
    if (file == nullptr) return;
    const std::string path = entryPath(file);
    const std::string name = file->name;
    if (const char* title = locatorTitle(path)) {
        hold.release();
        playLocator(state, path, title);
        return;
    }
    // The whole folder, of the kind the filter shows, becomes the playing
    // playlist; the chosen file plays in it.
    const std::string folder = folderOf(path);
    Playlist* list = freshPlaylist(state, folder);
    if (list == nullptr) return;
    PlaylistLoad load;
    appLoadBegin(state, &load);
    playlistLoadFolder(&load, page->model, folder.c_str(), list, false);
    hold.release();
    appLoadFinish(state, &load);
    const int index = playlistHashToIndex(list, playlistKeyOf(list, path.c_str()));
    if (index < 0) {
        postStatus(&state->ui, "'%s' is not in its folder any more", name.c_str());
        return;
    }
    const bool video = matchesExtensions(name.c_str(), fsFilterTable(kFilterVideo)) != 0;
    state->audioOnly = isVisualMedia(path.c_str()) ? 0 : 1;
    // Video goes to the video page; for audio the browser stays.
    if (video) showPage(state, kPageVideo);
    startTrack(state, list, index);
}

void loadSelected(AppState* state, BrowserPageData* page) {
    BackgroundJobArgs args;
    {
        RenderHold hold(state);
        const FsEntry* file = page->model->selected;
        if (file == nullptr) return;
        args.text = entryPath(file);
        args.name = file->name;
    }
    if (backgroundJobRunning(state, kJobPlaylistLoad)) {
        postStatus(&state->ui, "another playlist is loading: '%s' is not loaded",
                   args.name.c_str());
        return;
    }
    // Said before the job starts, so that its last word comes after.
    postStatus(&state->ui, "loading '%s'...", args.name.c_str());
    if (!backgroundJobStart(state, kJobPlaylistLoad, loadPlaylistFile, args))
        postStatus(&state->ui, "'%s' is not loaded: the program is ending", args.name.c_str());
}

void viewSelected(AppState* state, BrowserPageData* page) {
    // The viewer lists the images of the selected file's folder itself.
    if (!pageIsOpen(state, kPageImage)) return;
    std::string path;
    {
        RenderHold hold(state);
        if (page->model->selected == nullptr) return;
        path = entryPath(page->model->selected);
    }
    imageViewerShowFile(state, path.c_str());
}

}  // namespace brpage
