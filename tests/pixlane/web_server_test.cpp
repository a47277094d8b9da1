// The web panel's server on a loopback port, with libwebsockets' own client
// as the browser: what a browser gets, what it may send, and who is refused.
#include <gtest/gtest.h>
#include <libwebsockets.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pixlane/pixlane.h"
#include "pixlane/web/web_server.h"
#include "pixlane/web/web_wire.h"

namespace {

const char* const kToken = "00112233445566778899aabbccddeeff";

// A WebSocket client on a context and thread of its own.
struct Client {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> messages;
    std::vector<uint8_t> partial;
    std::deque<std::vector<uint8_t>> outbox;
    bool established = false, closed = false;
    std::string cookie, origin;
    lws_context* context = nullptr;
    lws* wsi = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> deaf{false};  // stops reading: a browser on a slow line

    static int callback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in,
                        size_t len) {
        Client* c = static_cast<Client*>(lws_context_user(lws_get_context(wsi)));
        std::unique_lock<std::mutex> hold(c->lock);
        switch (reason) {
            case LWS_CALLBACK_CLIENT_APPEND_HANDSHAKE_HEADER: {
                if (c->cookie.empty()) break;
                unsigned char** p = static_cast<unsigned char**>(in);
                const std::string value = "qrbpanel=" + c->cookie;
                if (lws_add_http_header_by_token(
                        wsi, WSI_TOKEN_HTTP_COOKIE,
                        reinterpret_cast<const unsigned char*>(value.c_str()),
                        static_cast<int>(value.size()), p, *p + len))
                    return -1;
                break;
            }
            case LWS_CALLBACK_CLIENT_ESTABLISHED:
                c->established = true;
                lws_callback_on_writable(wsi);
                break;
            case LWS_CALLBACK_CLIENT_RECEIVE: {
                const uint8_t* bytes = static_cast<const uint8_t*>(in);
                c->partial.insert(c->partial.end(), bytes, bytes + len);
                if (lws_is_final_fragment(wsi)) {
                    c->messages.push_back(c->partial);
                    c->partial.clear();
                }
                break;
            }
            case LWS_CALLBACK_CLIENT_WRITEABLE:
                if (!c->outbox.empty()) {
                    std::vector<uint8_t> buffer(LWS_PRE + c->outbox.front().size());
                    std::memcpy(buffer.data() + LWS_PRE, c->outbox.front().data(),
                                c->outbox.front().size());
                    const size_t n = c->outbox.front().size();
                    c->outbox.pop_front();
                    lws_write(wsi, buffer.data() + LWS_PRE, n, LWS_WRITE_BINARY);
                    if (!c->outbox.empty()) lws_callback_on_writable(wsi);
                }
                break;
            case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
                if (c->wsi != nullptr && c->established && !c->outbox.empty())
                    lws_callback_on_writable(c->wsi);
                break;
            case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            case LWS_CALLBACK_CLIENT_CLOSED:
                c->closed = true;
                c->wsi = nullptr;
                break;
            default:
                break;
        }
        c->changed.notify_all();
        return 0;
    }

    bool connect(int port, const std::string& withCookie, const std::string& withOrigin,
                 const char* path = "/panel") {
        cookie = withCookie;
        origin = withOrigin;
        static const lws_protocols protocols[] = {
            {"quorbel-panel", callback, 0, 0, 0, nullptr, 0},
            {nullptr, nullptr, 0, 0, 0, nullptr, 0},
        };
        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.options = LWS_SERVER_OPTION_JUST_USE_RAW_ORIGIN;  // the Origin as given
        info.protocols = protocols;
        info.user = this;
        info.gid = static_cast<gid_t>(-1);
        info.uid = static_cast<uid_t>(-1);
        context = lws_create_context(&info);
        if (context == nullptr) return false;
        const std::string host = "127.0.0.1:" + std::to_string(port);
        lws_client_connect_info ci;
        std::memset(&ci, 0, sizeof ci);
        ci.context = context;
        ci.address = "127.0.0.1";
        ci.port = port;
        ci.path = path;
        ci.host = host.c_str();
        ci.origin = origin.empty() ? nullptr : origin.c_str();
        ci.protocol = "quorbel-panel";
        // The service thread is not running yet: nothing else touches `wsi`.
        lws* made = lws_client_connect_via_info(&ci);
        if (made == nullptr) return false;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!closed) wsi = made;
        }
        thread = std::thread([this] {
            while (!stopping.load()) {
                if (deaf.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                lws_service(context, 0);
            }
        });
        return true;
    }
    template <class Pred>
    bool waitFor(Pred pred, int ms = 5000) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return pred(); });
    }
    void send(std::vector<uint8_t> bytes) {
        {
            std::lock_guard<std::mutex> hold(lock);
            outbox.push_back(std::move(bytes));
        }
        lws_cancel_service(context);
    }
    ~Client() {
        if (context == nullptr) return;
        stopping.store(true);
        lws_cancel_service(context);
        if (thread.joinable()) thread.join();
        lws_context_destroy(context);
    }
};

struct Touch {
    int kind, x, y;
};

struct WebServerTest : ::testing::Test {
    void SetUp() override {
        lib = lOpen("qrbskin/data/", "qrbskin/data/");
        frame = lNewFrame(lib, 320, 240, kPixFormatArgb);
        ASSERT_NE(frame, nullptr);
        WebServerConfig config;
        config.bind = "127.0.0.1";
        config.port = 0;
        config.width = 320;
        config.height = 240;
        config.input.touch = [](void* user, int kind, int x, int y) {
            auto* self = static_cast<WebServerTest*>(user);
            std::lock_guard<std::mutex> hold(self->inputLock);
            self->touches.push_back(Touch{kind, x, y});
        };
        config.input.softKey = [](void* user, int code) {
            auto* self = static_cast<WebServerTest*>(user);
            std::lock_guard<std::mutex> hold(self->inputLock);
            self->softKeys.push_back(code);
        };
        config.input.user = this;
        config.movingMs = movingMs;
        config.movingEveryMs = movingEveryMs;
        server = webServerStart(config);
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(webServerSetToken(server, kToken));
        port = webServerPort(server);
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        webServerStop(server);
        lDeleteFrame(frame);
        lClose(lib);
    }
    std::string own() { return "http://127.0.0.1:" + std::to_string(port); }
    int movingMs = 150;     // the server's, unless a test needs another
    int movingEveryMs = 1;  // a film's pictures as fast as they come
    void fill(uint32_t colour) {
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) frameRow(frame, y)[x] = colour;
    }
    // The panel a browser has put together from every picture it got.
    static std::vector<uint32_t> seen(Client& c, int* pictures = nullptr) {
        std::vector<uint32_t> panel(320 * 240, 0xFF000000u);
        std::lock_guard<std::mutex> hold(c.lock);
        int n = 0;
        for (const auto& m : c.messages) {
            if (m.empty() || m[0] != kWebMsgPicture) continue;
            EXPECT_TRUE(webPictureDecode(m.data(), m.size(), panel.data(), 320, 240));
            ++n;
        }
        if (pictures != nullptr) *pictures = n;
        return panel;
    }
    static size_t count(Client& c) {
        std::lock_guard<std::mutex> hold(c.lock);
        return c.messages.size();
    }
    PixLib* lib = nullptr;
    Frame* frame = nullptr;
    WebServer* server = nullptr;
    int port = 0;
    std::mutex inputLock;
    std::vector<Touch> touches;
    std::vector<int> softKeys;
};

TEST_F(WebServerTest, ABrowserGetsThePanelThenOnlyTheNewestOfWhatChanged) {
    fill(0xFF336699u);
    webServerPublish(server, frame, 0, 240);
    Client c;
    ASSERT_TRUE(c.connect(port, kToken, own()));
    ASSERT_TRUE(c.waitFor([&] { return c.messages.size() >= 1; }));
    EXPECT_EQ(seen(c)[100 * 320 + 100], 0xFF336699u) << "the whole panel first";

    // Many pictures at once: however many reach the browser, the last one
    // it has put together is the newest.
    for (int i = 0; i < 50; ++i) {
        for (int x = 0; x < 320; ++x) frameRow(frame, 10 + i % 20)[x] = 0xFF000000u | i;
        webServerPublish(server, frame, 0, 240);
    }
    std::vector<uint32_t> expected(320 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) expected[y * 320 + x] = 0xFF000000u | frameRow(frame, y)[x];
    EXPECT_TRUE(c.waitFor([&] {
        c.lock.unlock();
        const bool same = seen(c) == expected;
        c.lock.lock();
        return same;
    })) << "the browser ends on the newest picture";

    // Only the changed rectangle travels.
    const size_t before = count(c);
    frameRow(frame, 200)[5] = 0xFFFFFFFFu;
    webServerPublish(server, frame, 0, 240);
    ASSERT_TRUE(c.waitFor([&] { return c.messages.size() > before; }));
    {
        std::lock_guard<std::mutex> hold(c.lock);
        const std::vector<uint8_t>& m = c.messages.back();
        ASSERT_GE(m.size(), kWebPictureHeaderBytes);
        EXPECT_EQ(m[0], kWebMsgPicture);
        EXPECT_EQ(m[1] | m[2] << 8, 5);    // x
        EXPECT_EQ(m[3] | m[4] << 8, 200);  // y
        EXPECT_EQ(m[5] | m[6] << 8, 1);    // w
        EXPECT_EQ(m[7] | m[8] << 8, 1);    // h
    }

    // An unchanged panel sends nothing but, after a while, a heartbeat.
    const size_t still = count(c);
    webServerPublish(server, frame, 0, 240);
    ASSERT_TRUE(c.waitFor([&] { return c.messages.size() > still; }, 6000));
    std::lock_guard<std::mutex> hold(c.lock);
    EXPECT_EQ(c.messages.back(), std::vector<uint8_t>{kWebMsgHeartbeat});
}

// Every large change after the first counts as moving, however slowly a busy
// machine delivers them; the film still stops when nothing changes for 200 ms.
struct WebServerFilmTest : WebServerTest {
    WebServerFilmTest() { movingMs = 60000; }
};

TEST_F(WebServerFilmTest, AFilmGoesLossyAndComesAgainExactlyWhenItStops) {
    fill(0xFF000000u);
    webServerPublish(server, frame, 0, 240);
    Client c;
    ASSERT_TRUE(c.connect(port, kToken, own()));
    ASSERT_TRUE(c.waitFor([&] { return c.messages.size() >= 1; }));
    for (int k = 0; k < 6; ++k) {
        const size_t before = count(c);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                frameRow(frame, y)[x] = 0xFF000000u | ((x + k * 7) & 0xFF) << 16 | (y * 2 + k) << 8;
        webServerPublish(server, frame, 0, 240);
        ASSERT_TRUE(c.waitFor([&] { return c.messages.size() > before; }));
    }
    std::vector<uint32_t> expected(320 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) expected[y * 320 + x] = frameRow(frame, y)[x];
    // Once it stands still the exact picture follows (seen() reads only those).
    EXPECT_TRUE(c.waitFor([&] {
        c.lock.unlock();
        const bool same = seen(c) == expected;
        c.lock.lock();
        return same;
    }));
    std::lock_guard<std::mutex> hold(c.lock);
    int moving = 0;
    for (const auto& m : c.messages) moving += !m.empty() && m[0] == kWebMsgMoving ? 1 : 0;
    EXPECT_GE(moving, 1) << "changes that keep coming are coded lossy";
    // A heartbeat may follow on a slow machine; the last picture is exact.
    auto last = std::find_if(c.messages.rbegin(), c.messages.rend(),
                             [](const auto& m) { return !m.empty() && m[0] != kWebMsgHeartbeat; });
    ASSERT_NE(last, c.messages.rend());
    EXPECT_EQ((*last)[0], kWebMsgPicture);
}

// Pictures that keep coming wait for their turn: after a moving picture the
// next comes only movingEveryMs later, and then the newest.
struct WebServerPacedFilmTest : WebServerTest {
    WebServerPacedFilmTest() {
        movingMs = 60000;
        movingEveryMs = 60000;
    }
};

TEST_F(WebServerPacedFilmTest, AFilmsPicturesWaitForTheirTurn) {
    fill(0xFF000000u);
    webServerPublish(server, frame, 0, 240);
    Client c;
    ASSERT_TRUE(c.connect(port, kToken, own()));
    ASSERT_TRUE(c.waitFor([&] { return c.messages.size() >= 1; }));
    // The picture messages so far, without the heartbeats a slow machine
    // may see between them. Called under c.lock.
    const auto picturesHeld = [&] {
        std::vector<uint8_t> kinds;
        for (const auto& m : c.messages)
            if (!m.empty() && m[0] != kWebMsgHeartbeat) kinds.push_back(m[0]);
        return kinds;
    };
    for (int k = 1; k <= 5; ++k) {
        fill(0xFF000000u | static_cast<uint32_t>(k * 40) << 8);
        webServerPublish(server, frame, 0, 240);
        // The first two changes each go out before the next comes; the rest
        // wait for the moving picture's turn.
        if (k <= 2) {
            ASSERT_TRUE(
                c.waitFor([&] { return picturesHeld().size() >= static_cast<size_t>(k) + 1; }));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::lock_guard<std::mutex> hold(c.lock);
    const std::vector<uint8_t> kinds = picturesHeld();
    ASSERT_EQ(kinds.size(), 3u) << "the whole panel, the first large change exactly, one moving";
    EXPECT_EQ(kinds[2], kWebMsgMoving);
}

TEST_F(WebServerTest, ABrowserThatReadsNothingHoldsUpNeitherThePresenterNorTheOthers) {
    fill(0xFF000000u);
    webServerPublish(server, frame, 0, 240);
    Client slow, quick;
    ASSERT_TRUE(slow.connect(port, kToken, own()));
    ASSERT_TRUE(quick.connect(port, kToken, own()));
    ASSERT_TRUE(slow.waitFor([&] { return slow.messages.size() >= 1; }));
    ASSERT_TRUE(quick.waitFor([&] { return quick.messages.size() >= 1; }));
    slow.deaf.store(true);
    // Far more than the connection's buffers hold: noise is the costliest
    // picture. Each one reaches the quick browser; the slow one's connection
    // fills up, and still every publish returns at once.
    uint32_t seed = 1;
    for (int k = 0; k < 200; ++k) {
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                seed = seed * 1664525u + 1013904223u;
                frameRow(frame, y)[x] = 0xFF000000u | (seed >> 8);
            }
        const size_t before = count(quick);
        webServerPublish(server, frame, 0, 240);
        ASSERT_TRUE(quick.waitFor([&] { return quick.messages.size() > before; }));
    }
    // A still frame after the film: the quick browser ends on it exactly.
    fill(0xFF445566u);
    webServerPublish(server, frame, 0, 240);
    std::vector<uint32_t> expected(320 * 240, 0xFF445566u);
    EXPECT_TRUE(quick.waitFor(
        [&] {
            quick.lock.unlock();
            const bool same = seen(quick) == expected;
            quick.lock.lock();
            return same;
        },
        10000));
    // The slow one, reading again, catches up with the newest picture too.
    slow.deaf.store(false);
    lws_cancel_service(slow.context);
    EXPECT_TRUE(slow.waitFor(
        [&] {
            slow.lock.unlock();
            const bool same = seen(slow) == expected;
            slow.lock.lock();
            return same;
        },
        10000));
    // It skipped what it could not take: fewer, newer pictures.
    EXPECT_LT(count(slow), count(quick));
}

TEST_F(WebServerTest, StrangersGetNoPictureAndReachNothing) {
    fill(0xFF112233u);
    webServerPublish(server, frame, 0, 240);
    const struct {
        const char* what;
        std::string cookie, origin, path;
    } cases[] = {
        {"no token", "", own(), "/panel"},
        {"a wrong token", "ffffffffffffffffffffffffffffffff", own(), "/panel"},
        {"a foreign page", kToken, "http://127.0.0.1:1", "/panel"},
        {"no Origin", kToken, "", "/panel"},
        {"another path", kToken, own(), "/other"},
    };
    for (const auto& k : cases) {
        Client c;
        ASSERT_TRUE(c.connect(port, k.cookie, k.origin, k.path.c_str())) << k.what;
        ASSERT_TRUE(c.waitFor([&] { return c.closed; })) << k.what;
        EXPECT_FALSE(c.established) << k.what;
        EXPECT_TRUE(c.messages.empty()) << k.what;
    }
    std::lock_guard<std::mutex> hold(inputLock);
    EXPECT_TRUE(touches.empty());
}

TEST_F(WebServerTest, InputArrivesClippedToThePanelAndAFifthBrowserIsRefused) {
    Client c;
    ASSERT_TRUE(c.connect(port, kToken, own()));
    ASSERT_TRUE(c.waitFor([&] { return c.established; }));
    c.send({'T', 1, 5, 0, 5, 0});  // a move without a press: nothing
    c.send({'T', 0, 10, 0, 20, 0});
    c.send({'T', 1, 0xF6, 0xFF, 0x10, 0x27});  // dragged off the panel: -10, 10000
    c.send({'T', 3, 0x40, 0x01, 0x00, 0x01});  // 320, 256
    c.send({'K', 6});
    auto arrived = [&] {
        std::lock_guard<std::mutex> hold(inputLock);
        return touches.size() == 3 && softKeys.size() == 1;
    };
    for (int i = 0; i < 50 && !arrived(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(arrived());
    {
        std::lock_guard<std::mutex> hold(inputLock);
        const Touch expected[] = {{0, 10, 20}, {1, 0, 239}, {3, 319, 239}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(touches[i].kind, expected[i].kind) << i;
            EXPECT_EQ(touches[i].x, expected[i].x) << i;
            EXPECT_EQ(touches[i].y, expected[i].y) << i;
        }
        EXPECT_EQ(softKeys[0], kPixSoftKey7);
    }

    Client others[3], fifth;
    for (Client& o : others) {
        ASSERT_TRUE(o.connect(port, kToken, own()));
        ASSERT_TRUE(o.waitFor([&] { return o.established; }));
    }
    // A browser may see its upgrade answered a moment before the server's
    // thread counts it.
    for (int i = 0; i < 50 && webServerClients(server) < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(webServerClients(server), 4);
    ASSERT_TRUE(fifth.connect(port, kToken, own()));
    ASSERT_TRUE(fifth.waitFor([&] { return fifth.closed; }));
    EXPECT_FALSE(fifth.established);

    // A message longer than any input closes its browser.
    c.send(std::vector<uint8_t>(100, 'T'));
    ASSERT_TRUE(c.waitFor([&] { return c.closed; }));
}

TEST(WebServerStart, AnAddressThatIsNotThisMachinesIsRefused) {
    WebServerConfig config;
    config.bind = "192.0.2.1";  // documentation address: never this machine's
    config.port = 0;
    config.width = 320;
    config.height = 240;
    config.input = WebServerInput{};
    EXPECT_EQ(webServerStart(config), nullptr);
}

}  // namespace
