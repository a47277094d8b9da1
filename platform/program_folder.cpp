// The program folder: where "qrbskin/" is, so that the relative paths of the
// skin, the settings and the library file work whatever the caller's
// working directory. A build runs from build/ inside the repository, whose
// top holds qrbskin/, hence the walk up the parents.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

bool holdsSkin(const std::string& dir) {
    struct stat st;
    std::string skin = dir == "/" ? "/qrbskin" : dir + "/qrbskin";
    return stat(skin.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parentOf(const std::string& dir) {
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : dir.substr(0, slash);
}

}  // namespace

std::string platExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    return parentOf(buf);
}

std::string platProgramFolder() {
    const char* home = getenv("QUORBEL_HOME");
    if (home && *home) {
        // Absolute, so that the answer stays right after a chdir.
        if (char* real = realpath(home, nullptr)) {
            std::string dir = real;
            free(real);
            if (holdsSkin(dir)) return dir;
        }
    }
    for (std::string dir = platExecutableFolder(); !dir.empty(); dir = parentOf(dir)) {
        if (holdsSkin(dir)) return dir;
        if (dir == "/") break;
    }
    return "";
}

int platEnterProgramFolder() {
    std::string dir = platProgramFolder();
    return !dir.empty() && chdir(dir.c_str()) == 0 ? 1 : 0;
}
