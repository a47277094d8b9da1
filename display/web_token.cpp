/*
 * Keeps the web panel's access token in a file and replaces it when no valid one can be read.
 * webTokenLoad first narrows the file's mode, then tries readToken; only when that fails does it
 * run makeToken and writeToken, so a restart normally keeps the same token.
 */
#include "display/web_token.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kTokenBytes = 16;

bool isToken(const std::string& text) {
    if (text.size() != kTokenBytes * 2) return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string why(const char* what, const char* path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The file's first line, at most a little over a token's length.
bool readToken(const char* path, std::string* token) {
    // O_NOFOLLOW refuses a link at this path. The read then fails like a missing file, and the
    // later rename replaces the link itself, not its target.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char buffer[80];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n <= 0) return false;
    std::string text(buffer, static_cast<size_t>(n));
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    if (!isToken(text)) return false;
    *token = text;
    return true;
}

bool makeToken(std::string* token, std::string* error) {
    unsigned char bytes[kTokenBytes];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = std::string("no random source: ") + std::strerror(errno);
            return false;
        }
        got += static_cast<size_t>(n);
    }
    char hex[kTokenBytes * 2 + 1];
    // Each call writes two digits and a NUL that the next one overwrites; byte 10 becomes "0a", so
    // the length is always 32.
    for (size_t i = 0; i < kTokenBytes; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    *token = hex;
    return true;
}

// Writes the token to a new owner-only file beside `path`, then renames it
// over `path`, so a half-written token never stands there.
bool writeToken(const char* path, const std::string& token, std::string* error) {
    const std::string temporary = std::string(path) + ".new";
    // O_EXCL refuses an existing name, so a leftover from an interrupted run has to go first.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = why("cannot make", temporary.c_str());
        return false;
    }
    const std::string line = token + "\n";
    // A short write counts as failure, and fsync comes before the rename so that the final name is
    // not given to unsaved data.
    const bool written =
        write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temporary.c_str(), path) != 0) {
        *error = why("cannot write", path);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
}  // namespace

bool webTokenLoad(const char* path, std::string* token, std::string* error) {
    struct stat info {};
    // lstat sees a link as a link, so chmod runs only for a regular file. Mode 0644 leaves 044
    // under the mask and is changed; 0600 leaves 0.
    if (lstat(path, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) {
        if (chmod(path, 0600) != 0) {
            *error = why("cannot make owner-only", path);
            return false;
        }
        std::fprintf(stderr, "quorbel: %s could be read by others; it is owner-only now\n", path);
    }
    if (readToken(path, token)) return true;
    // When writing fails, *token is already filled, so callers must go by the result.
    return makeToken(token, error) && writeToken(path, *token, error);
}
