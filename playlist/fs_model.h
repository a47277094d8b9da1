// The file system model behind the browser: a lazily scanned tree of drives
// (mount points), special folders and shortcuts, with the file-type filters,
// the eleven sort orders, paths, navigation, DVD folders and adding a
// folder's files to a playlist.
//
// The model has no lock of its own: its owner (the browser page) serialises
// access, and takes renderMutex around navigateTo / refreshTree so that the
// renderer never sees a half-built tree. Every FsNode / FsEntry pointer is
// invalid after navigateTo, refreshTree or buildRoot of the root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "playlist/fs_names.h"

struct Playlist;
struct FsEntry;

enum : uint8_t {
    kFsNodeRoot = 0x01,          // paths stop here
    kFsNodeScanComplete = 0x02,  // the listing was read: later scans skip it
    kFsNodeScanned = 0x04,       // on-demand node already scanned
    kFsNodeDrive = 0x08,
    kFsNodeOwnsDisplayName = 0x10,
    kFsNodeDetached = 0x20,  // made from a full path outside the tree (name = path)
};
constexpr uint32_t kFsKindOnDemand = 2;  // drives, special folders, shortcuts
constexpr int kFsPathMax = 260;          // characters of a path the model forms

/** A directory. */
struct FsNode {
    std::string displayName;  // shown instead of name; empty when none
    std::string name;         // file name; a drive's mount point; a special folder's
                              // or shortcut's full path; the computer's name for the root
    std::string label;        // a drive's volume label, or empty
    uint32_t attributes;
    uint64_t created, modified;   // nanoseconds since the epoch
    std::vector<FsEntry*> files;  // files that passed the filter
    std::vector<FsNode*> dirs;
    FsNode* parent;    // null for the root and detached nodes
    int32_t firstRow;  // browser scroll position: dirs first, then files
    uint32_t kind;
    uint8_t flags;
};

/** A file, or a pseudo entry (kFsAttrPseudo) whose name is a media locator. */
struct FsEntry {
    std::string displayName;
    std::string name;
    uint32_t attributes;
    uint64_t size;
    uint64_t created, modified;
    FsNode* parent;
};

struct Shortcut {
    std::string path;
    std::string displayName;
};

struct FsExtTable {
    const char* const* exts;  // each begins with "."
    int count;
};

/** Sorts the dirs and files of one node (not its subdirectories). */
using FsSortFn = void (*)(FsNode* node);

/** Where the root's drives, special folders and name come from; the
 *  platform's by default, replaceable in tests. */
struct FsSources {
    std::vector<FsMount> (*listDrives)();
    std::string (*specialFolder)(FsSpecialFolder which);
    std::string (*computerName)();
};

struct BrowserModel {
    FsNode root;
    FsNode* current;           // the directory shown
    FsEntry* selected;         // selected file or null
    FsNode* dvd;               // the opened directory when it is a DVD folder, else null
    std::string selectedName;  // the selected file's name
    FsSortFn sortFn;
    FsSortFn sortTable[kSortCount];
    int sortId;
    const FsExtTable* filterTable;  // null: every file passes
    int filterId;
    std::vector<Shortcut> shortcuts;
    int shortcutCount;
    FsSources sources;
    uint32_t generation;  // counts rebuilds of the tree: pointers held from before are stale
};

/** What openEntry did, so the page can show the button that fits. */
enum FsOpenResult {
    kFsOpenNothing = 0,
    kFsOpenSelected,    // a file is now selected
    kFsOpenUnselected,  // the selected file was tapped again
    kFsOpenDirectory,   // a directory is now current
    kFsOpenDvd,         // a directory holding VIDEO_TS.IFO is now current (model->dvd)
};

/** Sets up an empty model: sort namea, filter audio, no tree yet (buildRoot
 *  fills it), the platform's sources. */
void browserModelInit(BrowserModel* model);
/** Frees the tree and the shortcuts; the model can be initialised again. */
void browserModelFree(BrowserModel* model);
/** Frees everything below node and empties its lists. */
void fsNodeClear(FsNode* node);

/** The extension table of a filter id; null for "all" or an unknown id. */
const FsExtTable* fsFilterTable(int filterId);

/** Makes node a fresh root: the computer's name, the drives, the pseudo
 *  entries "screen://" and "dshow://", the documents and desktop folders,
 *  the shortcuts; then sorts it. Returns dirs + files. */
int buildRoot(BrowserModel* model, FsNode* node);
/** Lists the node's directory and adds the subdirectories and the files that
 *  pass the filter which it does not hold yet. A listing is read once per
 *  node (kFsNodeScanComplete). Returns the listing entries taken. */
int scanDirectory(BrowserModel* model, FsNode* node);
/** Selects filter 0-5 (another value keeps the current one). Returns the
 *  previous filter id. The page shows the matching icon. */
int setFilter(BrowserModel* model, int filterId);
/** Selects a sort routine; ids outside 0-10 become 0 (none). */
void setSort(BrowserModel* model, int sortId);
/** The current sort applied to node and every subdirectory already known. */
void sortTree(BrowserModel* model, FsNode* node);

/** 1 when table is null or name ends in one of its extensions ignoring ASCII
 *  case; a programme suffix in angle brackets ("song.mp3 <program=3>") is
 *  ignored. Else 0. */
int matchesExtensions(const char* name, const FsExtTable* table);
/** A ".m3u8" name. */
bool isPlaylistFile(const char* name);
/** Video or image names, DVD folders ("video_ts", "video ts") and locators ("://"). */
bool isVisualMedia(const char* name);

/** The node's path into out: -1 (out empty) for the root, else 1. Paths are
 *  cut at kFsPathMax characters. */
int nodePath(const FsNode* node, std::string* out);
/** The entry's path: its directory's path, "/" (unless the name is a
 *  locator) and its name. */
std::string entryPath(const FsEntry* entry);

/** Makes node the directory shown. A file selected in another folder is no
 *  longer selected: the action buttons act on what the list shows. */
void fsSetCurrent(BrowserModel* model, FsNode* node);
/** A file: selects it, or clears the selection when it was selected. */
FsOpenResult openEntry(BrowserModel* model, FsEntry* entry);
/** A directory: makes it current, scans it on demand and its subdirectories
 *  one level down, sorts it and tells whether it is a DVD folder. */
FsOpenResult openEntry(BrowserModel* model, FsNode* node);

/** Rebuilds the tree and opens each component of path from its drive (the
 *  longest mount point it lies on) down. Returns the components opened (the
 *  drive counts as one), 0 when the path lies on no drive. */
int navigateTo(BrowserModel* model, const char* path);
/** navigateTo, then selects the file of that name (case-insensitive). 1 when
 *  found or fileName is empty, else 0. */
int navigateAndSelect(BrowserModel* model, const char* dirPath, const char* fileName);
/** Rebuilds the tree with the current filter and sort and opens node's
 *  directory again (names matched exactly). Returns the components reopened.
 *  The caller holds renderMutex. */
int refreshTree(BrowserModel* model, FsNode* node);

/** Adds the filtered, sorted files of directory `path` to playlist (with a
 *  file's display name as title), then, when recursive, each subdirectory's,
 *  depth first in name order. Folders already visited (links) are skipped.
 *  A load of its own with the default budget: loads a user starts go
 *  through playlistLoadFolder. Returns the smallest index added for path
 *  itself, or -1. */
int addDirectoryToPlaylist(BrowserModel* model, const char* path, Playlist* playlist,
                           bool recursive);

/** Appends a shortcut folder. Returns the new count, 0 when out of memory. */
int addShortcut(BrowserModel* model, const char* path, const char* displayName);
