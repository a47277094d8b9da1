// Temporary files a writer left behind when it was killed half-way.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/fs.h"

// Scans the folder of the target and unlinks the entries that pass a name test and then a file
// test. The name test costs no system call, so only matching names are examined with fstatat. Both
// that check and the removal work relative to the open directory.
int fsRemoveTemporaries(const char* target, const char* infix, const char* alphabet, int length) {
    if (target == nullptr || *target == '\0' || infix == nullptr || alphabet == nullptr ||
        length <= 0)
        return 0;
    const char* slash = std::strrchr(target, '/');
    // "a" gives ".", "/a" gives "/", and "/x/a" gives "/x".
    const std::string folder =
        slash == nullptr ? "." : (slash == target ? "/" : std::string(target, slash));
    const std::string prefix = std::string(slash != nullptr ? slash + 1 : target) + infix;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* suffix = name + prefix.size();
        // The length test rejects longer names, and strspn reaches the full length only if no
        // character falls outside the alphabet.
        if (std::strlen(suffix) != static_cast<size_t>(length) ||
            std::strspn(suffix, alphabet) != static_cast<size_t>(length))
            continue;
        // Only plain files of this user: never a link, a folder or another's file.
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid())
            continue;
        if (unlinkat(dirfd(dir), name, 0) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}
