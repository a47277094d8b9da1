#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_load.h"
#include "core/main_loop.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "media/media_path.h"
#include "pages/playlist_page.h"
#include "playlist/fs_model.h"
#include "playlist/m3u.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/notices.h"

namespace {
// Capture and stream addresses are queued as one entry with a title of
// their own; an empty title means the address itself.
struct Location {
    // Unused places are null, which locationOf has to skip; a fifth scheme in one row needs a
    // larger array.
    const char* schemes[4];
    const char* title;
};
const Location kLocations[] = {
    {{"screen://"}, "Desktop"},
    {{"dvd://"}, "DVD"},
    {{"dshow://"}, "DirectShow"},
    {{"dvb-t://", "dvb-s://", "dvb-c://"}, "Digital TV"},
    {{"http://", "udp://", "rtsp://", "mms://"}, ""},
};

// The scheme may stand anywhere in the text, in upper or lower case, and the first matching row
// wins. The result points into the static table, so it must not be freed.
const Location* locationOf(const char* path) {
    for (const Location& row : kLocations)
        for (const char* scheme : row.schemes)
            if (scheme != nullptr && containsNoCase(path, scheme)) return &row;
    return nullptr;
}

// What the handler works on for one call.
struct Job {
    AppState* state;
    PlaylistManager* manager;
    TrackTagStore* store;
    Playlist* target;  // the library's first playlist
    // Position of the target in the manager; the library's playing and displayed fields take this
    // number, not the pointer.
    int targetSlot;
    BrowserModel* browser;
    bool ownBrowser;  // a private model: nobody shows it, so nothing is navigated
    const char* choice;
    PlaylistLoad load;  // the budget of everything the item names
};

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// An absolute path with "." and ".." steps and doubled slashes removed, so
// that it is spelled as a folder listing spells it.
std::string absolutePath(const std::string& path, const char* startFolder) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        std::string base;
        if (startFolder != nullptr && startFolder[0] != '\0') {
            base = startFolder;
        } else {
            char cwd[4096];
            // If getcwd fails too, the base stays empty and the path is taken from the root.
            if (getcwd(cwd, sizeof cwd) != nullptr) base = cwd;
        }
        full = base + "/" + full;
    }
    // Works on the text alone, so symbolic links are not resolved: "../b//c.mp3" from "/home/u/a"
    // leaves home, u, b, c.mp3 and gives "/home/u/b/c.mp3". A ".." at the root is dropped. A
    // trailing slash is lost, which is why handle puts one back for a folder.
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= full.size()) {
        size_t slash = full.find('/', at);
        if (slash == std::string::npos) slash = full.size();
        const std::string part = full.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// Whatever exists and is no directory counts, device nodes and pipes included. A failed stat gives
// false here and in isDirectory, so a missing path is neither.
bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The entry with this hash from `start` on becomes the playing and selected
// one of the target, which becomes the playing and shown playlist. Returns
// its index, -1 when there is none.
int makePlaying(Job* job, int start, uint32_t hash) {
    const int index = playlistHashToIndexFrom(job->target, hash, start);
    if (index < 0) return -1;
    // The view's marks change only under the playlist's lock. Without the lock they stay as they
    // were, but the library still switches to the target and the index is returned.
    if (playlistLock(job->target)) {
        if (job->target->view != nullptr) {
            job->target->view->playing = index;
            job->target->view->selected = index;
        }
        playlistUnlock(job->target);
    }
    job->state->library.playingPlaylist = job->targetSlot;
    job->state->library.displayedPlaylist = job->targetSlot;
    if (job->manager->view != nullptr) job->manager->view->selected = job->targetSlot;
    return index;
}

// Addresses have no folder to open, so they are left out. The render mutex may not exist yet or
// the lock may fail; the unlock is therefore tied to a lock that was really taken.
void showFolder(Job* job, const std::string& folder) {
    if (job->ownBrowser || folder.find("://") != std::string::npos) return;
    const bool locked = job->state->renderMutex != nullptr && lockRender(job->state);
    navigateTo(job->browser, folder.c_str());
    if (locked) unlockRender(job->state);
}

void selectFile(Job* job, const std::string& folder, const std::string& name) {
    if (job->ownBrowser || folder.find("://") != std::string::npos) return;
    const bool locked = job->state->renderMutex != nullptr && lockRender(job->state);
    // A result of 0 falls back to opening the folder without selecting the file.
    if (navigateAndSelect(job->browser, folder.c_str(), name.c_str()) == 0)
        navigateTo(job->browser, folder.c_str());
    if (locked) unlockRender(job->state);
}

// The Browser's filter, changed under renderMutex like every change of its
// model (the Browser may be drawing it: start-up runs this beside the main
// loop).
void filterTo(Job* job, int filter) {
    const bool locked =
        !job->ownBrowser && job->state->renderMutex != nullptr && lockRender(job->state);
    setFilter(job->browser, filter);
    if (locked) unlockRender(job->state);
}

void setKind(Job* job, bool visual) {
    filterTo(job, visual ? kFilterVideo : kFilterAudio);
    job->state->audioOnly = visual ? 0 : 1;
}

// A playlist file: its tracks go into the target (and the playlists it
// names); the choice picks the one to play.
int handlePlaylistFile(Job* job, const std::string& path) {
    const int before = playlistGetCount(job->target);
    const int n = playlistLoadFile(&job->load, job->manager, job->target, job->store, path.c_str());
    if (n <= 0) return 0;
    if (playlistGetCount(job->target) == 0) {
        // Everything went into named playlists: the empty root gives way,
        // under renderMutex as the pages may be drawing it (start-up runs
        // this beside the main loop).
        const bool locked = job->state->renderMutex != nullptr && lockRender(job->state);
        playlistManagerDelete(job->manager, job->target);
        const int first = playlistManagerFirst(job->manager);
        job->state->library.playingPlaylist = first;
        job->state->library.displayedPlaylist = first;
        if (job->manager->view != nullptr) job->manager->view->selected = first;
        if (locked) unlockRender(job->state);
        playlistPageReset(job->state, playlistManagerGet(job->manager, first), 0);
        return n;
    }
    int index = before;
    if (job->choice != nullptr) {
        const long c = std::strtol(job->choice, nullptr, 0);
        if (c >= 1 && c <= n) {
            index = before + static_cast<int>(c) - 1;
        } else if (c == -1) {
            index = before + n - 1;
        } else if (c == 0) {
            index = playlistSearch(job->target, job->store, job->choice, before);
        }
    }
    index = makePlaying(job, 0, playlistGetHash(job->target, index));
    char entry[kMediaPathMax];
    playlistGetPath(job->target, index, entry, sizeof entry);
    setKind(job, isVisualMedia(entry));
    if (index >= 0) playEntry(job->state, job->target, index);
    return n;
}

// Plays `index` of the target and shows where the file lies.
void playAndShow(Job* job, int index, const std::string& folder) {
    char path[kMediaPathMax];
    playlistGetPath(job->target, index, path, sizeof path);
    // Only a result of 1 counts as playing and selects the file; otherwise just its folder is
    // shown.
    if (index >= 0 && playEntry(job->state, job->target, index) == 1) {
        const char* slash = std::strrchr(path, '/');
        selectFile(job, folder, slash != nullptr ? slash + 1 : path);
    } else {
        showFolder(job, folder);
    }
}

int handleFolder(Job* job, const std::string& plain, const std::string& folder) {
    const int before = playlistGetCount(job->target);
    playlistLoadFolder(&job->load, job->browser, folder.c_str(), job->target, true);
    if (playlistGetCount(job->target) == before && playlistLoadGoesOn(&job->load)) {
        // Nothing of the expected kind: walk the same folders for the other one.
        const bool visual = isVisualMedia(plain.c_str());
        filterTo(job, visual ? kFilterAudio : kFilterVideo);
        job->load.visited.clear();
        playlistLoadFolder(&job->load, job->browser, folder.c_str(), job->target, true);
    }
    // A playlist the user already filled keeps its name.
    if (before == 0) {
        char name[kMediaPathMax];
        commandLineFolderName(folder.c_str(), name, sizeof name);
        playlistSetName(job->target, name);
    }

    const int added = playlistGetCount(job->target) - before;
    long c = 1;
    if (job->choice != nullptr) c = std::strtol(job->choice, nullptr, 0);
    if (added <= 0 || c < 1) {
        showFolder(job, folder);
        return added;
    }
    if (job->choice == nullptr) playlistPageReset(job->state, job->target, before);
    const int index =
        makePlaying(job, 0, playlistGetHash(job->target, before + static_cast<int>(c) - 1));
    playAndShow(job, index, folder);
    return added;
}

int handleItem(Job* job, const std::string& path8, const char* options, const std::string& folder,
               bool file) {
    const int before = playlistGetCount(job->target);
    int first = -1;
    const Location* location = locationOf(path8.c_str());
    if (playlistHashToIndexFrom(job->target, playlistKeyOf(job->target, path8.c_str()), 0) >= 0) {
        // Already in the library (an earlier start with the same item):
        // played where it is, not queued once more with its folder.
        first = 0;
    } else if (location != nullptr) {
        first = playlistAdd(job->target, path8.c_str());
        const char* title = location->title[0] != '\0' ? location->title : path8.c_str();
        if (first >= 0) playlistSetTitle(job->target, first, title, false);
    } else if (file) {
        first = playlistLoadFolder(&job->load, job->browser, folder.c_str(), job->target, false);
    }
    const int added = playlistGetCount(job->target) - before;
    // Only an item that became an entry is kept in the tag store.
    if (first >= 0) tagAdd(job->store, path8.c_str(), kTagPath, path8.c_str(), true);
    const int index =
        first >= 0 ? makePlaying(job, first, playlistKeyOf(job->target, path8.c_str())) : -1;
    if (index < 0) {
        showFolder(job, folder);
        return added;
    }
    if (options != nullptr && options[0] != '\0')
        playlistSetOptions(job->target, index, options, true);
    playAndShow(job, index, folder);
    return added > 0 ? added : 1;  // an entry already there counts as queued
}

int handle(Job* job, const char* item, const char* startFolder) {
    // A cut item could name another file: refuse it whole.
    if (std::strlen(item) >= kMediaPathMax) {
        postStatus(&job->state->ui, "the item is longer than %zu bytes", kMediaPathMax - 1);
        return 0;
    }
    // The item with its option blocks cut out, and the blocks.
    std::vector<char> buffer(kMediaPathMax, '\0');
    std::strncpy(buffer.data(), item, kMediaPathMax - 1);
    char* options = splitPathOptions(buffer.data());
    std::string plain = trim(buffer.data());
    if (plain.empty()) {
        std::free(options);
        return 0;
    }
    if (plain.find("://") == std::string::npos) plain = absolutePath(plain, startFolder);

    int queued = 0;
    if (isPlaylistFile(plain.c_str())) {
        queued = handlePlaylistFile(job, plain);
    } else {
        const bool visual = isVisualMedia(plain.c_str());
        job->state->audioOnly = visual ? 0 : 1;
        const bool directory = isDirectory(plain);
        std::string folder;
        if (directory) {
            folder = plain.back() == '/' ? plain : plain + "/";
        } else {
            const size_t slash = plain.rfind('/');
            if (slash != std::string::npos) folder = plain.substr(0, slash + 1);
        }
        if (!folder.empty()) {
            filterTo(job, visual ? kFilterVideo : kFilterAudio);
            if (directory && locationOf(plain.c_str()) == nullptr) {
                queued = handleFolder(job, plain, folder);
            } else {
                queued = handleItem(job, plain, options, folder, isFile(plain));
            }
        }
    }
    if (queued <= 0) postStatus(&job->state->ui, "nothing to play in '%s'", plain.c_str());
    std::free(options);
    return queued;
}
}  // namespace

void commandLineFolderName(const char* folder, char* name, int size) {
    if (size <= 0) return;
    // "/home/u/music//" becomes "music". The loop keeps the last character, so "/" survives it,
    // leaves an empty last part and comes out as "/", as do null and an empty folder. A name too
    // long for the buffer is cut and still terminated.
    std::string path = folder != nullptr ? folder : "";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty()) last = "/";
    std::snprintf(name, static_cast<size_t>(size), "%s", last.c_str());
}

int commandLineHandle(AppState* state, int argc, char** argv, const CommandLineSources* sources) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr || argv[1][0] == '\0') return 0;
    Job job{};
    job.state = state;
    job.manager = mediaPlaylists(state);
    job.store = mediaTagStore(state);
    job.targetSlot = playlistManagerFirst(job.manager);
    job.target = playlistManagerGet(job.manager, job.targetSlot);
    if (job.target == nullptr) return 0;
    job.choice = argc > 2 ? argv[2] : nullptr;

    // Declared at this level because job.browser may point to it until handle has returned; it is
    // initialised and freed only when no model was passed in.
    BrowserModel ownModel;
    job.browser = sources != nullptr ? sources->browser : nullptr;
    job.ownBrowser = job.browser == nullptr;
    if (job.ownBrowser) {
        browserModelInit(&ownModel);
        job.browser = &ownModel;
    }
    // One load spans the whole item, so a folder's second walk draws on the same budget as the
    // first. Nothing may return between begin and finish.
    appLoadBegin(state, &job.load);
    const int queued = handle(&job, argv[1], sources != nullptr ? sources->startFolder : nullptr);
    appLoadFinish(state, &job.load);
    if (job.ownBrowser) browserModelFree(&ownModel);
    return queued;
}
