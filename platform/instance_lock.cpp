// The single-instance lock: an flock on <runtime dir>/<name>.lock.
//
// The lock belongs to the open file, so it ends with the process however it
// ends, and the descriptor is close-on-exec so that programs we start (the
// external player) do not keep holding it after we exit. The file itself is
// left in place: removing it would let two instances lock two different files.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/plat_internal.h"
#include "platform/platform.h"

struct PlatInstanceLock {
    int fd;
};

int instanceLockAcquire(const char* name, PlatInstanceLock** out) {
    if (!out || !platNameValid(name)) return -1;
    *out = nullptr;
    std::string dir = platRuntimeDir();
    if (dir.empty()) return -1;
    std::string path = dir + "/" + name + ".lock";

    int fd;
    do {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        platLog("cannot open the lock file %s: %s", path.c_str(), strerror(errno));
        return -1;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return 0;
        platLog("cannot lock %s: %s", path.c_str(), strerror(err));
        return -1;
    }
    PlatInstanceLock* lock = new (std::nothrow) PlatInstanceLock{fd};
    if (!lock) {
        close(fd);
        return -1;
    }
    *out = lock;
    return 1;
}

void instanceLockRelease(PlatInstanceLock* lock) {
    if (!lock) return;
    close(lock->fd);
    delete lock;
}
