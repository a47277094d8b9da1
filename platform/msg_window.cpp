// The message window: a queue of messages owned by one thread, fed by local
// posts and sends and, through a Unix-domain socket, by other processes of
// the same user (a second launch handing over its file).
//
// A small listener thread accepts connections, reads their requests and
// queues them as sent messages; the owner thread's msgWindowGet returns them
// and msgWindowDispatch writes the procedure's result back. A connection has
// at most one request in the queue: the listener stops reading it until the
// reply is written, so a busy peer cannot flood the queue. A connection
// that has sent no whole request within kIdleMs of its start or of its last
// reply is closed, and with every slot taken a new connection replaces the
// one idle longest (once that one has been idle kReplaceableMs), so idle
// peers cannot keep a second launch out: a launch writes its first request
// as soon as it is connected and is never idle for long. When a connection
// that spoke goes, its queued requests go with it and kMsgPeerGone tells
// the window.
//
// Lock: `m` guards the queue, the connections and the current message. Only
// the listener closes connections while the window lives; replies are
// written by whoever holds `m`, without blocking.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/platform.h"

namespace {

constexpr size_t kMaxConnections = 32;
constexpr uint64_t kIdleMs = 1000;
// A connection idle this long may make room for a new one: a launch writes
// its first request at once, so it is never idle that long before it spoke.
constexpr uint64_t kReplaceableMs = 100;

uint64_t nowMs() {
    return platMonotonicNs() / 1000000u;
}

// A local sender waits on its own record (on its stack), never on the
// window, so that destroying the window can answer it safely.
struct LocalSend {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    intptr_t result = 0;
};

struct QueuedMsg {
    PlatMessage msg;
    LocalSend* local;  // a send from another thread of this process
    uint64_t conn;     // a request from a peer process (0: none)
    bool needsAnswer() const { return local || conn; }
};

struct Conn {
    int fd;
    bool pending = false;  // its request is queued or being handled
    bool dead = false;     // to be closed by the listener
    uint8_t buf[kWireRequestSize];
    size_t have = 0;
    uint64_t idleSince = 0;  // nowMs of its start or of its last reply
    bool spoke = false;      // it sent a whole request once
};

bool sameMessage(const PlatMessage& a, const PlatMessage& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

}  // namespace

struct PlatMsgWindow {
    PlatMsgProc proc = nullptr;
    void* user = nullptr;
    std::string path;
    dev_t sockDev = 0;
    ino_t sockIno = 0;
    int listenFd = -1;
    int wakeFd = -1;
    pthread_t listener{};

    std::mutex m;
    std::condition_variable cv;
    std::deque<QueuedMsg> queue;
    bool hasCurrent = false;  // the sent message msgWindowGet returned last
    QueuedMsg current{};
    pthread_t owner{};
    bool closing = false;
    std::map<uint64_t, Conn> conns;
    uint64_t nextConn = 1;
};

namespace {

void wakeListener(PlatMsgWindow* w) {
    uint64_t one = 1;
    ssize_t n;
    do {
        n = write(w->wakeFd, &one, sizeof one);
    } while (n < 0 && errno == EINTR);
}

/** Gives a sender its result. Caller holds w->m. */
void answerLocked(PlatMsgWindow* w, const QueuedMsg& q, intptr_t result) {
    if (q.local) {
        std::lock_guard<std::mutex> lk(q.local->m);
        q.local->done = true;
        q.local->result = result;
        q.local->cv.notify_one();  // under its lock: the sender's record lives until we let go
        return;
    }
    auto it = w->conns.find(q.conn);
    if (q.conn == 0 || it == w->conns.end()) return;  // the peer went away
    Conn& c = it->second;
    uint8_t reply[kWireReplySize];
    wireEncodeReply(static_cast<int64_t>(result), reply);
    // The peer waits for this reply with nothing else unread, so the socket
    // buffer has room: a write that does not go through at once means a
    // misbehaving peer, which is dropped.
    ssize_t n;
    do {
        n = send(c.fd, reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof reply)) c.dead = true;
    c.pending = false;
    c.idleSince = nowMs();
    wakeListener(w);
}

/** Queues the complete request of connection `id`. Caller holds w->m. */
void takeRequestLocked(PlatMsgWindow* w, uint64_t id, Conn& c) {
    WireRequest req = wireDecodeRequest(c.buf);
    c.have = 0;
    QueuedMsg q{
        {req.message, static_cast<uintptr_t>(req.wParam), static_cast<intptr_t>(req.lParam), id},
        nullptr,
        id};
    c.pending = true;
    c.spoke = true;
    if (req.message < kMsgFirstPeerMessage) {
        answerLocked(w, q, 0);
        return;
    }
    w->queue.push_back(q);
    w->cv.notify_one();
}

void readConnLocked(PlatMsgWindow* w, uint64_t id, Conn& c) {
    ssize_t n;
    do {
        n = recv(c.fd, c.buf + c.have, sizeof c.buf - c.have, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
        c.dead = true;
        return;
    }
    c.have += static_cast<size_t>(n);
    if (c.have == sizeof c.buf) takeRequestLocked(w, id, c);
}

/** Closes connection `it`; its requests not yet taken are dropped, and when
 *  it ever spoke the window hears that it went. Caller holds w->m. */
std::map<uint64_t, Conn>::iterator closeConnLocked(PlatMsgWindow* w,
                                                   std::map<uint64_t, Conn>::iterator it) {
    const uint64_t id = it->first;
    close(it->second.fd);
    if (it->second.spoke) {
        for (auto q = w->queue.begin(); q != w->queue.end();)
            q = q->conn == id ? w->queue.erase(q) : q + 1;
        QueuedMsg gone{{kMsgPeerGone, 0, 0, id}, nullptr, 0};
        w->queue.push_back(gone);
        w->cv.notify_one();
    }
    return w->conns.erase(it);
}

/** Makes room for one more connection by closing the one idle longest, when
 *  that one has been idle kReplaceableMs; false when none has (a burst of
 *  new connections then cannot push out one that has not had time to
 *  speak). Caller holds w->m. */
bool makeRoomLocked(PlatMsgWindow* w) {
    const uint64_t now = nowMs();
    auto oldest = w->conns.end();
    for (auto it = w->conns.begin(); it != w->conns.end(); ++it) {
        if (it->second.pending || now - it->second.idleSince < kReplaceableMs) continue;
        if (oldest == w->conns.end() || it->second.idleSince < oldest->second.idleSince)
            oldest = it;
    }
    if (oldest == w->conns.end()) return false;
    closeConnLocked(w, oldest);
    return true;
}

void acceptPeers(PlatMsgWindow* w) {
    for (;;) {
        int fd = accept4(w->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors: the connection stays in the backlog and
            // would wake us at once; give the program time to close some.
            if (errno == EMFILE || errno == ENFILE) platSleepMs(100);
            return;  // EAGAIN: nobody else is waiting
        }
        if (!msgPeerIsOurUser(fd)) {
            platLog("refused a message window connection from another user");
            close(fd);
            continue;
        }
        std::lock_guard<std::mutex> lk(w->m);
        if (w->conns.size() >= kMaxConnections && !makeRoomLocked(w)) {
            close(fd);
            continue;
        }
        Conn c;
        c.fd = fd;
        c.idleSince = nowMs();
        const uint64_t id = w->nextConn++;
        // A launch has usually written its first request by now.
        readConnLocked(w, id, w->conns.emplace(id, c).first->second);
    }
}

void* listenerMain(void* arg) {
    PlatMsgWindow* w = static_cast<PlatMsgWindow*>(arg);
    pthread_setname_np(pthread_self(), "qrb-msgwin");
    std::vector<pollfd> fds;
    std::vector<uint64_t> ids;
    for (;;) {
        fds.assign({{w->wakeFd, POLLIN, 0}, {w->listenFd, POLLIN, 0}});
        ids.assign(2, 0);
        int timeoutMs = -1;  // until the next idle connection is due to go
        {
            std::lock_guard<std::mutex> lk(w->m);
            if (w->closing) break;
            const uint64_t now = nowMs();
            for (auto it = w->conns.begin(); it != w->conns.end();) {
                const uint64_t idle = now - it->second.idleSince;
                if (!it->second.pending && !it->second.dead) {
                    if (idle >= kIdleMs)
                        it->second.dead = true;
                    else if (timeoutMs < 0 || kIdleMs - idle < static_cast<uint64_t>(timeoutMs))
                        timeoutMs = static_cast<int>(kIdleMs - idle);
                }
                if (it->second.dead) {
                    it = closeConnLocked(w, it);
                    continue;
                }
                // Hang-ups are reported even with no events asked for.
                fds.push_back(
                    {it->second.fd, static_cast<short>(it->second.pending ? 0 : POLLIN), 0});
                ids.push_back(it->first);
                ++it;
            }
        }
        if (poll(fds.data(), fds.size(), timeoutMs) < 0) continue;  // EINTR
        if (fds[0].revents) {
            uint64_t count;
            while (read(w->wakeFd, &count, sizeof count) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) acceptPeers(w);
        std::lock_guard<std::mutex> lk(w->m);
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            auto it = w->conns.find(ids[i]);
            if (it == w->conns.end()) continue;
            if (fds[i].revents & POLLIN)
                readConnLocked(w, ids[i], it->second);
            else
                it->second.dead = true;  // hang-up or error: its reply has nowhere to go
        }
    }
    return nullptr;
}

/** Binds and listens on `path`, replacing a socket file left by a crashed
 *  instance. Returns the socket, or -1 (also when a live window owns it). */
int listenOn(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const sockaddr* sa = reinterpret_cast<const sockaddr*>(&addr);

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (bind(fd, sa, sizeof addr) == 0) {
            // Room for bursts of connections while the listener catches up.
            if (listen(fd, SOMAXCONN) == 0) return fd;
            break;
        }
        if (errno != EADDRINUSE || attempt > 0) break;
        // Someone answering on it means another instance: leave it alone.
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (probe < 0) break;
        int rc = connect(probe, sa, sizeof addr);
        int err = errno;
        close(probe);
        if (rc == 0 || err == EAGAIN) break;
        if (err != ECONNREFUSED && err != ENOENT) break;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISSOCK(st.st_mode)) {
                platLog("%s is in the way of the message window socket", path.c_str());
                break;
            }
            unlink(path.c_str());
        }
    }
    close(fd);
    return -1;
}

}  // namespace

PlatMsgWindow* msgWindowCreate(const char* name, PlatMsgProc proc, void* user) {
    std::string path;
    if (!proc || !msgSocketPath(name, &path)) return nullptr;
    PlatMsgWindow* w = new (std::nothrow) PlatMsgWindow;
    if (!w) return nullptr;
    w->proc = proc;
    w->user = user;
    w->path = path;
    w->owner = pthread_self();
    w->listenFd = listenOn(path);
    if (w->listenFd < 0) {
        delete w;
        return nullptr;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        w->sockDev = st.st_dev;
        w->sockIno = st.st_ino;
    }
    w->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (w->wakeFd < 0 || pthread_create(&w->listener, nullptr, listenerMain, w) != 0) {
        if (w->wakeFd >= 0) close(w->wakeFd);
        close(w->listenFd);
        unlink(path.c_str());
        delete w;
        return nullptr;
    }
    return w;
}

void msgWindowDestroy(PlatMsgWindow* w) {
    if (!w) return;
    {
        std::lock_guard<std::mutex> lk(w->m);
        w->closing = true;
    }
    wakeListener(w);
    pthread_join(w->listener, nullptr);
    close(w->listenFd);
    // Remove the socket file only while it is still the one we made.
    struct stat st;
    if (lstat(w->path.c_str(), &st) == 0 && st.st_dev == w->sockDev && st.st_ino == w->sockIno)
        unlink(w->path.c_str());
    {
        std::lock_guard<std::mutex> lk(w->m);
        if (w->hasCurrent) answerLocked(w, w->current, 0);
        for (const QueuedMsg& q : w->queue)
            if (q.needsAnswer()) answerLocked(w, q, 0);
        w->queue.clear();
        for (auto& it : w->conns) close(it.second.fd);
        w->conns.clear();
    }
    close(w->wakeFd);
    delete w;
}

int msgWindowGet(PlatMsgWindow* w, PlatMessage* out) {
    if (!w) return 0;
    std::unique_lock<std::mutex> lk(w->m);
    w->owner = pthread_self();
    // A sent message taken but never dispatched still gets its answer.
    if (w->hasCurrent) {
        answerLocked(w, w->current, 0);
        w->hasCurrent = false;
    }
    w->cv.wait(lk, [w] { return !w->queue.empty(); });
    QueuedMsg q = w->queue.front();
    w->queue.pop_front();
    if (out) *out = q.msg;
    if (q.msg.message == kMsgQuit) {
        if (q.needsAnswer()) answerLocked(w, q, 0);
        return 0;
    }
    if (q.needsAnswer()) {
        w->current = q;
        w->hasCurrent = true;
    }
    return 1;
}

intptr_t msgWindowDispatch(PlatMsgWindow* w, const PlatMessage& msg) {
    if (!w) return 0;
    intptr_t result = w->proc(w, msg, w->user);
    std::lock_guard<std::mutex> lk(w->m);
    if (w->hasCurrent && sameMessage(w->current.msg, msg)) {
        answerLocked(w, w->current, result);
        w->hasCurrent = false;
    }
    return result;
}

int msgWindowPost(PlatMsgWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!w) return 0;
    std::lock_guard<std::mutex> lk(w->m);
    w->queue.push_back({{message, wParam, lParam}, nullptr, 0});
    w->cv.notify_one();
    return 1;
}

intptr_t msgWindowSend(PlatMsgWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!w) return 0;
    PlatMessage msg{message, wParam, lParam};
    LocalSend send;
    bool onOwner;
    {
        std::lock_guard<std::mutex> lk(w->m);
        onOwner = pthread_equal(w->owner, pthread_self());
        if (!onOwner) {
            w->queue.push_back({msg, &send, 0});
            w->cv.notify_one();
        }
    }
    // Queuing on the owner thread would wait for ourselves.
    if (onOwner) return w->proc(w, msg, w->user);
    std::unique_lock<std::mutex> lk(send.m);
    send.cv.wait(lk, [&send] { return send.done; });
    return send.result;
}

void msgWindowPostQuit(PlatMsgWindow* w) {
    msgWindowPost(w, kMsgQuit, 0, 0);
}
