/*
 * Exercises a message window whose owner thread takes messages from a queue while other threads,
 * socket connections and probe processes post or send to it. The fixture gives each test a
 * temporary runtime folder, where the window's socket lies, and a Seen record. The owner takes a
 * message with msgWindowGet and passes it to msgWindowDispatch, which runs recordProc; the value
 * returned there travels back to a waiting sender. Since a sender from outside is answered only as
 * the owner works through its queue, blocking sends run on another thread or in another process,
 * and tests that leave the queue alone see time-outs.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/platform.h"
#include "platform_test_util.h"

namespace {

using namespace plattest;

// The probe command in PeerProcessWakesTheWindowAndGetsTheResult writes this number out as 3044,
// so the two must change together.
constexpr uint32_t kWake = 3044;
constexpr uint32_t kTransferStart = 3054;
constexpr uint32_t kTransferByte = 3055;
// Doubles as the file name of the socket in the runtime folder, and is written out again in the
// probe commands.
constexpr const char* kName = "QUORBEL_MMCEMSGWINDOW";

// The window procedure of the tests: records what it sees, answers
// wParam + 1000 (77 for the wake message) and ends the loop on message 1999.
struct Seen {
    // Held only while recordProc appends. The tests read msgs without it, at points where no
    // dispatch is running.
    std::mutex m;
    std::vector<PlatMessage> msgs;
};

intptr_t recordProc(PlatMsgWindow* w, const PlatMessage& msg, void* user) {
    Seen* seen = static_cast<Seen*>(user);
    {
        std::lock_guard<std::mutex> lk(seen->m);
        seen->msgs.push_back(msg);
    }
    // The quit is posted before the answer is returned, and the sender of 1999 still gets its
    // reply: wParam 0 gives 1000.
    if (msg.message == 1999) msgWindowPostQuit(w);
    if (msg.message == kWake) return 77;
    // The cast comes before the addition, so a wParam of UINTPTR_MAX counts as -1 and is answered
    // with 999.
    return static_cast<intptr_t>(msg.wParam) + 1000;
}

// Runs on the owner thread until msgWindowGet returns 0 for a quit. It blocks while the queue is
// empty, so something has to bring that quit: message 1999 or a Watchdog.
void pump(PlatMsgWindow* w) {
    PlatMessage msg;
    while (msgWindowGet(w, &msg)) msgWindowDispatch(w, msg);
}

// Ends a message loop that waits for something that never comes.
struct Watchdog {
    uint32_t id;
    // After five seconds a quit is posted from the timer, so a lost message shows as a failed
    // expectation and not as a test that hangs.
    explicit Watchdog(PlatMsgWindow* w)
        : id(timerStartPeriodic(
              5000, [](void* p) { msgWindowPostQuit(static_cast<PlatMsgWindow*>(p)); }, w)) {}
    // The callback keeps a bare window pointer, which is why the tests hold the dog in an inner
    // block that closes before msgWindowDestroy.
    ~Watchdog() { timerKill(id); }
};

// Worked out anew at each call, so it follows the runtime folder in force at that moment.
std::string socketPath() {
    return platRuntimeDir() + "/" + kName;
}

class MsgWindow : public ::testing::Test {
protected:
    // As a fixture member it is in place before the test body creates a window, so the socket
    // lands in a folder of this test's own.
    TempRuntime rt;
    Seen seen;
};

TEST_F(MsgWindow, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(msgWindowPost(w, 1025, 1, -1), 1);
    EXPECT_EQ(msgWindowPost(w, kMsgHotkey, 2, 0x410000), 1);
    EXPECT_EQ(msgWindowPost(w, 1026, 3, 3), 1);
    // The quit keeps its place in the queue: the three messages posted before it are still
    // delivered, and 1027, posted after it, never comes out because the loop has ended.
    msgWindowPostQuit(w);
    msgWindowPost(w, 1027, 4, 4);
    std::vector<uint32_t> order;
    PlatMessage msg;
    while (msgWindowGet(w, &msg)) {
        order.push_back(msg.message);
        EXPECT_EQ(msgWindowDispatch(w, msg), static_cast<intptr_t>(msg.wParam) + 1000);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{1025, kMsgHotkey, 1026}));
    EXPECT_EQ(seen.msgs[1].lParam, 0x410000);
    // A null window is refused with 0, where a post that was queued gives 1.
    EXPECT_EQ(msgWindowPost(nullptr, 1, 0, 0), 0);
    msgWindowDestroy(w);
}

struct Sender {
    PlatMsgWindow* w;
    // Starts at a value that no answer in these tests has, so a send that never finished can be
    // told from one answered with 0.
    intptr_t result = -1;
};

// The stop message is posted only after the send has returned, so the loop cannot end before 1100
// has been answered.
void sendThenStop(void* p) {
    Sender* s = static_cast<Sender*>(p);
    s->result = msgWindowSend(s->w, 1100, 5, 0);
    msgWindowPost(s->w, 1999, 0, 0);
}

TEST_F(MsgWindow, SendWaitsForTheProcedureOnTheOwnerThread) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    // On the owner thread the procedure runs at once; nothing is queued.
    EXPECT_EQ(msgWindowSend(w, 1101, 7, 0), 1007);
    // The message is already recorded although no loop has run yet, which shows that the procedure
    // was called directly.
    EXPECT_EQ(seen.msgs.size(), 1u);

    Sender s{w};
    PlatThread* t = threadStart(sendThenStop, &s, "sender");
    {
        Watchdog dog(w);
        pump(w);
    }
    // The result is written by the other thread, so it may be read only after the join.
    threadJoin(t);
    EXPECT_EQ(s.result, 1005);
    msgWindowDestroy(w);
}

TEST_F(MsgWindow, PeerProcessWakesTheWindowAndGetsTheResult) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    // The numbers after the name are message, wParam, lParam and the time-out in milliseconds.
    Probe p = probeStart("send QUORBEL_MMCEMSGWINDOW 3044 0 0 5000");
    PlatMessage msg{};
    {
        Watchdog dog(w);
        ASSERT_EQ(msgWindowGet(w, &msg), 1);
    }
    EXPECT_EQ(msg.message, kWake);
    // The same 77 goes two ways: it is returned here, and it reaches the probe, which prints it
    // after the 1 that marks a successful send.
    EXPECT_EQ(msgWindowDispatch(w, msg), 77);
    EXPECT_EQ(probeFinish(p), "sent 1 77\n");
    msgWindowDestroy(w);
}

struct PeerRun {
    std::vector<std::pair<int, intptr_t>> results;
};

// Needs a thread of its own, because msgPeerSend waits for a reply that the owner gives while
// pumping. All five requests share one connection, so a refusal must not end it.
void peerSends(void* p) {
    PeerRun* run = static_cast<PeerRun*>(p);
    PlatMsgPeer* peer = msgPeerFind(kName);
    const PlatMessage msgs[] = {
        {kTransferStart, 0xDEADBEEFu, 12},
        {kMsgChar, 'x', 0},  // a keystroke from outside: refused
        {kMsgQuit, 0, 0},    // so is ending the loop
        {kTransferByte, UINTPTR_MAX, -((3 << 16) | 0xE9)},
        {1999, 0, 0},
    };
    for (const PlatMessage& m : msgs) {
        // Set to -1 for each request, so that the 0 of a refusal is seen to come from a reply.
        intptr_t result = -1;
        int ok = msgPeerSend(peer, m.message, m.wParam, m.lParam, 5000, &result);
        run->results.push_back({ok, result});
    }
    msgPeerClose(peer);
}

TEST_F(MsgWindow, PeerValuesArriveIntactAndSystemMessagesAreRefused) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    PeerRun run;
    PlatThread* t = threadStart(peerSends, &run, "peer");
    {
        Watchdog dog(w);
        pump(w);
    }
    threadJoin(t);
    // Five requests were sent and three reached the procedure; the keystroke and the quit were
    // stopped before it.
    ASSERT_EQ(seen.msgs.size(), 3u);
    EXPECT_EQ(seen.msgs[0].wParam, 0xDEADBEEFu);
    EXPECT_EQ(seen.msgs[0].lParam, 12);
    EXPECT_EQ(seen.msgs[1].message, kTransferByte);
    EXPECT_EQ(seen.msgs[1].wParam, UINTPTR_MAX);
    // The value is -(196608 + 233) = -196841, so both the sign and the bits above the low 16 have
    // to survive the trip.
    EXPECT_EQ(seen.msgs[1].lParam, -((3 << 16) | 0xE9));
    using R = std::pair<int, intptr_t>;
    // A refusal still counts as a completed send, so it reads {1, 0}. The fourth is UINTPTR_MAX
    // taken as -1, plus 1000; the last is the answer to 1999.
    EXPECT_EQ(
        run.results,
        (std::vector<R>{
            {1, static_cast<intptr_t>(0xDEADBEEFu) + 1000}, {1, 0}, {1, 0}, {1, 999}, {1, 1000}}));
    msgWindowDestroy(w);
}

TEST_F(MsgWindow, LatePeerReplyIsNeverTakenForTheNextOne) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    PlatMsgPeer* peer = msgPeerFind(kName);
    ASSERT_NE(peer, nullptr);
    intptr_t result = -1;
    // The time-out is 30 ms, and the only thread that could dispatch is the one waiting here, so
    // the send has to give up.
    EXPECT_EQ(msgPeerSend(peer, 1500, 1, 0, 30, &result), 0);  // nobody pumps
    PlatMessage msg;
    // Giving up does not take the request back: it is still in the queue and is delivered.
    ASSERT_EQ(msgWindowGet(w, &msg), 1);
    msgWindowDispatch(w, msg);  // the reply now comes too late
    // Request 1501 is never dispatched, so no reply to it exists. Had the late reply to 1500 been
    // taken for it, the send would have succeeded with 1 + 1000 = 1001.
    EXPECT_EQ(msgPeerSend(peer, 1501, 2, 0, 1000, &result), 0);
    EXPECT_EQ(result, -1);
    msgPeerClose(peer);
    msgWindowDestroy(w);
}

// A connection to the window that sends only what it is given.
int connectRaw() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies one byte less than the field holds; the zeroed struct supplies the ending null.
    strncpy(addr.sun_path, socketPath().c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The tests fill this by position, as {ok, result, message, timeoutMs}, so the order of the fields
// matters.
struct Launch {
    int ok = -1;
    intptr_t result = -1;
    uint32_t message;
    int timeoutMs;
};

void launchSends(void* p) {
    Launch* l = static_cast<Launch*>(p);
    PlatMsgPeer* peer = msgPeerFind(kName);
    l->ok = msgPeerSend(peer, l->message, 0, 0, l->timeoutMs, &l->result);
    // Only the wake launch sends the stop message as well. The early launch, which finds no slot,
    // must not leave one behind to end the loop too soon.
    if (l->message == kWake) msgPeerSend(peer, 1999, 0, 0, l->timeoutMs, nullptr);
    msgPeerClose(peer);
}

TEST_F(MsgWindow, IdlePeersAreDroppedSoALaunchGetsThrough) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    // A peer whose request waits for the owner is not idle, however long.
    // It connects first, so it is the first one taken.
    const int waiting = connectRaw();
    ASSERT_GE(waiting, 0);
    uint8_t request[kWireRequestSize];
    wireEncodeRequest({1600, 0, 0}, request);
    // A whole request is sent and left in the queue, which is what sets this connection apart from
    // the silent ones.
    ASSERT_EQ(send(waiting, request, sizeof request, MSG_NOSIGNAL),
              static_cast<ssize_t>(sizeof request));
    // Every other slot taken by peers that send nothing, or half a request.
    std::vector<int> idle;
    // With the waiting peer these make 32 connections, the number that fills the window's slots.
    for (int i = 0; i < 31; ++i) {
        idle.push_back(connectRaw());
        ASSERT_GE(idle.back(), 0);
    }
    // Four bytes are less than a request, so this peer has asked for nothing yet and counts as
    // idle like the silent ones.
    ASSERT_EQ(send(idle[0], "half", 4, MSG_NOSIGNAL), 4);
    Launch early{-1, -1, 1700, 2000};
    launchSends(&early);
    EXPECT_EQ(early.ok, 0) << "every slot is taken";

    // The idle ones are closed: each reads the end of its stream.
    for (const int fd : idle) {
        pollfd pfd{fd, POLLIN, 0};
        ASSERT_EQ(poll(&pfd, 1, 10000), 1);
        char byte;
        // Accepts 0 for a plain end of stream and -1 for a reset, which a close with unread bytes
        // can cause.
        EXPECT_LE(recv(fd, &byte, 1, 0), 0);
        close(fd);
    }
    // With the idle connections gone there is a free slot, and this launch is now served by the
    // pump below.
    Launch launch{-1, -1, kWake, 5000};
    PlatThread* launcher = threadStart(launchSends, &launch, "launch");
    {
        Watchdog dog(w);
        pump(w);
    }
    threadJoin(launcher);
    EXPECT_EQ(launch.ok, 1);
    EXPECT_EQ(launch.result, 77);
    uint8_t reply[kWireReplySize];
    // Request 1600 stayed queued all this time and was dispatched by the same pump. Its wParam of
    // 0 gives the 1000 checked next, and MSG_WAITALL gathers the whole reply.
    ASSERT_EQ(recv(waiting, reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
    EXPECT_EQ(wireDecodeReply(reply), 1000);
    close(waiting);
    msgWindowDestroy(w);
}

// With every slot taken by connections that have said nothing for a while,
// a new one takes the place of the one idle longest at once; one that
// spoke and then went has its queued requests dropped and is reported gone.
TEST_F(MsgWindow, ANewConnectionReplacesTheLongestIdleOneAndGoneOnesAreReported) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    std::vector<int> idle;
    // Connecting one after another makes idle[0] the connection that has been silent longest.
    for (int i = 0; i < 32; ++i) {
        idle.push_back(connectRaw());
        ASSERT_GE(idle.back(), 0);
    }
    platSleepMs(300);  // idle long enough to make room, not yet closed for it
    Launch launch{-1, -1, kWake, 5000};
    PlatThread* launcher = threadStart(launchSends, &launch, "launch");
    {
        Watchdog dog(w);
        pump(w);
    }
    threadJoin(launcher);
    EXPECT_EQ(launch.ok, 1);
    EXPECT_EQ(launch.result, 77);
    pollfd first{idle[0], POLLIN, 0};
    ASSERT_EQ(poll(&first, 1, 10000), 1);
    char byte;
    // A result of 0 is the end of the stream: the window closed this connection to make room for
    // the launch.
    EXPECT_EQ(recv(idle[0], &byte, 1, 0), 0) << "the one idle longest made room";
    for (const int fd : idle) close(fd);

    // A peer that spoke and hung up with a request still queued.
    const int gone = connectRaw();
    ASSERT_GE(gone, 0);
    uint8_t request[kWireRequestSize];
    wireEncodeRequest({1601, 5, 0}, request);
    ASSERT_EQ(send(gone, request, sizeof request, MSG_NOSIGNAL),
              static_cast<ssize_t>(sizeof request));
    PlatMessage msg;
    {
        Watchdog dog(w);
        // (The launch above hung up too: its own report may come first.)
        do {
            ASSERT_EQ(msgWindowGet(w, &msg), 1);
        } while (msg.message == kMsgPeerGone);
        EXPECT_EQ(msg.message, 1601u);
        // Identifies the connection a message came from. It is kept so that the report below can
        // be matched to this peer and not to the launch.
        const uint64_t sender = msg.sender;
        EXPECT_NE(sender, 0u);
        msgWindowDispatch(w, msg);
        ASSERT_EQ(send(gone, request, sizeof request, MSG_NOSIGNAL),
                  static_cast<ssize_t>(sizeof request));
        // Both pauses matter: the request has to be queued before the hang-up, and the hang-up
        // noticed before the next msgWindowGet, or the request could rightly be delivered first.
        platSleepMs(100);  // the second request is queued
        close(gone);
        platSleepMs(200);  // and the hang-up seen
        bool stale = false;
        // Reads on until the report for this very sender arrives, passing over reports about
        // others and noting any 1601 on the way.
        do {
            ASSERT_EQ(msgWindowGet(w, &msg), 1);
            stale = stale || msg.message == 1601u;
        } while (msg.message != kMsgPeerGone || msg.sender != sender);
        EXPECT_FALSE(stale) << "its queued request went with it";
    }
    msgWindowDestroy(w);
}

// Two kinds of sender wait at once, a probe process and a thread of this process. Either may be
// first in the queue, so both are expected to get the same answer, 0.
TEST_F(MsgWindow, DestroyAnswersEverySenderStillWaiting) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    Probe p = probeStart("send QUORBEL_MMCEMSGWINDOW 1300 0 0 5000");
    Sender s{w};
    PlatThread* t = threadStart(
        [](void* a) {
            Sender* snd = static_cast<Sender*>(a);
            snd->result = msgWindowSend(snd->w, 1200, 0, 0);
        },
        &s, "sender");
    // Take both without dispatching: the first is answered by the second
    // Get, the second by destroy.
    PlatMessage msg;
    {
        Watchdog dog(w);
        ASSERT_EQ(msgWindowGet(w, &msg), 1);
        ASSERT_EQ(msgWindowGet(w, &msg), 1);
    }
    msgWindowDestroy(w);
    // The join comes after the destroy because the thread may still be waiting inside
    // msgWindowSend until the destroy answers it.
    threadJoin(t);
    EXPECT_EQ(s.result, 0);
    // For the probe the send went through, hence the 1, with 0 as the result because the procedure
    // never ran.
    EXPECT_EQ(probeFinish(p), "sent 1 0\n");
    EXPECT_TRUE(seen.msgs.empty());
    struct stat st;
    EXPECT_NE(lstat(socketPath().c_str(), &st), 0) << "socket file left behind";
}

TEST_F(MsgWindow, OneLiveWindowPerNameAndStaleSocketsAreReplaced) {
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(msgWindowCreate(kName, recordProc, &seen), nullptr);
    PlatMsgPeer* peer = msgPeerFind(kName);
    EXPECT_NE(peer, nullptr) << "the first window must survive the attempt";
    msgPeerClose(peer);
    msgWindowDestroy(w);
    // Once the window is destroyed its name leads nowhere, so a search finds no peer.
    EXPECT_EQ(msgPeerFind(kName), nullptr);

    // What a crashed instance leaves: a socket file nobody listens on.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, socketPath().c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing a bound Unix socket does not remove its file, so the path stays occupied with nobody
    // behind it.
    close(fd);
    w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    peer = msgPeerFind(kName);
    EXPECT_NE(peer, nullptr);
    msgPeerClose(peer);
    msgWindowDestroy(w);
}

TEST_F(MsgWindow, OtherFilesInTheWayAreLeftAlone) {
    // A regular file sits at the socket's path. Creating the window must fail and leave the text
    // as it is, unlike the stale socket in the test before, which is replaced.
    std::ofstream(socketPath()) << "not a socket";
    EXPECT_EQ(msgWindowCreate(kName, recordProc, &seen), nullptr);
    std::ifstream in(socketPath());
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a socket");
}

TEST_F(MsgWindow, UnusableNamesAndOverlongPathsFail) {
    // None of these can be a file name directly in the runtime folder: one is empty, one has a
    // slash and one means the parent.
    for (const char* name : {"", "a/b", ".."}) {
        EXPECT_EQ(msgWindowCreate(name, recordProc, &seen), nullptr) << name;
        EXPECT_EQ(msgPeerFind(name), nullptr) << name;
    }
    EXPECT_EQ(msgWindowCreate(kName, nullptr, nullptr), nullptr);
    // A deep base pushes <base>/quorbel/<name> past a socket address.
    std::string deep = rt.base.path() + "/" + std::string(50, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    // Overrides the fixture's own setting for the rest of this test and puts it back at the end.
    ScopedEnv env("QUORBEL_RUNTIME_DIR", deep.c_str());
    // After the base come 1 + 50 + 9 + 40 = 100 characters. On Linux a socket address holds 108
    // with the ending null, so a base of 8 characters or more goes over. With kName it is only 81.
    std::string longName(40, 'n');
    EXPECT_EQ(msgWindowCreate(longName.c_str(), recordProc, &seen), nullptr);
    EXPECT_EQ(msgPeerFind(longName.c_str()), nullptr);
    EXPECT_EQ(msgPeerFind(kName), nullptr);  // fits, but nobody is there
}

TEST_F(MsgWindow, PeersOfOtherUsersAreRefused) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    PlatMsgWindow* w = msgWindowCreate(kName, recordProc, &seen);
    ASSERT_NE(w, nullptr);
    // The probe connects under another user id, and "closed" is its word for a connection that the
    // window ended.
    std::string out = probeRun("send-as 65534 " + socketPath());
    if (out == "nosetuid\n") GTEST_SKIP() << "cannot change user here";
    EXPECT_EQ(out, "closed\n");
    msgWindowDestroy(w);
    EXPECT_TRUE(seen.msgs.empty());
}

TEST(MsgPeerCredentials, OnlySocketsOfOurOwnUserPass) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of the pair belong to this process, so the user found at the other end is our own.
    EXPECT_TRUE(msgPeerIsOurUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_FALSE(msgPeerIsOurUser(p[0]));  // no credentials to read
    close(p[0]);
    close(p[1]);
}

}  // namespace
