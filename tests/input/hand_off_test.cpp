// The single-instance hand-off: the transfer a second launch sends, byte by
// byte, and queueing what arrives at the end of the playing playlist.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../console/console_fixture.h"
#include "input/hand_off.h"
#include "input/hotkey_thread.h"
#include "input/input_queue.h"
#include "input/input_thread.h"
#include "playlist/path_hash.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

// The three values of a window message, kept as plain data so that a test can drop, swap or alter
// single messages before they are delivered.
struct Msg {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The messages a second launch sends for `path`.
std::vector<Msg> transferOf(const std::string& path) {
    const uint32_t hash = pathHash(path.c_str());
    // The announced length counts the terminating zero, so "/b.ogg" announces 7 and is followed by
    // seven byte messages. Every message carries the hash of the path.
    std::vector<Msg> out{{kMsgTransferStart, hash, static_cast<intptr_t>(path.size() + 1)}};
    for (size_t i = 0; i <= path.size(); ++i) {
        // The cast to unsigned matters: a byte such as 0xC3 would be negative as a signed char,
        // and its sign bits would overwrite the index in the next line.
        const uint8_t b = i < path.size() ? static_cast<uint8_t>(path[i]) : 0;
        // The index sits above bit 15 and the byte in the low eight bits: the 'm' of "/music" is
        // byte 1 and becomes 0x1006D.
        out.push_back({kMsgTransferByte, hash, static_cast<intptr_t>(i << 16) | b});
    }
    return out;
}

// Runs the messages through a receiver; returns the paths it completed.
std::vector<std::string> receive(const std::vector<Msg>& msgs) {
    // One receiver serves all the messages, so what an earlier transfer left behind can affect a
    // later one, as in a running program. handOffByte reports true on the byte that completes a
    // path and fills in the path then.
    HandOffTransfer transfer{};
    std::vector<std::string> done;
    for (const Msg& m : msgs) {
        std::string path;
        if (m.message == kMsgTransferStart) handOffStart(&transfer, m.wParam, m.lParam);
        if (m.message == kMsgTransferByte && handOffByte(&transfer, m.wParam, m.lParam, &path))
            done.push_back(path);
    }
    handOffClear(&transfer);
    return done;
}

TEST(HandOffTransfer, OnlyWholeTransfersArrive) {
    const std::string path = "/music/Sigur R\xC3\xB3s/\xE6\x97\xA5\xE6\x9C\xAC.flac";
    const std::vector<Msg> good = transferOf(path);
    EXPECT_EQ(receive(good), std::vector<std::string>{path}) << "bytes above 0x7F intact";

    struct Case {
        const char* name;
        std::vector<Msg> msgs;
    };
    std::vector<Case> bad;
    // Message 0 is the start, so message i carries byte i - 1: leaving out message 5 loses the 'i'
    // of "/music".
    auto without = [&](size_t i) {
        std::vector<Msg> m = good;
        m.erase(m.begin() + static_cast<long>(i));
        return m;
    };
    bad.push_back({"a byte missing", without(5)});
    bad.push_back({"the terminator missing", without(good.size() - 1)});
    {
        std::vector<Msg> m = good;
        // Bytes 2 and 3 arrive with their own indexes but in the wrong order.
        std::swap(m[3], m[4]);
        bad.push_back({"two bytes swapped", m});
    }
    {
        std::vector<Msg> m = good;
        // Only the low eight bits change, so index, order and length still fit and the hash alone
        // gives the change away.
        m[7].lParam = (m[7].lParam & ~0xFF) | 'x';
        bad.push_back({"a byte changed (hash mismatch)", m});
    }
    {
        std::vector<Msg> m = good;
        // All the messages, the start included, agree on the same wrong hash. Comparing them with
        // each other finds nothing; the hash of the received bytes has to be compared too.
        for (Msg& x : m) x.wParam ^= 1;
        m[0].wParam = good[0].wParam ^ 1;
        bad.push_back({"a wrong hash throughout", m});
    }
    {
        std::vector<Msg> m = good;
        m[0].lParam += 1;
        bad.push_back({"a length one too long", m});
    }
    {
        std::vector<Msg> m = good;
        m[0].lParam = kHandOffMaxLength + 1;
        bad.push_back({"longer than a path may be", m});
    }
    // This transfer is well formed, with a matching hash and length; the path is refused for being
    // too short.
    bad.push_back({"a path of one byte", transferOf("a")});
    {
        std::vector<Msg> m = good;
        m.erase(m.begin());
        bad.push_back({"no start", m});
    }
    for (const Case& c : bad) EXPECT_TRUE(receive(c.msgs).empty()) << c.name;

    // A start in the middle drops both transfers; the next one arrives.
    std::vector<Msg> m(good.begin(), good.begin() + 6);
    // The six messages kept above are the start and the bytes of "/musi". The first copy of
    // "/b.ogg" interrupts them and is lost with them, so exactly one path comes out of the two
    // copies.
    const std::vector<Msg> second = transferOf("/b.ogg");
    m.insert(m.end(), second.begin(), second.end());
    m.insert(m.end(), second.begin(), second.end());
    EXPECT_EQ(receive(m), std::vector<std::string>{"/b.ogg"});

    // A longest path arrives whole; one byte more is refused before it starts.
    EXPECT_EQ(receive(transferOf(std::string(2080, 'p'))).size(), 1u);
    // With the terminator these two transfers announce 2081 and 2082 bytes, one on each side of
    // the limit.
    EXPECT_TRUE(receive(transferOf(std::string(2081, 'p'))).empty());
}

class HandOff : public ConsoleFixture {
protected:
    // The window's part is released first, while the state it belongs to still exists.
    void TearDown() override {
        if (state != nullptr) messageWindowRelease(state);
        ConsoleFixture::TearDown();
    }
    // Calls the window procedure directly on the test's thread, so the effects can be checked as
    // soon as this returns.
    void deliver(const std::vector<Msg>& msgs) {
        for (const Msg& m : msgs)
            messageWindowProc(nullptr, {m.message, m.wParam, m.lParam}, state);
    }
};

TEST_F(HandOff, AReceivedPathIsQueuedAtTheEndOfThePlayingPlaylist) {
    addTrack(root(), "one");
    Playlist* other = playlistManagerCreate(state->library.playlists, "other");
    addTrack(other, "two");
    addTrack(other, "three");
    // The playing playlist is kept as an index into the manager, not as a pointer; -1 means there
    // is none.
    state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, other);
    showPage(state, kPageMeta);
    const std::string path = "/music/caf\xC3\xA9 song.mp3";
    deliver(transferOf(path));
    ASSERT_EQ(playlistGetCount(other), 3);
    char text[kTextMax];
    // The new track has index 2, while the status line counts from one and says #3. Its title is
    // the full path.
    EXPECT_STREQ(playlistGetPath(other, 2, text, sizeof text), path.c_str());
    EXPECT_STREQ(playlistGetTitle(other, 2, text, sizeof text), path.c_str());
    EXPECT_EQ(other->view->selected, 2);
    EXPECT_EQ(lastStatus(), "Queued track #3: " + path);
    EXPECT_EQ(currentPage(state), kPageMeta) << "the page stays";
    EXPECT_EQ(state->player->playState.load(), kPlayStopped) << "nothing starts playing";

    // Without a playing playlist the displayed one takes it.
    state->library.playingPlaylist = -1;
    deliver(transferOf("/x.ogg"));
    EXPECT_EQ(playlistGetCount(root()), 2);
    EXPECT_EQ(lastStatus(), "Queued track #2: /x.ogg");
}

// The running instance's message window on a private runtime folder, as
// the hotkey thread makes it.
class HandOffWindow : public HandOff {
protected:
    void SetUp() override {
        HandOff::SetUp();
        if (state == nullptr) return;
        ASSERT_TRUE(runtime.ok());
        setenv("QUORBEL_RUNTIME_DIR", runtime.path().c_str(), 1);
        startWindow();
    }
    void startWindow() {
        state->loop.running.store(1);
        ASSERT_EQ(inputThreadsStart(state), 1);
        for (int i = 0; i < 400 && state->threads.messageWindow.load() == nullptr; ++i)
            platSleepMs(5);
        ASSERT_NE(state->threads.messageWindow.load(), nullptr);
        started = true;
    }
    // Console lines run on the hotkey thread in the program: here the
    // window stops while one runs on the test's thread.
    void runWithoutWindow(const std::string& line) {
        stopWindow();
        run(line);
        startWindow();
    }
    void TearDown() override {
        stopWindow();
        unsetenv("QUORBEL_RUNTIME_DIR");
        HandOff::TearDown();
    }
    void stopWindow() {
        if (!started) return;
        started = false;
        state->loop.running.store(0);
        inputThreadsStop(state);
        inputQueueFree(state->threads.queue);
        state->threads.queue = nullptr;
    }
    std::vector<std::string> rootPaths() {
        std::vector<std::string> out;
        char text[kTextMax];
        for (int i = 0; i < playlistGetCount(root()); ++i)
            out.push_back(playlistGetPath(root(), i, text, sizeof text));
        return out;
    }
    // A connection that never sends anything.
    int connectSilently() {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = runtime.file(kMessageWindowName);
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
        if (fd >= 0) close(fd);
        return -1;
    }
    TempDir runtime;
    bool started = false;
};

TEST_F(HandOffWindow, ASecondLaunchSendsThroughTheSocket) {
    PlatMsgPeer* peer = msgPeerFind(kMessageWindowName);
    ASSERT_NE(peer, nullptr);
    const std::string path = "/m\xC3\xBAsica/\xE2\x99\xAB.wav";
    EXPECT_EQ(handOffSend(peer, path), kHandOffTaken);
    msgPeerClose(peer);
    // A relative path means the folder the second launch was started in.
    peer = msgPeerFind(kMessageWindowName);
    EXPECT_EQ(handOffSend(peer, "relative.ogg"), kHandOffTaken);
    msgPeerClose(peer);
    stopWindow();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(rootPaths(), (std::vector<std::string>{path, std::string(cwd) + "/relative.ogg"}));
}

// Launches whose messages interleave, or that die half-way, each keep a
// transfer of their own: the others' files still arrive, and a launch is
// told whether its file was taken.
TEST_F(HandOffWindow, EachLaunchHasATransferOfItsOwn) {
    struct Step {
        int launch;   // which connection sends
        size_t upTo;  // messages of its transfer sent so far after this step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> closedEarly;  // per launch: its connection goes half-way
        std::vector<std::string> queued;
    };
    const std::vector<std::string> paths = {"/a/first.ogg", "/b/second.ogg"};
    const size_t whole0 = transferOf(paths[0]).size(), whole1 = transferOf(paths[1]).size();
    const Case cases[] = {
        {"killed during its transfer, then another",
         {{0, 5}, {1, whole1}},
         {true, false},
         {"/b/second.ogg"}},
        {"two at once, message by message",
         {{0, 1}, {1, 1}, {0, 4}, {1, 6}, {0, whole0}, {1, whole1}},
         {false, false},
         {"/a/first.ogg", "/b/second.ogg"}},
    };
    for (const Case& c : cases) {
        playlistClear(root());
        PlatMsgPeer* peers[2] = {msgPeerFind(kMessageWindowName), msgPeerFind(kMessageWindowName)};
        ASSERT_TRUE(peers[0] != nullptr && peers[1] != nullptr);
        size_t sent[2] = {0, 0};
        intptr_t last[2] = {-1, -1};
        for (const Step& step : c.steps) {
            const std::vector<Msg> msgs = transferOf(paths[step.launch]);
            for (; sent[step.launch] < step.upTo; ++sent[step.launch]) {
                const Msg& m = msgs[sent[step.launch]];
                ASSERT_EQ(msgPeerSend(peers[step.launch], m.message, m.wParam, m.lParam, 8000,
                                      &last[step.launch]),
                          1);
            }
            if (c.closedEarly[step.launch] && peers[step.launch] != nullptr) {
                msgPeerClose(peers[step.launch]);
                peers[step.launch] = nullptr;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (peers[i] != nullptr) msgPeerClose(peers[i]);
            if (!c.closedEarly[i]) {
                EXPECT_EQ(last[i], kHandOffGoesOn) << c.name << ": launch " << i;
            }
        }
        EXPECT_EQ(rootPaths(), c.queued) << c.name;
    }
    // With nowhere to queue it the launch hears that its file was not taken.
    runWithoutWindow("#plm del *");
    PlatMsgPeer* peer = msgPeerFind(kMessageWindowName);
    EXPECT_EQ(handOffSend(peer, "/c/third.ogg"), kHandOffRefused);
    msgPeerClose(peer);
}

// A same-user program opening 40 connections every half second and never
// sending anything does not keep launches out.
TEST_F(HandOffWindow, LaunchesGetInPastAFloodOfSilentConnections) {
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        std::vector<int> fds;
        while (flooding.load()) {
            for (int i = 0; i < 40; ++i) {
                const int fd = connectSilently();
                if (fd >= 0) fds.push_back(fd);
            }
            for (int i = 0; i < 50 && flooding.load(); ++i) platSleepMs(10);
        }
        for (const int fd : fds) close(fd);
    });
    platSleepMs(1200);  // the window's every slot has been taken by now
    std::vector<std::string> sent;
    for (int i = 0; i < 8; ++i) {
        sent.push_back("/flood/track " + std::to_string(i) + ".ogg");
        EXPECT_EQ(handOffDeliver(kMessageWindowName, sent.back(), 10000), kHandOffTaken) << i;
        platSleepMs(130);  // the launches land at every point of the flood's beat
    }
    flooding.store(false);
    flood.join();
    EXPECT_EQ(rootPaths(), sent);
}

// The real program as a second launch: a file the running instance did not
// take, or an instance that cannot be reached, is said on stderr and ends
// with a code of its own.
TEST_F(HandOffWindow, ASecondLaunchThatFailsSaysWhyAndExitsNonZero) {
    PlatInstanceLock* lock = nullptr;
    ASSERT_EQ(instanceLockAcquire("QUORBEL_MMCEUPEVENT", &lock), 1);
    enum Before { kNothing, kNoPlaylist, kNoWindow };
    struct Case {
        const char* name;
        Before before;
        int code;
        const char* says;
    } cases[] = {
        {"taken", kNothing, 0, nullptr},
        {"no playlist to take it", kNoPlaylist, 3, "did not take"},
        {"no window to answer", kNoWindow, 3, "did not answer"},
    };
    for (const Case& c : cases) {
        if (c.before == kNoPlaylist) runWithoutWindow("#plm del *");
        if (c.before == kNoWindow) stopWindow();
        TestProcess second;
        ASSERT_TRUE(testProcessStart(&second, {QUORBEL_BINARY, "/launched/song.ogg"},
                                     {{"QUORBEL_RUNTIME_DIR", runtime.path()}},
                                     runtime.file("second.log")));
        EXPECT_EQ(testProcessWait(&second, 30000), c.code) << c.name << testProcessOutput(second);
        if (c.says != nullptr)
            EXPECT_NE(testProcessOutput(second).find(c.says), std::string::npos)
                << c.name << ": " << testProcessOutput(second);
        else
            EXPECT_EQ(rootPaths(), std::vector<std::string>{"/launched/song.ogg"});
    }
    instanceLockRelease(lock);
}

}  // namespace
