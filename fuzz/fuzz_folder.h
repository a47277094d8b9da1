// A folder of a fuzz target's own: made at start, emptied after each input,
// removed at exit, so that no run leaves anything behind. A run that ends on
// a signal or a finding exits without running atexit handlers; its folder
// carries its process number, and the next run removes it once that process
// is gone.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

/** Removes the folders "<prefix>-<pid>-*" in base of runs whose process is
 *  gone (only folders owned by this user, links not followed). */
inline void sweepOrphans(const std::string& base, const std::string& prefix) {
    DIR* d = opendir(base.c_str());
    if (d == nullptr) return;
    const std::string lead = prefix + "-";
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, lead.c_str(), lead.size()) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(e->d_name + lead.size(), &end, 10);
        if (end == e->d_name + lead.size() || *end != '-' || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string entry = base + "/" + e->d_name;
        struct stat st;
        if (lstat(entry.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        emptyTree(entry);
        rmdir(entry.c_str());
    }
    closedir(d);
}

/** Makes the folder "<base>/<prefix>-<pid>-XXXXXX" once and returns it: in
 *  TMPDIR, else memory-backed /dev/shm when there is one (the files change
 *  every run), else /tmp. Aborts when it cannot be made. */
inline const std::string& make(const char* prefix) {
    if (!root().empty()) return root();
    const char* tmp = std::getenv("TMPDIR");
    struct stat st;
    const std::string base = tmp && *tmp ? tmp : stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
    sweepOrphans(base, prefix);
    std::string name = base + "/" + prefix + "-" + std::to_string(getpid()) + "-XXXXXX";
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
