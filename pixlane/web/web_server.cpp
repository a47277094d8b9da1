// libwebsockets drives every connection on one thread of its own: HTTP for
// the page, and per browser a WebSocket whose writeable callback is the only
// place a picture is sent, so a browser that cannot keep up simply gets
// fewer, newer pictures.
//
// Locks: `lock` guards the token, the panel copy and every browser's unsent
// rectangle; the presenter takes it in webServerPublish, the server's thread
// while it codes a picture. It is a leaf: nothing else is taken under it.
#include "pixlane/web/web_server.h"

#include <libwebsockets.h>
#include <sys/timerfd.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "pixlane/internal.h"
#include "pixlane/web/web_access.h"
#include "pixlane/web/web_page.h"
#include "pixlane/web/web_wire.h"

namespace {

constexpr int kMaxClients = 4;
constexpr int64_t kHeartbeatMs = 2000;  // a browser hears something at least this often
constexpr int64_t kIdleMs = 40000;  // a browser silent this long is gone (it says 'H' every 10 s)
constexpr double kInputPerSecond = 120, kInputBurst = 60;
constexpr const char* kProtocolName = "quorbel-panel";
constexpr const char* kSocketPath = "/panel";
constexpr const char* kSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One connection: lws keeps this zeroed record per connection.
struct Session {
    lws* wsi;
    bool socket;            // a WebSocket browser, in WebServer::clients
    const WebAsset* asset;  // HTTP: the body still to send
    WebRect dirty;          // under WebServer::lock: not yet sent
    bool heartbeatDue;
    bool closeDue;  // silent too long: closed at its next write
    int64_t lastSentMs, lastHeardMs;
    WebRate rate;
    int64_t droppedLoggedMs;
    int dropped;
    bool pressed;
    int lastX, lastY;
    // Under WebServer::lock: when the last large change was published,
    // whether large changes keep coming (a film), no moving picture before
    // holdUntilMs, and a write asked for that has not run yet.
    int64_t lastLargeMs;
    bool film;
    int64_t holdUntilMs;
    bool writeAsked;
    int64_t lastPictureMs;
    WebRect lossy;  // sent as a moving picture and not yet exactly
    uint8_t* out;   // LWS_PRE + a whole picture
    char peer[64];
};

}  // namespace

struct WebServer {
    WebServerConfig config;
    lws_context* context = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int port = 0;
    std::string ownNames;  // the machine's names a Host header may carry

    tjhandle jpeg = nullptr;  // the server's thread's only
    // A timerfd in the server's poll: it goes off exactly when a browser
    // needs something (libwebsockets' own timers wake it repeatedly during
    // the last millisecond before they are due). The server's thread's.
    int tickFd = -1;
    int64_t tickDueMs = 0;

    std::mutex lock;
    std::string token;
    Frame* shown = nullptr;  // the panel as the browsers should see it
    std::vector<Session*> clients;
};

namespace {

WebServer* serverOf(lws* wsi) {
    return static_cast<WebServer*>(lws_context_user(lws_get_context(wsi)));
}

std::string header(lws* wsi, lws_token_indexes which) {
    char buffer[2048];
    const int n = lws_hdr_copy(wsi, buffer, sizeof buffer, which);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void notePeer(lws* wsi, Session* s) {
    if (s->peer[0] == 0) lws_get_peer_simple(wsi, s->peer, sizeof s->peer);
    if (s->peer[0] == 0) std::strcpy(s->peer, "?");
}

void refusalLog(Session* s, const char* why) {
    pixLog("web panel: refused %s: %s", s->peer, why);
}

bool tokenValid(WebServer* server, const std::string& given) {
    std::lock_guard<std::mutex> hold(server->lock);
    return webTokenEqual(given.data(), given.size(), server->token);
}

std::string cookieToken(lws* wsi) {
    return webCookieValue(header(wsi, WSI_TOKEN_HTTP_COOKIE).c_str(), kWebCookieName);
}

// Why this request may not have the page, or null when it may. A browser
// that came with the token in the address is sent on with it as a cookie.
const char* httpRefusal(WebServer* server, lws* wsi, bool* redirect) {
    *redirect = false;
    if (!webHostAllowed(header(wsi, WSI_TOKEN_HOST).c_str(), server->ownNames))
        return "a Host that is not this machine's address";
    char arg[128];
    const char* given = lws_get_urlarg_by_name(wsi, "token=", arg, sizeof arg);
    if (given != nullptr) {
        if (!tokenValid(server, given)) return "a wrong token in the address";
        *redirect = true;
        return nullptr;
    }
    const std::string cookie = cookieToken(wsi);
    if (cookie.empty()) return "no token";
    if (!tokenValid(server, cookie)) return "a wrong token";
    return nullptr;
}

int addHeader(lws* wsi, const char* name, const char* value, unsigned char** p,
              unsigned char* end) {
    return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(value),
                                       static_cast<int>(std::strlen(value)), p, end);
}

int addCommonHeaders(lws* wsi, unsigned char** p, unsigned char* end) {
    return addHeader(wsi, "content-security-policy:", kSecurityPolicy, p, end) ||
           addHeader(wsi, "x-content-type-options:", "nosniff", p, end) ||
           addHeader(wsi, "x-frame-options:", "DENY", p, end) ||
           addHeader(wsi, "referrer-policy:", "no-referrer", p, end) ||
           addHeader(wsi, "cache-control:", "no-store", p, end);
}

int httpRefuse(lws* wsi, Session* s, int status, const char* why) {
    refusalLog(s, why);
    lws_return_http_status(wsi, static_cast<unsigned>(status),
                           status == HTTP_STATUS_FORBIDDEN
                               ? "Open the web panel's address with its token, as the player "
                                 "prints it at start (see quorbel --help)."
                               : nullptr);
    return -1;
}

// The token is good: set it as a cookie and send the browser to the page
// without it, so the address bar and the history keep no secret.
int httpRedirect(WebServer* server, lws* wsi) {
    unsigned char buffer[LWS_PRE + 1024];
    unsigned char* start = buffer + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = buffer + sizeof buffer - 1;
    std::string cookie;
    {
        std::lock_guard<std::mutex> hold(server->lock);
        cookie = std::string(kWebCookieName) + "=" + server->token +
                 "; Path=/; HttpOnly; SameSite=Strict";
    }
    if (lws_add_http_header_status(wsi, HTTP_STATUS_SEE_OTHER, &p, end) ||
        lws_add_http_header_by_token(wsi, WSI_TOKEN_HTTP_LOCATION,
                                     reinterpret_cast<const unsigned char*>("/"), 1, &p, end) ||
        addHeader(wsi, "set-cookie:", cookie.c_str(), &p, end) || addCommonHeaders(wsi, &p, end) ||
        lws_add_http_header_content_length(wsi, 0, &p, end) ||
        lws_finalize_write_http_header(wsi, start, &p, end))
        return -1;
    return lws_http_transaction_completed(wsi) ? -1 : 0;
}

int httpRequest(WebServer* server, lws* wsi, Session* s, const char* path) {
    notePeer(wsi, s);
    if (lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) <= 0)
        return httpRefuse(wsi, s, HTTP_STATUS_METHOD_NOT_ALLOWED, "a method other than GET");
    bool redirect = false;
    if (const char* why = httpRefusal(server, wsi, &redirect))
        return httpRefuse(wsi, s, HTTP_STATUS_FORBIDDEN, why);
    if (redirect) return httpRedirect(server, wsi);
    const WebAsset* asset = webAssetFind(path);
    if (asset == nullptr) return httpRefuse(wsi, s, HTTP_STATUS_NOT_FOUND, "no such page");
    unsigned char buffer[LWS_PRE + 1024];
    unsigned char* start = buffer + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = buffer + sizeof buffer - 1;
    if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, asset->mime, asset->length, &p, end) ||
        addCommonHeaders(wsi, &p, end) || lws_finalize_write_http_header(wsi, start, &p, end))
        return -1;
    s->asset = asset;
    lws_callback_on_writable(wsi);
    return 0;
}

int httpWriteBody(lws* wsi, Session* s) {
    if (s->asset == nullptr) return 0;
    std::vector<unsigned char> body(LWS_PRE + s->asset->length);
    std::memcpy(body.data() + LWS_PRE, s->asset->body, s->asset->length);
    const int length = static_cast<int>(s->asset->length);
    s->asset = nullptr;
    if (lws_write(wsi, body.data() + LWS_PRE, static_cast<size_t>(length), LWS_WRITE_HTTP_FINAL) <
        length)
        return -1;
    return lws_http_transaction_completed(wsi) ? -1 : 0;
}

// Before a WebSocket is accepted: nonzero refuses it.
int socketFilter(WebServer* server, lws* wsi, Session* s) {
    notePeer(wsi, s);
    const char* why = nullptr;
    const std::string host = header(wsi, WSI_TOKEN_HOST);
    const std::string cookie = cookieToken(wsi);
    if (header(wsi, WSI_TOKEN_GET_URI) != kSocketPath) {
        why = "a WebSocket on an unknown path";
    } else if (!webHostAllowed(host.c_str(), server->ownNames)) {
        why = "a Host that is not this machine's address";
    } else if (!webOriginMatches(header(wsi, WSI_TOKEN_ORIGIN).c_str(), host.c_str())) {
        why = "a WebSocket from a foreign page (Origin)";
    } else if (cookie.empty()) {
        why = "a WebSocket without the token";
    } else if (!tokenValid(server, cookie)) {
        why = "a WebSocket with a wrong token";
    } else {
        std::lock_guard<std::mutex> hold(server->lock);
        if (server->clients.size() >= kMaxClients) why = "already four browsers connected";
    }
    if (why == nullptr) return 0;
    refusalLog(s, why);
    return 1;
}

// When this browser next needs the server's thread without a message: its
// heartbeat, its idle limit, the exact picture after a film, the end of the
// wait before a film's next picture. Under the server's lock.
int64_t sessionDueMs(const WebServerConfig& c, const Session* s) {
    int64_t due = std::min(s->lastSentMs + kHeartbeatMs, s->lastHeardMs + kIdleMs + 1);
    if (s->lossy.w > 0) due = std::min(due, s->lastPictureMs + c.stillMs);
    if (s->dirty.w > 0 && s->film) due = std::min(due, s->holdUntilMs);
    return due;
}

// Sets the server's timer to go off at dueMs, unless it goes off sooner.
void tickArm(WebServer* server, int64_t dueMs) {
    const int64_t now = nowMs();
    if (server->tickDueMs > now && server->tickDueMs <= dueMs) return;
    dueMs = std::max(dueMs, now + 1);
    server->tickDueMs = dueMs;
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(dueMs / 1000);
    at.it_value.tv_nsec = static_cast<long>(dueMs % 1000) * 1000000L;
    timerfd_settime(server->tickFd, TFD_TIMER_ABSTIME, &at, nullptr);
}

int socketOpen(WebServer* server, lws* wsi, Session* s) {
    const int w = server->config.width, h = server->config.height;
    s->out = static_cast<uint8_t*>(std::malloc(LWS_PRE + webPictureBound(w, h)));
    if (s->out == nullptr) return -1;
    s->wsi = wsi;
    s->lastHeardMs = s->lastSentMs = nowMs();
    s->rate = WebRate{0, -1};
    {
        std::lock_guard<std::mutex> hold(server->lock);
        if (server->clients.size() >= kMaxClients) {
            refusalLog(s, "already four browsers connected");
            return -1;
        }
        s->socket = true;
        s->writeAsked = true;
        server->clients.push_back(s);
        // A new browser first gets the whole panel.
        if (server->shown != nullptr) s->dirty = WebRect{0, 0, w, h};
    }
    pixLog("web panel: %s connected", s->peer);
    tickArm(server, s->lastSentMs + kHeartbeatMs);
    lws_callback_on_writable(wsi);
    return 0;
}

void socketClosed(WebServer* server, Session* s) {
    if (!s->socket) return;
    {
        std::lock_guard<std::mutex> hold(server->lock);
        server->clients.erase(std::find(server->clients.begin(), server->clients.end(), s));
    }
    s->socket = false;
    // A finger still down on a browser that went away is lifted.
    const WebServerInput& in = server->config.input;
    if (s->pressed && in.touch != nullptr) in.touch(in.user, 3, s->lastX, s->lastY);
    std::free(s->out);
    s->out = nullptr;
    pixLog("web panel: %s disconnected", s->peer);
}

bool isLarge(const WebServerConfig& c, WebRect r) {
    return r.w > 0 && r.h > 0 && r.w * r.h * 4 >= c.width * c.height;
}

// Whether the next picture waits for its turn: a film's pictures go out at
// most every movingEveryMs.
bool held(const WebServerConfig& c, const Session* s, int64_t now) {
    return s->film && isLarge(c, s->dirty) && now < s->holdUntilMs;
}

bool covers(WebRect outer, WebRect inner) {
    return inner.w <= 0 ||
           (outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
            outer.y + outer.h >= inner.y + inner.h);
}

// Codes rectangle r of the panel into the session's buffer: exactly, or as a
// moving picture while large changes keep coming (*moving then). Under the
// server's lock.
size_t codePicture(WebServer* server, Session* s, WebRect r, bool* moving) {
    const int w = server->config.width, h = server->config.height;
    uint8_t* out = s->out + LWS_PRE;
    *moving = s->film && isLarge(server->config, r);
    if (*moving) {
        const size_t n =
            webMovingEncode(server->jpeg, server->shown, r, out, webPictureBound(w, h));
        if (n > 0) {
            s->lossy = webRectUnion(s->lossy, r);
            return n;
        }
        *moving = false;
    }
    if (covers(r, s->lossy)) s->lossy = WebRect{0, 0, 0, 0};
    return webPictureEncode(server->shown, r, out);
}

int socketWrite(WebServer* server, lws* wsi, Session* s) {
    if (s->closeDue) return -1;
    size_t length = 0;
    const int64_t now = nowMs();
    bool moving = false;
    {
        std::lock_guard<std::mutex> hold(server->lock);
        s->writeAsked = false;
        const WebRect r = s->dirty;
        // A film's next picture before its turn waits for the timer.
        if (r.w > 0 && r.h > 0 && server->shown != nullptr && !held(server->config, s, now)) {
            s->dirty = WebRect{0, 0, 0, 0};
            length = codePicture(server, s, r, &moving);
            s->lastPictureMs = now;
            if (moving) s->holdUntilMs = now + server->config.movingEveryMs;
        }
    }
    if (moving) tickArm(server, now + server->config.movingEveryMs);
    if (length == 0) {
        if (!s->heartbeatDue) return 0;
        s->out[LWS_PRE] = kWebMsgHeartbeat;
        length = 1;
    }
    s->heartbeatDue = false;
    s->lastSentMs = nowMs();
    if (lws_write(wsi, s->out + LWS_PRE, length, LWS_WRITE_BINARY) < static_cast<int>(length))
        return -1;
    return 0;
}

void clipTo(const WebServerConfig& c, int* x, int* y) {
    *x = std::max(0, std::min(c.width - 1, *x));
    *y = std::max(0, std::min(c.height - 1, *y));
}

void deliver(WebServer* server, Session* s, const WebInput& in) {
    const WebServerInput& to = server->config.input;
    switch (in.type) {
        case kWebInTouch: {
            int x = in.x, y = in.y;
            clipTo(server->config, &x, &y);
            // Moves and releases belong to a press of this browser.
            if (in.kind != 0 && !s->pressed) return;
            s->pressed = in.kind != 3;
            s->lastX = x;
            s->lastY = y;
            if (to.touch != nullptr) to.touch(to.user, in.kind, x, y);
            return;
        }
        case kWebInSoftKey:
            if (to.softKey != nullptr) to.softKey(to.user, kPixSoftKey1 << in.code);
            return;
        case kWebInCharacter:
            if (to.key != nullptr) to.key(to.user, kPixKeyCharacter, in.code);
            return;
        case kWebInKeyDown:
            if (to.key != nullptr) to.key(to.user, kPixKeyDown, in.code);
            return;
        case kWebInConsole:
            if (to.key != nullptr) to.key(to.user, kPixKeyConsole, 0);
            return;
        default:
            return;
    }
}

int socketReceive(WebServer* server, lws* wsi, Session* s, const void* data, size_t length) {
    if (!lws_is_first_fragment(wsi) || !lws_is_final_fragment(wsi) || length > kWebInputMaxBytes) {
        refusalLog(s, "a message longer than any input; closed");
        return -1;
    }
    WebInput in{};
    if (!lws_frame_is_binary(wsi) ||
        !webInputDecode(static_cast<const uint8_t*>(data), length, &in)) {
        refusalLog(s, "a malformed message; closed");
        return -1;
    }
    const int64_t now = nowMs();
    s->lastHeardMs = now;
    if (in.type == kWebInHeartbeat) return 0;
    // A release is never dropped, or the page would keep a finger down.
    const bool release = in.type == kWebInTouch && in.kind == 3;
    if (!webRateTake(&s->rate, now, kInputPerSecond, kInputBurst) && !release) {
        ++s->dropped;
        if (now - s->droppedLoggedMs >= 1000) {
            pixLog("web panel: refused %s: input over %d events a second, %d dropped", s->peer,
                   static_cast<int>(kInputPerSecond), s->dropped);
            s->droppedLoggedMs = now;
            s->dropped = 0;
        }
        return 0;
    }
    deliver(server, s, in);
    return 0;
}

// The server's timer went off: each browser gets what is due.
void serverTick(WebServer* server) {
    uint64_t expirations = 0;
    if (read(server->tickFd, &expirations, sizeof expirations) < 0) {
        // Nothing to read: woken for another reason.
    }
    const int64_t now = nowMs();
    server->tickDueMs = 0;
    int64_t next = now + kHeartbeatMs;
    std::lock_guard<std::mutex> hold(server->lock);
    for (Session* s : server->clients) {
        bool write = false;
        if (now - s->lastHeardMs > kIdleMs && !s->closeDue) {
            pixLog("web panel: %s silent for %d s; closed", s->peer,
                   static_cast<int>(kIdleMs / 1000));
            s->closeDue = true;
            write = true;
        }
        if (now - s->lastSentMs >= kHeartbeatMs) {
            s->heartbeatDue = true;
            write = true;
        }
        // The film stopped: what was sent lossy comes again exactly.
        if (s->lossy.w > 0 && s->dirty.w == 0 && now - s->lastPictureMs >= server->config.stillMs) {
            s->dirty = s->lossy;
            s->lastLargeMs = 0;
            s->film = false;
        }
        // A picture that waited for its turn, or the exact one.
        if (s->dirty.w > 0 && !s->writeAsked && !held(server->config, s, now)) {
            s->writeAsked = true;
            write = true;
        }
        if (write) lws_callback_on_writable(s->wsi);
        next = std::min(next, sessionDueMs(server->config, s));
    }
    if (!server->clients.empty()) tickArm(server, next);
}

// New pixels were published: every browser that webServerPublish found
// ready for them is asked to write when it can.
void wakeWriters(WebServer* server) {
    std::lock_guard<std::mutex> hold(server->lock);
    for (Session* s : server->clients) {
        if (s->writeAsked && s->dirty.w > 0) lws_callback_on_writable(s->wsi);
    }
}

int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t length) {
    WebServer* server = serverOf(wsi);
    Session* s = static_cast<Session*>(user);
    switch (reason) {
        case LWS_CALLBACK_HTTP:
            return httpRequest(server, wsi, s, static_cast<const char*>(in));
        case LWS_CALLBACK_HTTP_WRITEABLE:
            return httpWriteBody(wsi, s);
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
            return socketFilter(server, wsi, s);
        case LWS_CALLBACK_ESTABLISHED:
            return socketOpen(server, wsi, s);
        case LWS_CALLBACK_CLOSED:
            socketClosed(server, s);
            return 0;
        case LWS_CALLBACK_SERVER_WRITEABLE:
            return s->socket ? socketWrite(server, wsi, s) : 0;
        case LWS_CALLBACK_RECEIVE:
            return s->socket ? socketReceive(server, wsi, s, in, length) : -1;
        case LWS_CALLBACK_RAW_RX_FILE:
            serverTick(server);
            return 0;
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            if (server != nullptr) wakeWriters(server);
            return 0;
        default:
            return lws_callback_http_dummy(wsi, reason, user, in, length);
    }
}

// The browsers' messages are a few bytes (kWebInputMaxBytes); a picture
// goes to the socket in one send() (lws would otherwise cut it into sends of
// the receive buffer's size, one wake-up each).
constexpr size_t kReceiveBytes = 64;
constexpr size_t kSendBytes = size_t{1} << 20;

const lws_protocols kProtocols[] = {
    {kProtocolName, callback, sizeof(Session), kReceiveBytes, 0, nullptr, kSendBytes},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

void logLine(int level, const char* line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    (void)level;
    pixLog("web panel: %s", text.c_str());
}

std::string machineNames() {
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "";
    return std::string(name) + "," + name + ".local";
}

}  // namespace

WebServer* webServerStart(const WebServerConfig& config) {
    if (config.width <= 0 || config.height <= 0 || config.width > 0xFFFF ||
        config.height > 0xFFFF || config.port < 0 || config.port > 65535)
        return nullptr;
    WebServer* server = new (std::nothrow) WebServer;
    if (server == nullptr) return nullptr;
    server->config = config;
    server->ownNames = machineNames();
    server->jpeg = tjInitCompress();
    // Our own lines say what went wrong and why; libwebsockets' would
    // repeat each in its words.
    lws_set_log_level(0, logLine);

    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = config.port;
    info.iface = server->config.bind.c_str();
    info.protocols = kProtocols;
    info.user = server;
    info.gid = static_cast<gid_t>(-1);
    info.uid = static_cast<uid_t>(-1);
    info.timeout_secs = 10;
    info.keepalive_timeout = 5;
    info.max_http_header_data = 4096;
    info.vhost_name = "default";
    info.options = LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND;
    if (config.bind.find(':') == std::string::npos) info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
    server->context = lws_create_context(&info);
    if (server->context == nullptr) {
        if (server->jpeg != nullptr) tjDestroy(server->jpeg);
        pixLog("web panel: cannot listen on %s port %d (in use, or not this machine's address)",
               config.bind.c_str(), config.port);
        delete server;
        return nullptr;
    }
    lws_vhost* vhost = lws_get_vhost_by_name(server->context, "default");
    server->port = vhost != nullptr ? lws_get_vhost_listen_port(vhost) : config.port;
    server->tickFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    lws_sock_file_fd_type tick;
    tick.filefd = server->tickFd;
    if (server->tickFd < 0 || vhost == nullptr ||
        lws_adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, tick, kProtocolName, nullptr) ==
            nullptr) {
        pixLog("web panel: cannot make its timer");
        if (server->tickFd >= 0) close(server->tickFd);
        lws_context_destroy(server->context);
        if (server->jpeg != nullptr) tjDestroy(server->jpeg);
        delete server;
        return nullptr;
    }
    server->thread = std::thread([server] {
        pthread_setname_np(pthread_self(), "pix-web");
        while (!server->stopping.load()) lws_service(server->context, 0);
    });
    return server;
}

void webServerStop(WebServer* server) {
    if (server == nullptr) return;
    server->stopping.store(true);
    lws_cancel_service(server->context);
    server->thread.join();
    lws_context_destroy(server->context);
    if (server->jpeg != nullptr) tjDestroy(server->jpeg);
    lDeleteFrame(server->shown);
    delete server;
}

bool webServerSetToken(WebServer* server, const char* token) {
    if (server == nullptr || token == nullptr || std::strlen(token) != kWebTokenChars) return false;
    for (const char* p = token; *p != 0; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    std::lock_guard<std::mutex> hold(server->lock);
    server->token = token;
    return true;
}

int webServerPort(const WebServer* server) {
    return server != nullptr ? server->port : 0;
}

int webServerClients(WebServer* server) {
    std::lock_guard<std::mutex> hold(server->lock);
    return static_cast<int>(server->clients.size());
}

void webServerPublish(WebServer* server, const Frame* frame, int firstRow, int rowCount) {
    if (server == nullptr || frame == nullptr) return;
    if (frame->width != server->config.width || frame->height != server->config.height) return;
    const WebServerConfig& c = server->config;
    const int64_t now = nowMs();
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(server->lock);
        WebRect changed{0, 0, frame->width, frame->height};
        if (server->shown == nullptr) {
            server->shown = lCloneFrame(frame);
            if (server->shown == nullptr) return;
        } else if (server->clients.empty()) {
            // Nobody to tell what changed: the rows are kept for the next
            // browser, without comparing them.
            const int first = std::max(0, firstRow);
            const int last = std::min(frame->height, firstRow + rowCount);
            for (int y = first; y < last; ++y)
                std::memcpy(frameRow(server->shown, y), frameRow(frame, y),
                            static_cast<size_t>(frame->width) * 4);
            return;
        } else {
            changed = webChangedRect(server->shown, frame, firstRow, rowCount);
            if (changed.w == 0) return;
            const size_t bytes = static_cast<size_t>(changed.w) * 4;
            for (int y = changed.y; y < changed.y + changed.h; ++y)
                std::memcpy(frameRow(server->shown, y) + changed.x, frameRow(frame, y) + changed.x,
                            bytes);
        }
        const bool large = isLarge(c, changed);
        for (Session* s : server->clients) {
            s->dirty = webRectUnion(s->dirty, changed);
            if (large) {
                s->film = now - s->lastLargeMs < c.movingMs;
                s->lastLargeMs = now;
            }
            // The server's thread is woken only for a browser that can take
            // the picture now: one already asked writes the newest pixels
            // anyway, and a film's next picture waits for the timer.
            if (!s->writeAsked && !held(c, s, now)) {
                s->writeAsked = true;
                wake = true;
            }
        }
    }
    if (wake) lws_cancel_service(server->context);
}
