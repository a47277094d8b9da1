// The browser tree: building the root, scanning, paths, opening and
// navigating.
#include <cstring>
#include <new>
#include <unordered_set>

#include "playlist/fs_internal.h"
#include "playlist/fs_model.h"
#include "playlist/playlist.h"
#include "playlist/text.h"

namespace {

// Keeps the browser's tree of drives, special folders, shortcuts and files, reading the disk as
// folders are opened. Building the root frees the old tree and puts the top entries in place;
// opening a folder makes it current, fills it and its subfolders through a listing callback and
// sorts it. Navigation and refresh rebuild the tree first, then walk down by name, so node
// pointers taken earlier are dead afterwards. Parents own their nodes and entries, while the
// model's current, selected and dvd pointers only refer to them. Initialise the model before
// anything else.
const char kComputerFallback[] = "My Computer";
const char kDocumentsName[] = "My Documents";
const char kDesktopName[] = "Desktop";
const char kVideoTsPlaylist[] = "browser_video_ts";

std::string trimTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Sets the parent link only; the node belongs to nobody until appendDir puts it in the parent's
// list. Null when memory runs out.
FsNode* newNode(const std::string& name, FsNode* parent) {
    auto* n = new (std::nothrow) FsNode();
    if (!n) return nullptr;
    n->name = name;
    n->parent = parent;
    return n;
}

// Frees the whole subtree: fsNodeClear calls back here for each subfolder. Not for the model's
// root, which is a member of the model and not a heap object.
void freeNode(FsNode* n) {
    if (!n) return;
    fsNodeClear(n);
    delete n;
}

// Takes ownership of child in both outcomes: if the list cannot grow, the child is freed here, so
// a caller must not touch it after false.
bool appendDir(FsNode* parent, FsNode* child) {
    try {
        parent->dirs.push_back(child);
        return true;
    } catch (const std::bad_alloc&) {
        freeNode(child);
        return false;
    }
}

bool appendFile(FsNode* parent, FsEntry* e) {
    try {
        parent->files.push_back(e);
        return true;
    } catch (const std::bad_alloc&) {
        delete e;
        return false;
    }
}

// A drive, special folder or shortcut under the root.
FsNode* addOnDemand(FsNode* root, const std::string& name, const std::string& displayName,
                    uint8_t flags) {
    // The name is the full path, not a last component, because nodePath leaves out the root's own
    // name and starts the path with this one.
    FsNode* n = newNode(name, root);
    if (!n) return nullptr;
    n->displayName = displayName;
    n->attributes = kFsAttrDirectory;
    n->kind = kFsKindOnDemand;
    n->flags = flags;
    return appendDir(root, n) ? n : nullptr;
}

void addPseudo(FsNode* root, const char* locator, const char* label) {
    auto* e = new (std::nothrow) FsEntry();
    if (!e) return;
    e->name = locator;
    e->displayName = label;
    e->attributes = kFsAttrPseudo;
    e->parent = root;
    // The result can be ignored: on failure appendFile has already deleted the entry, and the root
    // merely lacks it.
    appendFile(root, e);
}

// What one listing carries from entry to entry. The name sets are filled before the listing
// starts, so they hold what earlier scans found, not what this one adds. The count includes files
// already held, so reading an unchanged folder again need not give 0.
struct ScanState {
    BrowserModel* model;
    FsNode* node;
    std::unordered_set<std::string> dirNames, fileNames;  // only when the node had entries
    bool hadEntries;
    int taken;
};

// Called for each listed entry; returning false ends the listing, either because memory ran out or
// because the folder turns out to be known already.
bool scanOne(const FsListEntry& e, void* user) {
    auto* s = static_cast<ScanState*>(user);
    if (e.attributes & (kFsAttrPseudo | kFsAttrSystem)) return true;
    if (e.attributes & kFsAttrDirectory) {
        if (s->hadEntries && s->dirNames.count(e.name)) {
            // Met a directory we already hold: this listing was read before.
            s->node->flags |= kFsNodeScanComplete;
            ++s->taken;
            return false;
        }
        FsNode* d = newNode(e.name, s->node);
        if (!d) return false;
        d->attributes = e.attributes;
        d->created = e.created;
        d->modified = e.modified;
        if (!appendDir(s->node, d)) return false;
        ++s->taken;
        return true;
    }
    // Only files are filtered, and only while being read. Entries already in the tree stay as they
    // are when the filter changes, until a rebuild reads the folders again.
    if (!matchesExtensions(e.name, s->model->filterTable)) return true;
    // A known file is counted but not added twice. Unlike a known directory it does not mark the
    // scan complete, so a folder with files only is listed in full each time.
    if (s->hadEntries && s->fileNames.count(e.name)) {
        ++s->taken;
        return true;
    }
    auto* f = new (std::nothrow) FsEntry();
    if (!f) return false;
    f->name = e.name;
    f->attributes = e.attributes;
    f->size = e.size;
    f->created = e.created;
    f->modified = e.modified;
    f->parent = s->node;
    if (!appendFile(s->node, f)) return false;
    ++s->taken;
    return true;
}

// Scans the subdirectories of node that are not on-demand or were scanned
// already, so their contents are known one level down.
void scanChildren(BrowserModel* model, FsNode* node) {
    for (FsNode* d : node->dirs)
        if (d->kind != kFsKindOnDemand || (d->flags & kFsNodeScanned)) scanDirectory(model, d);
}

// The exact spelling is tried over all children before case is ignored, so with both "Music" and
// "music" present, asking for "music" never opens the other one.
FsNode* findChild(FsNode* node, const std::string& name, bool ignoreCase) {
    for (FsNode* d : node->dirs)
        if (d->name == name) return d;
    if (ignoreCase)
        for (FsNode* d : node->dirs)
            if (textEqualFold(d->name.c_str(), name.c_str())) return d;
    return nullptr;
}

// Drops the references into the tree before buildRoot frees it. Setting the current filter again
// fetches its table afresh. Shortcuts survive, as they are kept in the model and not only as
// nodes.
void rebuild(BrowserModel* model) {
    model->current = &model->root;
    model->selected = nullptr;
    model->dvd = nullptr;
    model->selectedName.clear();
    model->root.firstRow = 0;
    setFilter(model, model->filterId);
    buildRoot(model, &model->root);
}

// True when mount point `m` contains `path` (whole components).
bool onMount(const std::string& m, const std::string& path) {
    // A mount point must end at a component boundary: "/mnt/usb" contains "/mnt/usb/a" but not
    // "/mnt/usb2", where the next character is "2". "/" ends in a slash itself and so contains
    // every absolute path. m must not be empty; buildRoot adds no such drive.
    if (m.size() > path.size() || textCompareFoldN(m.c_str(), path.c_str(), m.size()) != 0)
        return false;
    return m.back() == '/' || path.size() == m.size() || path[m.size()] == '/';
}

std::string baseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

std::string fsJoin(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

// Counts the bytes that start a character, skipping UTF-8 continuation bytes (binary 10xxxxxx):
// "é" is two bytes and counts as one.
size_t fsCharCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

void fsCutChars(std::string* s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s->size(); ++i) {
        // Cuts in front of the start byte of character n + 1, never inside a character. With n =
        // 2, "aéb" reaches "b" at byte 3 with two characters counted, and the resize to 3 leaves
        // "aé". Shorter strings stay whole.
        if ((static_cast<unsigned char>((*s)[i]) & 0xC0) != 0x80 && chars++ == n) {
            s->resize(i);
            return;
        }
    }
}

// Frees everything below the node but not the node itself, so it also serves the root and nodes
// the caller deletes afterwards.
void fsNodeClear(FsNode* node) {
    if (!node) return;
    for (FsEntry* e : node->files) delete e;
    for (FsNode* d : node->dirs) freeNode(d);
    node->files.clear();
    node->dirs.clear();
}

// The root must already be a constructed node, since its old contents are freed first. Nothing is
// read from disk here: the tree stays empty until buildRoot or a navigation runs.
void browserModelInit(BrowserModel* model) {
    fsNodeClear(&model->root);
    model->root = FsNode();
    model->root.flags = kFsNodeRoot;
    model->current = &model->root;
    model->selected = nullptr;
    model->dvd = nullptr;
    model->selectedName.clear();
    model->generation = 0;
    fsFillSortTable(model->sortTable);
    model->shortcuts.clear();
    model->shortcutCount = 0;
    // The system lookups are held as replaceable functions; buildRoot skips those that are null.
    model->sources = {fsListDrives, fsSpecialFolderPath, fsComputerName};
    setSort(model, kSortNameA);
    model->filterId = kFilterAudio;
    model->filterTable = fsFilterTable(kFilterAudio);
}

void browserModelFree(BrowserModel* model) {
    fsNodeClear(&model->root);
    model->current = &model->root;
    model->selected = nullptr;
    model->dvd = nullptr;
    model->shortcuts.clear();
    model->shortcutCount = 0;
}

// Returns the filter in force before, so that a caller can switch for a while and put it back. An
// id out of range changes nothing. The tree is not read again.
int setFilter(BrowserModel* model, int filterId) {
    int previous = model->filterId;
    if (filterId >= 0 && filterId < kFilterCount) {
        model->filterId = filterId;
        model->filterTable = fsFilterTable(filterId);
    }
    return previous;
}

int buildRoot(BrowserModel* model, FsNode* node) {
    // The children must go before the node is overwritten below, or the only pointers to them
    // would be lost.
    fsNodeClear(node);
    // Only the model's own root resets the model's references; another node can be built without
    // disturbing the current folder. The generation goes up once for each such rebuild.
    if (node == &model->root) {
        ++model->generation;
        model->current = node;
        model->selected = nullptr;
        model->dvd = nullptr;
    }
    std::string name = model->sources.computerName ? model->sources.computerName() : std::string();
    *node = FsNode();
    node->flags = kFsNodeRoot;
    node->name = name.empty() ? kComputerFallback : name;

    if (model->sources.listDrives)
        for (const FsMount& m : model->sources.listDrives())
            if (!m.mountPoint.empty()) {
                FsNode* drive = addOnDemand(node, m.mountPoint, "", kFsNodeDrive);
                if (drive != nullptr) drive->label = m.label;
            }

    addPseudo(node, "screen://", "Desktop module");
    addPseudo(node, "dshow://", "DirectShow module");

    if (model->sources.specialFolder) {
        const struct {
            FsSpecialFolder which;
            const char* label;
        } kFolders[] = {{kFsDocuments, kDocumentsName}, {kFsDesktop, kDesktopName}};
        for (const auto& f : kFolders) {
            std::string path = trimTrailingSlashes(model->sources.specialFolder(f.which));
            if (!path.empty()) addOnDemand(node, path, f.label, kFsNodeOwnsDisplayName);
        }
    }
    scanChildren(model, node);
    for (const Shortcut& s : model->shortcuts)
        addOnDemand(node, trimTrailingSlashes(s.path), s.displayName, kFsNodeOwnsDisplayName);
    if (model->sortFn) model->sortFn(node);
    return static_cast<int>(node->dirs.size() + node->files.size());
}

int scanDirectory(BrowserModel* model, FsNode* node) {
    // Returns the number of entries taken, and 0 both for an empty listing and for a folder marked
    // complete, which is not read again.
    if (!node || (node->flags & kFsNodeScanComplete)) return 0;
    std::string path;
    if (node->parent)
        nodePath(node, &path);
    else
        path = node->name;
    // On a first scan the node is empty, so the name sets stay empty and no lookups are made.
    ScanState s{model, node, {}, {}, !node->dirs.empty() || !node->files.empty(), 0};
    if (s.hadEntries) {
        for (FsNode* d : node->dirs) s.dirNames.insert(d->name);
        for (FsEntry* f : node->files) s.fileNames.insert(f->name);
    }
    fsListDirectory(path.c_str(), scanOne, &s);
    return s.taken;
}

// Returns -1 with an empty path for null and for the plain root, which is no place on disk. A
// detached node's name is already its full path.
int nodePath(const FsNode* node, std::string* out) {
    out->clear();
    if (!node) return -1;
    if (node->flags & kFsNodeDetached) {
        *out = node->name;
        return 1;
    }
    if (node->flags & kFsNodeRoot) return -1;
    std::vector<const std::string*> names;
    const FsNode* n = node;
    for (; n && !(n->flags & kFsNodeRoot); n = n->parent) names.push_back(&n->name);
    if (n && (n->flags & kFsNodeDetached)) names.push_back(&n->name);
    // Names were gathered from the leaf up and are joined in reverse: "Music", "/mnt/usb" gives
    // "/mnt/usb/Music". fsJoin keeps a drive named "/" from producing "//home".
    for (auto it = names.rbegin(); it != names.rend(); ++it) *out = fsJoin(*out, **it);
    fsCutChars(out, kFsPathMax);
    return 1;
}

std::string entryPath(const FsEntry* entry) {
    if (!entry) return {};
    std::string dir;
    nodePath(entry->parent, &dir);
    std::string path =
        entry->name.find("://") != std::string::npos ? dir + entry->name : fsJoin(dir, entry->name);
    fsCutChars(&path, kFsPathMax);
    return path;
}

FsOpenResult openEntry(BrowserModel* model, FsEntry* entry) {
    if (!entry) return kFsOpenNothing;
    // Opening the selected entry again works as a toggle and clears the selection.
    if (model->selected == entry) {
        model->selected = nullptr;
        model->selectedName.clear();
        return kFsOpenUnselected;
    }
    model->selected = entry;
    model->dvd = nullptr;
    model->selectedName = entry->name;
    return kFsOpenSelected;
}

void fsSetCurrent(BrowserModel* model, FsNode* node) {
    model->current = node;
    // A selection survives only while its own folder is the current one.
    if (model->selected != nullptr && model->selected->parent != node) {
        model->selected = nullptr;
        model->selectedName.clear();
    }
}

FsOpenResult openEntry(BrowserModel* model, FsNode* node) {
    return fsOpenDirectory(model, node, true);
}

FsOpenResult fsOpenDirectory(BrowserModel* model, FsNode* node, bool detectDvd) {
    if (!node) return kFsOpenNothing;
    fsSetCurrent(model, node);
    // An on-demand folder is read at its first opening, and the flag then lets scanChildren
    // include it. Other folders were already filled when their parent was opened.
    if (node->kind == kFsKindOnDemand && !(node->flags & kFsNodeScanned)) {
        scanDirectory(model, node);
        node->flags |= kFsNodeScanned;
    }
    // Reads one level ahead, so that each ordinary subfolder has its contents before it is opened
    // itself.
    scanChildren(model, node);
    if (model->sortFn) model->sortFn(node);
    if (!detectDvd) return kFsOpenDirectory;
    if (!textFindFold(node->name.c_str(), "video_ts") &&
        !textFindFold(node->name.c_str(), "video ts"))
        return kFsOpenDirectory;
    // Gather the folder's video files to see whether it holds a DVD.
    std::string path;
    if (node->parent)
        nodePath(node, &path);
    else
        path = node->name;
    // The probe reads with the model's filter, so it is switched to video for the moment and
    // restored below. The tree is untouched, as the probe scans a detached node of its own.
    int previous = setFilter(model, kFilterVideo);
    Playlist* probe = playlistNew(kVideoTsPlaylist);
    bool dvd = false;
    if (probe) {
        addDirectoryToPlaylist(model, path.c_str(), probe, false);
        for (TrackEntry* e : probe->tracks)
            if (textEqualFold(baseName(e->path).c_str(), "video_ts.ifo")) dvd = true;
        playlistFree(probe);
    }
    setFilter(model, previous);
    if (!dvd) return kFsOpenDirectory;
    model->dvd = node;
    // fsSetCurrent keeps a selection inside this folder, so it has to be cleared here: the DVD
    // folder as a whole is now the choice.
    model->selected = nullptr;
    model->selectedName.clear();
    return kFsOpenDvd;
}

// Returns the number of folders opened, the drive included, and stops at the first component not
// found, leaving the deepest opened folder current. A null path still rebuilds the tree.
int navigateTo(BrowserModel* model, const char* path) {
    rebuild(model);
    if (!path) return 0;
    std::string p = path;
    FsNode* drive = nullptr;
    for (FsNode* d : model->root.dirs) {
        if (!(d->flags & kFsNodeDrive) || !onMount(d->name, p)) continue;
        // The longest mount point wins; on a tie the exact spelling.
        if (!drive || d->name.size() > drive->name.size() ||
            (d->name.size() == drive->name.size() && p.compare(0, d->name.size(), d->name) == 0))
            drive = d;
    }
    if (!drive) return 0;
    fsOpenDirectory(model, drive, false);
    int opened = 1;
    FsNode* node = drive;
    // For "/mnt/usb/Music" on drive "/mnt/usb" the walk starts at 8, on the slash. That empty
    // component is skipped, "Music" is taken from 9 to 14, and the result is 2. Doubled slashes
    // are skipped the same way.
    size_t pos = drive->name.size();
    int components = 0;
    while (pos < p.size() && components < kFsPathMax) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        if (next > pos) {
            ++components;
            FsNode* child = findChild(node, p.substr(pos, next - pos), true);
            if (!child) break;
            fsOpenDirectory(model, child, false);
            node = child;
            ++opened;
        }
        pos = next + 1;
    }
    return opened;
}

int navigateAndSelect(BrowserModel* model, const char* dirPath, const char* fileName) {
    navigateTo(model, dirPath);
    if (!fileName || !*fileName) return 1;
    FsNode* dir = model->current;
    FsEntry* found = nullptr;
    for (FsEntry* f : dir->files)
        if (f->name == fileName) found = f;
    if (!found)
        for (FsEntry* f : dir->files)
            if (!found && textEqualFold(f->name.c_str(), fileName)) found = f;
    if (!found) return 0;
    // The rebuild in navigateTo cleared the selection, so this call can only select and never
    // toggles it off.
    openEntry(model, found);
    return 1;
}

int refreshTree(BrowserModel* model, FsNode* node) {
    std::vector<std::string> names;
    // The names are copied first because the rebuild frees the nodes, including the one passed in.
    for (FsNode* n = node; n && !(n->flags & kFsNodeRoot); n = n->parent) names.push_back(n->name);
    rebuild(model);
    FsNode* at = &model->root;
    int opened = 0;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // Exact spelling is enough, as the names come from the tree itself. A folder that has
        // vanished ends the walk at its parent.
        FsNode* child = findChild(at, *it, false);
        if (!child) break;
        fsOpenDirectory(model, child, false);
        at = child;
        ++opened;
    }
    return opened;
}

// Returns the new number of shortcuts. The tree shows the shortcut only after the next buildRoot.
// When memory runs out the whole list is dropped and 0 is returned.
int addShortcut(BrowserModel* model, const char* path, const char* displayName) {
    try {
        model->shortcuts.push_back({path ? path : "", displayName ? displayName : ""});
    } catch (const std::bad_alloc&) {
        model->shortcuts.clear();
        model->shortcutCount = 0;
        return 0;
    }
    model->shortcutCount = static_cast<int>(model->shortcuts.size());
    return model->shortcutCount;
}
