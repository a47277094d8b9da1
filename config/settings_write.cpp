// Writing the settings file: the text of the dictionary, and replacing the
// file on disk so that a crash or a full disk never leaves it half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/settings_file.h"
#include "config/settings_internal.h"
#include "platform/fs.h"

namespace {
// A loaded value that holds ';', '#', outer blanks, a leading quote or a
// trailing '\' came from a quoted value; quote it again so it reads back.
// Returns false when neither quote can hold it.
bool quoteIfNeeded(const std::string& value, std::string* out) {
    if (settingsValueReadsBack(value)) {
        *out = value;
        return true;
    }
    for (const char quote : {'"', '\''}) {
        if (value.find(quote) == std::string::npos) {
            *out = quote + value + quote;
            return true;
        }
    }
    return false;
}

void appendLine(const SettingsFile* file, int i, size_t prefix, std::string* text) {
    const char* key = file->dict->key[i];
    const std::string name(key + prefix);
    std::string value;
    const bool ours = file->commented.count(key) != 0;
    if (ours) {
        value = file->dict->val[i];
    } else if (!quoteIfNeeded(file->dict->val[i], &value)) {
        std::fprintf(stderr, "settings: value of %s cannot be written back; dropped\n", key);
        return;
    }
    // A longer line would make iniparser refuse the whole file next time.
    if (name.size() + 3 + value.size() > kSettingsLineLimit) {
        std::fprintf(stderr, "settings: line of %s too long to write back; dropped\n", key);
        return;
    }
    *text += name + " = " + value + "\n";
}

std::string dumpLocked(const SettingsFile* file) {
    std::string text;
    const dictionary* d = file->dict;
    if (d == nullptr) return text;
    std::vector<int> sections;
    for (ssize_t i = 0; i < d->size; ++i)
        if (d->key[i] != nullptr && d->val[i] == nullptr) sections.push_back(static_cast<int>(i));

    // Each key belongs to the longest section its name starts with.
    std::vector<int> owner(static_cast<size_t>(d->size), -1);
    for (ssize_t i = 0; i < d->size; ++i) {
        if (d->key[i] == nullptr || d->val[i] == nullptr) continue;
        size_t best = 0;
        for (const int s : sections) {
            const size_t len = std::strlen(d->key[s]);
            if (len > best && std::strncmp(d->key[i], d->key[s], len) == 0 &&
                d->key[i][len] == ':') {
                best = len;
                owner[static_cast<size_t>(i)] = s;
            }
        }
    }
    // Keys above the first section line read as ":key"; they go back there.
    for (ssize_t i = 0; i < d->size; ++i) {
        if (d->key[i] == nullptr || d->val[i] == nullptr || owner[static_cast<size_t>(i)] >= 0)
            continue;
        if (d->key[i][0] == ':')
            appendLine(file, static_cast<int>(i), 1, &text);
        else
            std::fprintf(stderr, "settings: %s has no section; dropped\n", d->key[i]);
    }
    for (const int s : sections) {
        text += std::string("\n[") + d->key[s] + "]\n";
        const size_t prefix = std::strlen(d->key[s]) + 1;
        for (ssize_t i = 0; i < d->size; ++i)
            if (owner[static_cast<size_t>(i)] == s)
                appendLine(file, static_cast<int>(i), prefix, &text);
        text += "\n";
    }
    text += "\n";
    return text;
}

// The file actually replaced: a link to the settings file stays a link.
std::string targetOf(const char* path) {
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

int createTemporary(const std::string& target, std::string* name) {
    static std::atomic<unsigned> counter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned seed =
        static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(now.tv_nsec);
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned n = seed + counter.fetch_add(1) * 40503u;
        std::string suffix;
        for (int k = 0; k < 6; ++k, n /= 36) suffix += kChars[n % 36];
        *name = target + ".tmp-" + suffix;
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
        seed = seed * 1103515245u + 12345u;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void syncFolderOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool replaceFile(const char* path, const std::string& text) {
    const std::string target = targetOf(path);
    std::string temp;
    const int fd = createTemporary(target, &temp);
    if (fd < 0) {
        std::fprintf(stderr, "settings: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    // The new file keeps the old one's permissions and, when we may, owner.
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(fd, old.st_mode & 07777);
        if (geteuid() == 0) {
            const int kept = fchown(fd, old.st_uid, old.st_gid);
            (void)kept;  // failing leaves root the owner, which is harmless
        }
    }
    bool ok = writeAll(fd, text) && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        std::fprintf(stderr, "settings: cannot write %s: %s; the old file is kept\n", path,
                     std::strerror(err));
        return false;
    }
    syncFolderOf(target);
    return true;
}
}  // namespace

std::string settingsDump(const SettingsFile* file) {
    if (file == nullptr) return std::string();
    std::lock_guard<std::mutex> hold(file->lock);
    return dumpLocked(file);
}

int settingsRemoveStaleTemporaries(const char* path) {
    if (path == nullptr || *path == '\0') return 0;
    // The names createTemporary gives.
    return fsRemoveTemporaries(targetOf(path).c_str(), ".tmp-",
                               "abcdefghijklmnopqrstuvwxyz0123456789", 6);
}

bool settingsWrite(SettingsFile* file, const char* path) {
    if (file == nullptr || path == nullptr) return false;
    std::string text;
    {
        std::lock_guard<std::mutex> hold(file->lock);
        if (file->rejected) {
            std::fprintf(stderr, "settings: %s was not read at start; left as it is\n", path);
            return false;
        }
        text = dumpLocked(file);
    }
    return replaceFile(path, text);
}
