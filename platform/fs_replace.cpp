// Saving over a file through a temporary file beside it, and removing the
// temporary files of saves that were killed half-way.
#include "platform/fs_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
// Both fsTemporaryName and fsRemoveTemporaries build on this marker, so changing it leaves
// temporaries made under the earlier one unrecognised.
const char kMarker[] = ".saving-";
const char kRandomChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLength = 6;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A rename lives in the folder's own data, so the folder is synced for the new name to survive a
// power cut. Failures are ignored, as the file is already in place by then.
void syncFolder(const std::string& path) {
    const int fd = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Opens a new temporary file for target with mode 0666 less the umask
// (the kernel applies it). -1 with errno when none can be made.
int createTemporary(const std::string& target, std::string* name) {
    // Shared by the threads of the process, so two saves that compute the same seed still start
    // from different names.
    static std::atomic<unsigned> counter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u ^
                    static_cast<unsigned>(now.tv_nsec) ^ static_cast<unsigned>(now.tv_sec);
    const unsigned alphabet = sizeof kRandomChars - 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned n = seed + counter.fetch_add(1) * 40503u;
        std::string random;
        // Takes base-62 digits, lowest first: n = 63 gives "BBAAAA".
        for (size_t k = 0; k < kRandomLength; ++k, n /= alphabet)
            random += kRandomChars[n % alphabet];
        *name = fsTemporaryName(target, random);
        // O_EXCL makes an existing name fail with EEXIST instead of opening another save's file.
        // Only that error leads to another attempt.
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
        seed = seed * 1103515245u + 12345u;
    }
    errno = EEXIST;
    return -1;
}
}  // namespace

FsTargetKind fsTargetKind(const char* path) {
    struct stat st {};
    if (path == nullptr) return kFsTargetMissing;
    // A file that cannot even be looked at (a folder on the way not open
    // to us) is not missing.
    if (lstat(path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? kFsTargetMissing : kFsTargetOther;
    // stat overwrites st with what the link points at, so the checks below judge the target and
    // not the link.
    if (S_ISLNK(st.st_mode) && stat(path, &st) != 0) return kFsTargetOther;  // a link to nothing
    if (!S_ISREG(st.st_mode)) return kFsTargetOther;
    // Root may write anything: a file without its owner's write bit was
    // still frozen on purpose.
    if ((st.st_mode & S_IWUSR) == 0 || access(path, W_OK) != 0) return kFsTargetReadOnly;
    return kFsTargetFile;
}

// Resolves a path that is itself a link, so that the later rename replaces the file it points at
// and the link stays. Any other path, or one that cannot be resolved, comes back as given. path
// must not be null.
std::string fsReplaceTarget(const char* path) {
    struct stat st {};
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(path, nullptr);
        if (real != nullptr) {
            std::string out(real);
            std::free(real);
            return out;
        }
    }
    return path;
}

// For "/a/list.m3u8" and "BBAAAA" this gives "/a/.list.m3u8.saving-BBAAAA". Staying in the
// target's folder matters because rename cannot cross file systems.
std::string fsTemporaryName(const std::string& target, const std::string& random) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return folder + "." + nameOf(target) + kMarker + random;
}

bool fsReplaceBegin(FsReplace* save, const char* path) {
    save->fd = -1;
    save->temp.clear();
    save->error = 0;
    if (path == nullptr || *path == '\0') {
        save->error = EINVAL;
        return false;
    }
    switch (fsTargetKind(path)) {
        case kFsTargetReadOnly:
            save->error = EACCES;
            return false;
        case kFsTargetOther:
            save->error = EEXIST;
            return false;
        // A missing target and a writable regular file both go on.
        default:
            break;
    }
    save->target = fsReplaceTarget(path);
    const int fd = createTemporary(save->target, &save->temp);
    if (fd < 0) {
        save->error = errno;
        save->temp.clear();
        return false;
    }
    struct stat old {};
    if (stat(save->target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // The rename puts the new file's own mode in place of the old one, so the old bits are
        // copied first: a 0640 file stays 0640. With no old file, the mode from createTemporary
        // stands.
        fchmod(fd, old.st_mode & 07777);
        if (geteuid() == 0) {
            const int kept = fchown(fd, old.st_uid, old.st_gid);
            (void)kept;  // failing leaves root the owner, which is harmless
        }
    }
    save->fd = fd;
    return true;
}

// Only forgets the descriptor and does not close it. An empty temp means that the begin failed or
// this already ran, so a second call changes nothing.
bool fsReplaceFinish(FsReplace* save, bool written) {
    save->fd = -1;
    if (save->temp.empty()) return false;
    if (written && rename(save->temp.c_str(), save->target.c_str()) != 0) {
        // Kept before the unlink below can overwrite errno. Clearing written then sends a failed
        // rename down the same clean-up path as a failed write.
        save->error = errno;
        written = false;
    }
    if (written)
        syncFolder(save->target);
    else
        unlink(save->temp.c_str());
    save->temp.clear();
    return written;
}

// write may take only part of the text, so the loop goes on from what is done. Empty text succeeds
// without a write.
bool fsWriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied for the caller to report.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A save in progress uses names of the same form, so this must not run for a path while it is
// being saved.
int fsRemoveTemporaries(const char* path) {
    if (path == nullptr || *path == '\0') return 0;
    const std::string target = fsReplaceTarget(path);
    const std::string prefix = "." + nameOf(target) + kMarker;
    DIR* dir = opendir(folderOf(target).c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* random = name + prefix.size();
        // Exactly six characters of the alphabet must follow the marker: ".list.m3u8.saving-old"
        // has three and is kept.
        if (std::strlen(random) != kRandomLength ||
            std::strspn(random, kRandomChars) != kRandomLength)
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
