// The single-instance hand-off: the transfer a second launch sends, byte by
// byte, and queueing what arrives at the end of the playing playlist.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../console/console_fixture.h"
#include "input/hand_off.h"
#include "input/hotkey_thread.h"
#include "input/input_queue.h"
#include "input/input_thread.h"
#include "playlist/path_hash.h"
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

TEST_F(HandOff, ASecondLaunchSendsThroughTheSocket) {
    TempDir runtime;
    setenv("QUORBEL_RUNTIME_DIR", runtime.path().c_str(), 1);
    ASSERT_EQ(inputThreadsStart(state), 1);
    // The hotkey thread publishes its window some time after the start; this polls for up to two
    // seconds.
    for (int i = 0; i < 400 && state->threads.messageWindow.load() == nullptr; ++i) platSleepMs(5);
    ASSERT_NE(state->threads.messageWindow.load(), nullptr);
    PlatMsgPeer* peer = msgPeerFind(kMessageWindowName);
    ASSERT_NE(peer, nullptr);
    const std::string path = "/m\xC3\xBAsica/\xE2\x99\xAB.wav";
    EXPECT_TRUE(handOffSend(peer, path));
    msgPeerClose(peer);
    // A relative path means the folder the second launch was started in.
    peer = msgPeerFind(kMessageWindowName);
    EXPECT_TRUE(handOffSend(peer, "relative.ogg"));
    msgPeerClose(peer);
    // The threads are stopped before the playlist is read, so the checks below do not race with a
    // delivery. The queue is freed after them because they use it while they run.
    state->loop.running.store(0);
    inputThreadsStop(state);
    inputQueueFree(state->threads.queue);
    state->threads.queue = nullptr;
    unsetenv("QUORBEL_RUNTIME_DIR");

    ASSERT_EQ(playlistGetCount(root()), 2);
    char text[kTextMax];
    EXPECT_STREQ(playlistGetPath(root(), 0, text, sizeof text), path.c_str());
    // The test process plays the second launch, so its own working directory is the one a relative
    // path is resolved against.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(playlistGetPath(root(), 1, text, sizeof text)),
              std::string(cwd) + "/relative.ogg");
}

}  // namespace
