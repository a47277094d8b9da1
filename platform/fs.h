// platform/fs: directory listings with attributes, the mounted drives with
// their labels, the user's special folders and the computer's name.
//
// Paths are UTF-8 with "/" as the separator; mount points stand where drive
// letters were. Every operation reports failure as a value; none throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** Attribute bits of listing entries (the values the file browser uses). */
enum : uint32_t {
    kFsAttrReadOnly = 0x01,  // no write permission for the owner
    kFsAttrHidden = 0x02,    // the name starts with "."
    kFsAttrSystem = 0x04,    // socket, device or FIFO: never listed as a file
    kFsAttrDirectory = 0x10,
    kFsAttrLink = 0x400,     // reached through a symbolic link
    kFsAttrPseudo = 0x1000,  // not a file but a media locator (browser only)
};

struct FsListEntry {
    const char* name;  // valid during the callback only
    uint32_t attributes;
    uint64_t size;
    uint64_t created;        // nanoseconds since the epoch (birth time, else status change)
    uint64_t modified;       // nanoseconds since the epoch
    uint64_t device, inode;  // identity of the file (of the link's target for links)
};

/** Called for each entry; return false to end the listing. */
using FsListFn = bool (*)(const FsListEntry& entry, void* user);

/** Lists the directory `path` (no "." and ".."), in name order ignoring ASCII
 *  case, as NTFS lists. Symbolic links are followed to decide what they are
 *  and carry kFsAttrLink; broken links are left out. Returns the number of
 *  entries delivered, -1 when the directory cannot be read. */
int fsListDirectory(const char* path, FsListFn fn, void* user);

/** True when path names a directory (links followed). */
bool fsIsDirectory(const char* path);

/** One mounted file system. */
struct FsMount {
    std::string mountPoint;  // "/", "/home", "/media/user/USB STICK"
    std::string device;      // "/dev/sda1"
    std::string type;        // "ext4"
    std::string label;       // volume label or empty
};

/** Reads a mount table in the format of /proc/self/mounts and keeps the real
 *  file systems (a block device under /dev/, not a loop or squashfs image),
 *  each mount point once. Labels come from the links in byLabelDir (normally
 *  "/dev/disk/by-label") that point at the same device. "/" is always the
 *  first drive, also when the root is not a block device (containers). */
std::vector<FsMount> fsParseMounts(const std::string& table, const char* byLabelDir);

/** The drives of this computer: fsParseMounts of /proc/self/mounts. */
std::vector<FsMount> fsListDrives();

/** The volume label of the drive mounted at mountPoint, or empty. */
std::string fsDriveLabel(const char* mountPoint);

enum FsSpecialFolder { kFsDocuments = 0, kFsDesktop = 1 };

/** Reads XDG_DOCUMENTS_DIR / XDG_DESKTOP_DIR from the text of a
 *  user-dirs.dirs file ("$HOME/..." or an absolute path). Empty when the key
 *  is missing or its value is not usable. */
std::string fsParseUserDir(const std::string& text, FsSpecialFolder which, const std::string& home);

/** The user's documents or desktop folder without a trailing "/": from
 *  $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Documents or
 *  ~/Desktop. Empty when there is no home folder or the folder is missing. */
std::string fsSpecialFolderPath(FsSpecialFolder which);

/** The computer's name (host name), or empty. */
std::string fsComputerName();
