// The web panel's server: HTTP for the built-in page, a WebSocket per
// browser for the picture and the input, on libwebsockets' own thread.
//
// The presenter hands over changed rows with webServerPublish; each browser
// keeps the rectangle it has not been sent yet and gets the newest pixels of
// it when its connection can take more, so a slow browser skips pictures and
// never holds up the presenter or another browser.
#pragma once

#include <cstdint>
#include <string>

#include "pixlane/pixlane.h"

struct WebServer;

/** What the browsers' input turns into; called on the server's thread. */
struct WebServerInput {
    void (*touch)(void* user, int kind, int x, int y);  // kind 0 press, 1 move, 3 release
    void (*softKey)(void* user, int code);              // kPixSoftKey1 ...
    void (*key)(void* user, int kind, int32_t code);    // PixWindowKeyKind
    void* user;
};

struct WebServerConfig {
    std::string bind;   // address to listen on: "127.0.0.1", "::1", "192.168.1.5"
    int port;           // 0: any free port (see webServerPort)
    int width, height;  // the panel
    WebServerInput input;
    // Large changes closer together than movingMs are a moving picture, coded
    // lossy and sent to each browser at most every movingEveryMs (the newest
    // then); once nothing has changed for stillMs the lossy part is sent
    // again exactly.
    int movingMs = 150;
    int movingEveryMs = 150;
    int stillMs = 200;
};

/** Listens and starts the server's thread. Null (after one log line) when
 *  the address cannot be had. Every request is refused until a token is set. */
WebServer* webServerStart(const WebServerConfig& config);
/** Stops the thread, closes every connection and frees the server. */
void webServerStop(WebServer* server);

/** Sets the access token (kWebTokenChars hex digits); another text is refused
 *  and returns false. */
bool webServerSetToken(WebServer* server, const char* token);
/** The port listened on. */
int webServerPort(const WebServer* server);
/** Browsers connected now. */
int webServerClients(WebServer* server);

/** The presenter's new picture: rows [firstRow, firstRow + rowCount) may have
 *  changed since the last one. Copies what changed and wakes the server's
 *  thread; never waits for a browser. */
void webServerPublish(WebServer* server, const Frame* frame, int firstRow, int rowCount);
