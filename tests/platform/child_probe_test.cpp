// Probes: when QUORBEL_TEST_PROBE is set, this test binary runs one platform
// operation as a separate process, prints its outcome and exits before any
// test starts. The tests use it for the other side of locks and sockets.
#include <fcntl.h>
#include <spawn.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/platform.h"
#include "platform_test_util.h"

// Programs have to declare this themselves under POSIX; probeStart copies it to build the child's
// environment.
extern char** environ;

namespace {

// "send-as <uid> <socket path>": connect as another user (effective uid;
// the file-system uid stays ours so that the private folder can be walked)
// and send a wake message by hand.
void probeSendAs(std::istringstream& in) {
    unsigned uid = 0;
    std::string path;
    in >> uid >> path;
    // Real and effective ids change but the saved id stays 0. Without the privilege for this the
    // call fails, and the test that ran the probe skips itself on "nosetuid".
    if (setresuid(uid, uid, 0) != 0) {
        printf("nosetuid\n");
        return;
    }
    // Changing the effective id drags the file-system id along, so it is put back afterwards; the
    // saved id of 0 is what permits that.
    setfsuid(0);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    timeval limit{2, 0};  // an accepted request is never answered: nobody pumps
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed and at most all but the last byte is copied, so the path stays
    // terminated; a longer one is cut.
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        printf("noconnect %s\n", strerror(errno));
        return;
    }
    // 0x0BE4 is 11 * 256 + 228 = 3044; the other 22 bytes are zero.
    unsigned char req[24] = {0xE4, 0x0B};  // message 3044, little-endian
    unsigned char reply[8];
    // MSG_NOSIGNAL turns a closed connection into an error return; SIGPIPE would kill the probe
    // before it could print. A result of -1 converts to a huge unsigned value and so differs from
    // 24 too.
    if (send(fd, req, sizeof req, MSG_NOSIGNAL) != sizeof req) {
        printf("closed\n");
        return;
    }
    ssize_t n = recv(fd, reply, sizeof reply, MSG_WAITALL);
    // An expired receive timeout shows up as EAGAIN. End of stream, a short read and other errors
    // all count as "closed".
    bool timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    printf(n == sizeof reply ? "reply\n" : timedOut ? "noreply\n" : "closed\n");
}

// The first word picks the operation and the rest are its arguments, split at white space. Tests
// compare the printed text literally, so a changed format has to change there too.
void runProbe(const char* spec) {
    std::istringstream in(spec);
    std::string op;
    in >> op;
    if (op == "lock") {  // lock <name>
        std::string name;
        in >> name;
        PlatInstanceLock* lock = nullptr;
        // Prints the raw code: 1 when taken, 0 when held elsewhere, -1 for unusable input. No
        // release follows, as the process ends right after.
        printf("lock %d\n", instanceLockAcquire(name.c_str(), &lock));
    } else if (op == "send") {  // send <name> <message> <wParam> <lParam> <timeoutMs>
        std::string name;
        uint32_t message = 0;
        unsigned long long wParam = 0;
        long long lParam = 0;
        int timeoutMs = 0;
        in >> name >> message >> wParam >> lParam >> timeoutMs;
        PlatMsgPeer* peer = msgPeerFind(name.c_str());
        if (!peer) {
            printf("nopeer\n");
            return;
        }
        intptr_t result = 0;
        int ok = msgPeerSend(peer, message, wParam, lParam, timeoutMs, &result);
        printf("sent %d %lld\n", ok, static_cast<long long>(result));
        msgPeerClose(peer);
    } else if (op == "send-as") {
        probeSendAs(in);
    } else if (op == "folder") {
        printf("%s\n", platProgramFolder().c_str());
        // Has to run before the next line, which shows the working directory that results from it.
        printf("%d\n", platEnterProgramFolder());
        printf("%s\n", std::filesystem::current_path().c_str());
    } else {
        printf("unknown probe\n");
    }
}

// A namespace-scope initialiser runs before main, hence before the test framework starts. Its
// order against initialisers in other source files is unspecified, so a probe must not count on
// their globals being ready.
const bool probeMode = [] {
    const char* spec = getenv("QUORBEL_TEST_PROBE");
    if (!spec) return false;
    runProbe(spec);
    // _exit does not flush stdio, and output to a pipe is buffered, so without this the parent
    // would read nothing.
    fflush(stdout);
    _exit(0);
}();

}  // namespace

namespace plattest {

TempDir::TempDir() {
    char tmpl[] = "/tmp/qrbtest-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why the template is a writable array.
    // On failure path_ stays empty and the destructor removes nothing.
    if (mkdtemp(tmpl)) path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, as a destructor must not throw.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// A null value unsets the variable. The old value is copied before the change because getenv's
// pointer may not survive setenv, and had_ tells an unset variable from an empty one.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// Returns while the child is still running; pass the result to probeFinish once, which drains the
// pipe, closes it and reaps the child.
Probe probeStart(const std::string& probe, const EnvList& env, const std::string& exe) {
    std::vector<std::string> vars;
    // Matches whole names only: an override of "HOME" hits "HOME=/x" but not "HOMEPAGE=/x", since
    // '=' must follow the name.
    auto overridden = [&env](const char* entry) {
        for (const auto& e : env)
            if (strncmp(entry, e.first.c_str(), e.first.size()) == 0 &&
                entry[e.first.size()] == '=')
                return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e) && strncmp(*e, "QUORBEL_TEST_PROBE=", 19) != 0) vars.push_back(*e);
    // An entry with a null value was filtered out above and is not added back, so the child runs
    // without that variable.
    for (const auto& e : env)
        if (e.second) vars.push_back(e.first + "=" + e.second);
    vars.push_back("QUORBEL_TEST_PROBE=" + probe);
    std::vector<char*> envp;
    // Pointers are taken only once vars is complete, because a later push_back could move the
    // strings.
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    Probe p;
    int fds[2];
    // Close-on-exec keeps both ends out of other children; the copy that dup2 makes on descriptor
    // 1 does not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return p;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string arg0 = exe;
    char* argv[] = {arg0.data(), nullptr};
    if (posix_spawn(&p.pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the read loop in probeFinish would never see the end of
    // the output.
    close(fds[1]);
    p.outFd = fds[0];
    return p;
}

// Reads to the end before waiting: a child blocked on a full pipe would never exit. A failed start
// or death by a signal gives "", whatever was printed.
std::string probeFinish(Probe p) {
    std::string out;
    char buf[256];
    ssize_t n;
    while (p.outFd >= 0 && (n = read(p.outFd, buf, sizeof buf)) > 0) out.append(buf, n);
    if (p.outFd >= 0) close(p.outFd);
    int status = 0;
    if (p.pid <= 0 || waitpid(p.pid, &status, 0) != p.pid || !WIFEXITED(status)) return "";
    return out;
}

}  // namespace plattest
