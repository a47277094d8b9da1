// A folder of a fuzz target's own: made at start, emptied after each input,
// removed at exit, so that no run leaves anything behind.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzfolder {

inline std::string& root() {
    static std::string folder;
    return folder;
}

/** Removes everything inside path, subfolders and all (links are not followed). */
inline void emptyTree(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string entry = path + "/" + e->d_name;
        struct stat st;
        if (lstat(entry.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            emptyTree(entry);
            rmdir(entry.c_str());
        } else {
            unlink(entry.c_str());
        }
    }
    closedir(d);
}

inline void removeAtExit() {
    emptyTree(root());
    if (chdir("/") == 0) rmdir(root().c_str());
}

/** Makes the folder "<base>/<prefix>-XXXXXX" once and returns it: in TMPDIR,
 *  else memory-backed /dev/shm when there is one (the files change every run),
 *  else /tmp. Aborts when it cannot be made. */
inline const std::string& make(const char* prefix) {
    if (!root().empty()) return root();
    const char* tmp = std::getenv("TMPDIR");
    struct stat st;
    const std::string base = tmp && *tmp ? tmp : stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
    std::string name = base + "/" + prefix + "-XXXXXX";
    if (mkdtemp(&name[0]) == nullptr) std::abort();
    root() = name;
    std::atexit(removeAtExit);
    return root();
}

/** Empties the folder after an input. */
inline void empty() {
    emptyTree(root());
}

}  // namespace fuzzfolder
