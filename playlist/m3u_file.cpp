// PlaylistFile handles: reading a whole file into lines, and writing through
// a temporary file that replaces the target only once it is complete.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/fs_replace.h"
#include "playlist/m3u.h"

namespace {

const char kHeader[] = "\xEF\xBB\xBF#EXTM3U\r\n";

constexpr size_t kBatchBytes = 1 << 20;
constexpr size_t kSpareNuls = 4;  // after the bytes of a batch or a file

void freeLines(PlaylistFile* f) {
    free(f->bytes);
    free(f->lines);
    f->bytes = nullptr;
    f->lines = nullptr;
    f->size = 0;
    f->lineCount = 0;
    f->lineCapacity = 0;
    f->capacity = 0;
    f->carryFrom = f->carryLength = 0;
    f->started = false;
    if (f->fd >= 0) close(f->fd);
    f->fd = -1;
}

// Non-blocking open: a FIFO named like a playlist must not hang the reader.
// -1 unless it is a regular file that can be read.
// Every failure leaves errno saying why, for the caller's message.
int openRegular(const char* path, struct stat* st) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    int error = 0;
    if (fstat(fd, st) != 0)
        error = errno;
    else if (!S_ISREG(st->st_mode))
        error = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
    else if (st->st_size < 0 ||
             static_cast<unsigned long long>(st->st_size) > SIZE_MAX - kSpareNuls)
        error = EFBIG;
    if (error == 0) return fd;
    close(fd);
    errno = error;
    return -1;
}

// A buffer for a file of `size` bytes (freed with free). A big library is
// read into huge pages when the system grants them: a page fault per 4 KB
// costs as much as the read itself.
char* fileBuffer(size_t size) {
    constexpr size_t kHugePage = 2 * 1024 * 1024;
    if (size < 2 * kHugePage) return static_cast<char*>(malloc(size));
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* buffer = aligned_alloc(kHugePage, rounded);
    if (buffer) madvise(buffer, rounded, MADV_HUGEPAGE);  // a hint: fine if refused
    return static_cast<char*>(buffer);
}

// The first CR or LF in [p, end), or end. One pass over the line instead of
// a search for each of the two.
char* lineEnd(char* p, char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

// Splits [begin, end) of the buffer (followed by a NUL, or ending right
// after a CR or LF) into tokens separated by runs of CR and LF. Blank lines
// vanish; a NUL ends the text of its line. The line array is kept for the
// next call.
bool splitRange(PlaylistFile* f, char* p, char* end) {
    if (!f->lines) {
        f->lineCapacity = 512;
        f->lines = static_cast<char**>(malloc(sizeof(char*) * (f->lineCapacity + 1)));
        if (!f->lines) {
            f->lineCapacity = 0;
            return false;
        }
    }
    int count = 0;
    while (p < end) {
        while (p < end && (*p == '\r' || *p == '\n')) ++p;
        if (p >= end) break;
        char* stop = lineEnd(p, end);
        *stop = '\0';  // a line end, or the NUL after the range
        if (*p) {
            if (count == f->lineCapacity) {
                const int capacity = f->lineCapacity * 2;
                auto* grown =
                    static_cast<char**>(realloc(f->lines, sizeof(char*) * (capacity + 1)));
                if (!grown) return false;
                f->lines = grown;
                f->lineCapacity = capacity;
            }
            f->lines[count++] = p;
        }
        p = stop + 1;
    }
    f->lines[count] = nullptr;
    f->lineCount = count;
    return true;
}

char* afterByteOrderMark(char* p, size_t size) {
    return size >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0 ? p + 3 : p;
}

bool splitLines(PlaylistFile* f) {
    return splitRange(f, afterByteOrderMark(f->bytes, f->size), f->bytes + f->size);
}

// The last CR or LF in [begin, end), or null.
char* lastLineEnd(char* begin, char* end) {
    for (char* p = end; p > begin; --p)
        if (p[-1] == '\r' || p[-1] == '\n') return p - 1;
    return nullptr;
}

int openForWriting(PlaylistFile* f, const char* path) {
    FsReplace save;
    if (!fsReplaceBegin(&save, path)) {
        f->error = errno = save.error;  // callers tell the user why
        return 0;
    }
    FILE* stream = fdopen(save.fd, "wb");
    if (!stream) {
        f->error = errno;
        close(save.fd);
        fsReplaceFinish(&save, false);
        errno = f->error;
        return 0;
    }
    setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    f->stream = stream;
    f->path = save.target;
    f->tempPath = save.temp;
    f->mode = kM3uWrite;
    f->error = 0;
    fwrite(kHeader, 1, sizeof kHeader - 1, stream);
    return 1;
}

bool commit(PlaylistFile* f) {
    FILE* stream = f->stream;
    f->stream = nullptr;
    int error = 0;
    auto step = [&error](bool ok) {
        if (!ok && error == 0) error = errno != 0 ? errno : EIO;
        return ok;
    };
    errno = 0;
    bool ok = step(fflush(stream) == 0 && !ferror(stream));
    ok = step(fsync(fileno(stream)) == 0) && ok;
    ok = step(fclose(stream) == 0) && ok;
    FsReplace save;
    save.target = f->path;
    save.temp = f->tempPath;
    ok = fsReplaceFinish(&save, ok);
    if (!ok && error == 0) error = save.error;
    f->error = ok ? 0 : error;
    if (!ok) errno = error;
    f->tempPath.clear();
    return ok;
}

}  // namespace

int m3uRemoveStaleTemporaries(const char* path) {
    return fsRemoveTemporaries(path);
}

PlaylistFile* playlistFileNew() {
    auto* f = new (std::nothrow) PlaylistFile();
    if (f) f->expandLocal = true;
    return f;
}

void playlistFileFree(PlaylistFile* file) {
    if (!file) return;
    playlistFileClose(file);
    delete file;
}

bool m3uSetText(PlaylistFile* file, const char* bytes, size_t size) {
    freeLines(file);
    if (size > SIZE_MAX - 4) return false;
    file->bytes = static_cast<char*>(malloc(size + 4));
    if (!file->bytes) return false;
    if (size) memcpy(file->bytes, bytes, size);
    memset(file->bytes + size, 0, 4);
    file->size = size;
    if (!splitLines(file)) {
        freeLines(file);
        return false;
    }
    file->mode = kM3uRead;
    return true;
}

bool m3uOpenBatches(PlaylistFile* file, const char* path) {
    freeLines(file);
    if (!path || !*path) return false;
    struct stat st;
    file->fd = openRegular(path, &st);
    if (file->fd < 0) return false;
    file->bytes = static_cast<char*>(malloc(kBatchBytes + kSpareNuls));
    if (!file->bytes) {
        freeLines(file);
        errno = ENOMEM;
        return false;
    }
    file->capacity = kBatchBytes;
    file->size = static_cast<size_t>(st.st_size);
    file->mode = kM3uRead;
    return true;
}

bool m3uReadBatch(PlaylistFile* file) {
    if (!file || file->fd < 0 || !file->bytes) return false;
    file->lineCount = 0;
    // The unfinished line of the last batch moves to the front.
    memmove(file->bytes, file->bytes + file->carryFrom, file->carryLength);
    size_t have = file->carryLength;
    file->carryFrom = file->carryLength = 0;
    bool done = false;
    for (;;) {
        if (file->capacity - have < kBatchBytes / 2) {
            // A line longer than what is left: room for it and a batch more.
            const size_t capacity = file->capacity * 2;
            auto* grown = static_cast<char*>(realloc(file->bytes, capacity + kSpareNuls));
            if (!grown) {  // out of memory: what was read is all there is
                done = true;
                break;
            }
            file->bytes = grown;
            file->capacity = capacity;
        }
        const ssize_t n = read(file->fd, file->bytes + have, file->capacity - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {  // the end, or a failed read: what is here is the last batch
            done = true;
            break;
        }
        const size_t begin = have;
        have += static_cast<size_t>(n);
        char* cut = lastLineEnd(file->bytes + begin, file->bytes + have);
        if (!cut) continue;  // no line ends yet: read on
        file->carryFrom = static_cast<size_t>(cut + 1 - file->bytes);
        file->carryLength = have - file->carryFrom;
        have = file->carryFrom;
        break;
    }
    if (done) {
        close(file->fd);
        file->fd = -1;
        if (have == 0) return false;
        // The last line may end with the file: a NUL ends it.
        memset(file->bytes + have, 0, kSpareNuls);
    }
    char* p = file->bytes;
    if (!file->started) p = afterByteOrderMark(p, have);
    file->started = true;
    return splitRange(file, p, file->bytes + have);
}

bool m3uReadLines(PlaylistFile* file, const char* path) {
    freeLines(file);
    if (!path || !*path) return false;
    // Non-blocking open: a FIFO named like a playlist must not hang the reader.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    // Every failure leaves errno saying why, for the caller's message.
    auto fail = [fd](int error) {
        close(fd);
        errno = error;
        return false;
    };
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > SIZE_MAX - 4)
        return fail(EFBIG);
    size_t size = static_cast<size_t>(st.st_size);
    char* bytes = fileBuffer(size + 4);
    if (!bytes) return fail(ENOMEM);
    size_t got = 0;
    int readError = EIO;  // the file shrank while reading
    while (got < size) {
        ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < size) {
        free(bytes);
        return fail(readError);
    }
    close(fd);
    memset(bytes + size, 0, 4);
    file->bytes = bytes;
    file->size = size;
    if (!splitLines(file)) {
        freeLines(file);
        errno = ENOMEM;
        return false;
    }
    return true;
}

int playlistFileOpen(PlaylistFile* file, const char* path, int mode) {
    if (mode != kM3uRead && mode != kM3uWrite) return -1;
    if (!file || !path || !*path) return 0;
    playlistFileClose(file);
    if (mode == kM3uWrite) return openForWriting(file, path);
    if (!m3uReadLines(file, path)) return 0;
    file->mode = kM3uRead;
    return 1;
}

bool playlistFileClose(PlaylistFile* file) {
    if (!file) return false;
    bool ok = true;
    if (file->mode == kM3uWrite && file->stream) ok = commit(file);
    freeLines(file);
    file->mode = 0;
    return ok;
}
