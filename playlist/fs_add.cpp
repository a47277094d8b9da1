// Adding the files of a folder, optionally with its subfolders, to a playlist.
#include <sys/stat.h>

#include <new>

#include "playlist/fs_internal.h"
#include "playlist/fs_model.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"

namespace {

int addDirectory(BrowserModel* model, const std::string& path, Playlist* playlist, bool recursive,
                 PlaylistLoad* load) {
    // A folder reached twice in one load (through a link, or named by two
    // folder lines) is added once and never loops.
    if (!playlistLoadEnter(load, path.c_str(), kLoadCutFolders)) return -1;

    FsNode* node = new (std::nothrow) FsNode();
    if (!node) return -1;
    node->name = path;
    node->flags = kFsNodeRoot | kFsNodeDetached;
    if (scanDirectory(model, node) == 0) {
        delete node;
        return -1;
    }
    std::vector<std::string> subdirs;  // listing order, before the sort
    if (recursive)
        for (FsNode* d : node->dirs) subdirs.push_back(d->name);
    if (model->sortFn) model->sortFn(node);

    int smallest = -1;
    playlistLock(playlist);  // the folder's tracks stay together
    for (FsEntry* f : node->files) {
        std::string full = fsJoin(path, f->name);
        // A cut path would name another file: leave such files out, and say so.
        if (fsCharCount(full) > static_cast<size_t>(kFsPathMax)) {
            playlistLoadRefused(load, full.c_str());
            continue;
        }
        if (!playlistLoadTakeTrack(load)) break;
        int index = playlistAdd(playlist, full.c_str());
        if (index < 0 && playlistLoadFull(load, playlist)) break;
        if (index < 0) continue;
        if (!f->displayName.empty())
            playlistSetTitle(playlist, index, f->displayName.c_str(), true);
        if (smallest < 0 || index < smallest) smallest = index;
    }
    playlistUnlock(playlist);
    fsNodeClear(node);
    delete node;

    for (const std::string& name : subdirs) {
        std::string sub = fsJoin(path, name);
        if (fsCharCount(sub) <= static_cast<size_t>(kFsPathMax))
            addDirectory(model, sub, playlist, true, load);
        if (!playlistLoadGoesOn(load)) break;
    }
    return smallest;
}

}  // namespace

int playlistLoadFolder(PlaylistLoad* load, BrowserModel* model, const char* path,
                       Playlist* playlist, bool recursive) {
    if (!load || !model || !path || !*path || !playlist) return -1;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return addDirectory(model, p, playlist, recursive, load);
}

int addDirectoryToPlaylist(BrowserModel* model, const char* path, Playlist* playlist,
                           bool recursive) {
    PlaylistLoad load;
    playlistLoadInit(&load);
    return playlistLoadFolder(&load, model, path, playlist, recursive);
}
