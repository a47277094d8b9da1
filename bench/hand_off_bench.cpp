// A second launch's whole hand-off: connect, wake, then the path byte by
// byte to a window thread that keeps the transfer and queues the path, as
// the running player's hotkey thread does. This is the time from a launch
// finding the instance to its file being queued.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/hand_off.h"
#include "input/hotkey_thread.h"
#include "platform/platform.h"

namespace {

constexpr const char* kWindow = "bench-hand-off";
constexpr uint32_t kStop = 0x7FFF;

// Shared by the benchmark's thread and the window's thread. ok is written before ready is set and
// read after the wait on it; queued changes only in countQueued.
struct Receiver {
    HandOffTable* table = handOffTableNew();
    PlatEvent* ready = eventCreate(true);
    bool ok = false;
    long queued = 0;
};

bool countQueued(void* user, const std::string&) {
    static_cast<Receiver*>(user)->queued += 1;
    return true;
}

// Runs on the serve thread, from its dispatch loop; the table's answers are returned unchanged.
intptr_t receiverProc(PlatMsgWindow* w, const PlatMessage& msg, void* user) {
    Receiver* r = static_cast<Receiver*>(user);
    switch (msg.message) {
        case kMsgWake:
            return 1;
        case kMsgTransferStart:
            return handOffTableStart(r->table, msg.sender, msg.wParam, msg.lParam);
        case kMsgTransferByte:
            return handOffTableByte(r->table, msg.sender, msg.wParam, msg.lParam, countQueued, r);
        case kMsgPeerGone:
            handOffTableDrop(r->table, msg.sender);
            return 0;
        case kStop:
            msgWindowPostQuit(w);
            return 0;
        default:
            return 0;
    }
}

void serve(void* p) {
    Receiver* r = static_cast<Receiver*>(p);
    PlatMsgWindow* w = msgWindowCreate(kWindow, receiverProc, r);
    r->ok = w != nullptr;
    // Set even when the window could not be made, so the waiting benchmark goes on, finds ok false
    // and reports the failure.
    eventSet(r->ready);
    if (!w) return;
    PlatMessage msg;
    while (msgWindowGet(w, &msg)) msgWindowDispatch(w, msg);
    msgWindowDestroy(w);
}

void BM_HandOffWhole(benchmark::State& state) {
    char tmpl[] = "/tmp/qrbbench-XXXXXX";
    const std::string base = mkdtemp(tmpl) != nullptr ? tmpl : "";
    setenv("QUORBEL_RUNTIME_DIR", base.c_str(), 1);
    Receiver r;
    PlatThread* t = threadStart(serve, &r, "bench-hand-off");
    eventWait(r.ready, -1);
    const std::string path = "/home/someone/Music/Some Artist/Some Album (2011)/07 - A Track.flac";
    for (auto _ : state) {
        // One window serves every round, so its creation stays outside the measured loop. A
        // missing window or one path not taken ends the run with an error.
        if (!r.ok || handOffDeliver(kWindow, path, 1000) != kHandOffTaken) {
            state.SkipWithError("hand-off failed");
            break;
        }
    }
    // The path has 67 characters, so this reads 68.
    state.counters["bytes"] = static_cast<double>(path.size() + 1);
    if (PlatMsgPeer* peer = msgPeerFind(kWindow)) {
        intptr_t ignored;
        // kStop makes receiverProc post the quit that ends serve's loop; without it the join below
        // would not return. If no window was made, serve returns by itself.
        msgPeerSend(peer, kStop, 0, 0, 5000, &ignored);
        msgPeerClose(peer);
    }
    threadJoin(t);
    // Freed only after the join, as receiverProc uses the table until the loop ends.
    handOffTableFree(r.table);
    eventFree(r.ready);
    unsetenv("QUORBEL_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}
BENCHMARK(BM_HandOffWhole)->Unit(benchmark::kMillisecond);

}  // namespace
