// Adding the files of a folder, optionally with its subfolders, to a playlist.
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <set>
#include <utility>

#include "playlist/fs_internal.h"
#include "playlist/fs_model.h"
#include "playlist/playlist.h"

namespace {

using Visited = std::set<std::pair<dev_t, ino_t>>;

int addDirectory(BrowserModel* model, const std::string& path, Playlist* playlist, bool recursive,
                 Visited* visited) {
    // A folder reached twice (through a link) is added once and never loops.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    if (!visited->insert({st.st_dev, st.st_ino}).second) return -1;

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
        // A cut path would name another file: leave such files out.
        if (fsCharCount(full) > static_cast<size_t>(kFsPathMax)) continue;
        int index = playlistAdd(playlist, full.c_str());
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
            addDirectory(model, sub, playlist, true, visited);
    }
    return smallest;
}

}  // namespace

int addDirectoryToPlaylist(BrowserModel* model, const char* path, Playlist* playlist,
                           bool recursive) {
    if (!model || !path || !*path || !playlist) return -1;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    Visited visited;
    return addDirectory(model, p, playlist, recursive, &visited);
}
