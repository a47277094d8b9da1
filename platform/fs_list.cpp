// Directory listing through opendir / readdir / lstat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace {

// Lists a directory in two phases: first it reads and describes the entries into memory, then it
// sorts them and hands them to the callback. The directory is closed before the first callback
// runs, so the callback works from a snapshot. Entries are examined relative to the open
// directory, not by a rebuilt path.
uint64_t toNs(const struct statx_timestamp& t) {
    // A time before 1970 would wrap to a huge value in the unsigned conversion, so it becomes 0.
    if (t.tv_sec < 0) return 0;
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + t.tv_nsec;
}

struct Item {
    std::string name;
    FsListEntry entry;
};

int foldCompare(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned bytes make the non-ASCII parts of UTF-8 names sort after ASCII; with signed
        // char they would come first.
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Fills the attributes and times of one entry; false when it should not be
// listed at all (vanished, or a link whose target is gone).
bool describe(int dirFd, const char* name, FsListEntry* e) {
    struct statx sx;
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    uint32_t attrs = 0;
    if (S_ISLNK(sx.stx_mode)) {
        // Decide by the target; the link's own times stand for it.
        if (statx(dirFd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
        attrs |= kFsAttrLink;
    }
    if (S_ISDIR(sx.stx_mode))
        attrs |= kFsAttrDirectory;
    else if (!S_ISREG(sx.stx_mode))
        attrs |= kFsAttrSystem;
    if (!(sx.stx_mode & S_IWUSR)) attrs |= kFsAttrReadOnly;
    if (name[0] == '.') attrs |= kFsAttrHidden;
    e->attributes = attrs;
    e->size = (attrs & kFsAttrDirectory) ? 0 : sx.stx_size;
    e->modified = toNs(sx.stx_mtime);
    e->created = (sx.stx_mask & STATX_BTIME) ? toNs(sx.stx_btime) : toNs(sx.stx_ctime);
    // The major number fills the upper 32 bits, so 8:1 becomes 8 * 2^32 + 1 and different pairs
    // cannot collide.
    e->device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    e->inode = sx.stx_ino;
    return true;
}

}  // namespace

int fsListDirectory(const char* path, FsListFn fn, void* user) {
    if (!path || !*path || !fn) return -1;
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // The descriptor is still ours only when fdopendir fails; after success closedir closes
        // it.
        close(fd);
        return -1;
    }
    std::vector<Item> items;
    while (struct dirent* d = readdir(dir)) {
        if (!strcmp(d->d_name, ".") || !strcmp(d->d_name, "..")) continue;
        Item item;
        if (!describe(dirfd(dir), d->d_name, &item.entry)) continue;
        item.name = d->d_name;
        items.push_back(std::move(item));
    }
    closedir(dir);
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        int c = foldCompare(a.name, b.name);
        // Names equal but for case are ordered by bytes, README before readme, so the order does
        // not depend on readdir.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    int delivered = 0;
    for (Item& item : items) {
        // Set only now because growing and sorting the vector move the strings, which could leave
        // an earlier pointer dangling.
        item.entry.name = item.name.c_str();
        // Counted before the call, so the entry at which the callback stops is included.
        ++delivered;
        if (!fn(item.entry, user)) break;
    }
    return delivered;
}

bool fsIsDirectory(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
