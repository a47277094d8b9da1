// The per-user runtime folder holding the instance lock and the message
// window socket. Anyone who could write into it could impersonate the
// running player or read what a second launch hands over, so only a real
// folder (no symlink) owned by us and closed to group and others is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat_internal.h"
#include "platform/platform.h"

namespace {

/** Null when st describes a folder we may keep private files in, else why not. */
const char* privateFolderProblem(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    if (st.st_uid != getuid()) return "belongs to another user";
    if (st.st_mode & 077) return "is open to other users";
    return nullptr;
}

const char* pathProblem(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return strerror(errno);
    return privateFolderProblem(st);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

/** Creates `path` 0700 when missing and returns it, or "" when it is unfit. */
std::string privateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        platLog("cannot create the runtime folder %s: %s", path.c_str(), strerror(errno));
        return "";
    }
    if (const char* why = pathProblem(path)) {
        platLog("runtime folder %s refused: %s", path.c_str(), why);
        return "";
    }
    return path;
}

}  // namespace

std::string platRuntimeDir() {
    // The override is for tests and must be sound itself: falling back to the
    // shared folder would let a test talk to a running player.
    const char* over = getenv("QUORBEL_RUNTIME_DIR");
    if (over && *over) {
        std::string base = withoutTrailingSlashes(over);
        const char* why = base[0] != '/' ? "is not an absolute path" : pathProblem(base);
        if (why) {
            platLog("QUORBEL_RUNTIME_DIR %s refused: %s", base.c_str(), why);
            return "";
        }
        return privateFolder(base + "/quorbel");
    }
    const char* xdg = getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') {
        std::string base = withoutTrailingSlashes(xdg);
        if (!pathProblem(base)) return privateFolder(base + "/quorbel");
    }
    return privateFolder("/tmp/quorbel-" + std::to_string(getuid()));
}
