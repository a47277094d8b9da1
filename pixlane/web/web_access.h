// Who may use the web panel: the token, the Origin and Host checks and the
// input rate limit. Plain functions over texts, so each rule is tested alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/** Hex digits of the access token: 128 random bits. */
constexpr size_t kWebTokenChars = 32;
/** The cookie holding the token once the address with it was opened. */
constexpr const char* kWebCookieName = "qrbpanel";

/** True when `given` (length `length`) is `expected`. The time taken does
 *  not depend on where they first differ; a wrong length is refused too. */
bool webTokenEqual(const char* given, size_t length, const std::string& expected);

/** The value of `name` in a query string ("a=1&token=..."), or "". */
std::string webQueryValue(const char* query, const char* name);
/** The value of cookie `name` in a Cookie header ("a=1; qrbpanel=..."), or "". */
std::string webCookieValue(const char* header, const char* name);

/** True when `host` (a Host header: name or address, optional port) names
 *  this machine the way a browser does without DNS: an IP address literal
 *  (IPv6 in brackets), "localhost", or one of `ownNames` (comma separated,
 *  the machine's host name). A name that DNS resolves to us (rebinding) is
 *  refused. */
bool webHostAllowed(const char* host, const std::string& ownNames);
/** True when `origin` ("http://host[:port]") is the page's own: the same
 *  host and port as the Host header `host`. A missing origin is refused. */
bool webOriginMatches(const char* origin, const char* host);

/** A token bucket: `rate` events a second, at most `burst` at once. */
struct WebRate {
    double tokens;
    int64_t lastMs;  // -1 before the first event
};
/** Takes one event at time `nowMs`. False when it is over the limit. */
bool webRateTake(WebRate* rate, int64_t nowMs, double perSecond, double burst);
