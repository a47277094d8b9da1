// Platform layer: the cost of an event hand-off and of one message from a
// second process's end of the message window to the window's thread and back.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"

namespace {

void BM_EventSetWait(benchmark::State& state) {
    PlatEvent* ev = eventCreate();
    for (auto _ : state) {
        eventSet(ev);
        benchmark::DoNotOptimize(eventWait(ev, 0));
    }
    eventFree(ev);
}
BENCHMARK(BM_EventSetWait)->Name("BM_EventSetWait/ours");

constexpr uint32_t kStop = 0x7FFF;

intptr_t echoProc(PlatMsgWindow* w, const PlatMessage& msg, void*) {
    if (msg.message == kStop) msgWindowPostQuit(w);
    return static_cast<intptr_t>(msg.wParam) + 1;
}

struct Server {
    PlatEvent* ready = eventCreate(true);
    bool ok = false;
};

void serveWindow(void* p) {
    Server* s = static_cast<Server*>(p);
    PlatMsgWindow* w = msgWindowCreate("bench-window", echoProc, nullptr);
    s->ok = w != nullptr;
    eventSet(s->ready);
    if (!w) return;
    PlatMessage msg;
    while (msgWindowGet(w, &msg)) msgWindowDispatch(w, msg);
    msgWindowDestroy(w);
}

// Private runtime folder, so that the benchmark never meets a running player.
struct BenchRuntime {
    std::string base;
    BenchRuntime() {
        char tmpl[] = "/tmp/qrbbench-XXXXXX";
        if (mkdtemp(tmpl)) base = tmpl;
        setenv("QUORBEL_RUNTIME_DIR", base.c_str(), 1);
    }
    ~BenchRuntime() {
        unsetenv("QUORBEL_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
};

void BM_MsgPeerRoundTrip(benchmark::State& state) {
    BenchRuntime rt;
    Server server;
    PlatThread* t = threadStart(serveWindow, &server, "bench-window");
    eventWait(server.ready, -1);
    PlatMsgPeer* peer = server.ok ? msgPeerFind("bench-window") : nullptr;
    if (!peer) {
        state.SkipWithError("no message window");
    } else {
        uintptr_t i = 0;
        for (auto _ : state) {
            intptr_t result = 0;
            if (!msgPeerSend(peer, 0x0BE4, i++, 0, 5000, &result)) {
                state.SkipWithError("send failed");
                break;
            }
            benchmark::DoNotOptimize(result);
        }
    }
    intptr_t ignored;
    msgPeerSend(peer, kStop, 0, 0, 5000, &ignored);
    msgPeerClose(peer);
    threadJoin(t);
    eventFree(server.ready);
}
BENCHMARK(BM_MsgPeerRoundTrip)->Name("BM_MsgPeerRoundTrip/ours");

// The floor under it: a bare request and reply over a socket pair to a
// thread that answers at once, with no queue and no hand-over to an owner.
void echoSocket(void* p) {
    int fd = *static_cast<int*>(p);
    char buf[24];
    while (read(fd, buf, sizeof buf) == sizeof buf)
        if (write(fd, buf, 8) != 8) break;
}

void BM_MsgPeerRoundTripSocketPair(benchmark::State& state) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    PlatThread* t = threadStart(echoSocket, &fds[1], "bench-echo");
    char req[24] = {}, reply[8];
    for (auto _ : state) {
        if (write(fds[0], req, sizeof req) != sizeof req || read(fds[0], reply, 8) != 8) break;
        benchmark::DoNotOptimize(reply);
    }
    close(fds[0]);
    threadJoin(t);
    close(fds[1]);
}
BENCHMARK(BM_MsgPeerRoundTripSocketPair)->Name("BM_MsgPeerRoundTrip/socketpair");

}  // namespace
