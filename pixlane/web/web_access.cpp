/*
 * Judges from header texts and numbers handed in by the caller whether a request may have the
 * panel and how fast a browser may send input. The web server checks the Host first, for a
 * WebSocket then the Origin, and last the token from the address or the cookie. The functions keep
 * no state of their own: the rate limit's bucket belongs to the caller, one per browser.
 */
#include "pixlane/web/web_access.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

bool webTokenEqual(const char* given, size_t length, const std::string& expected) {
    // An empty expected token refuses everyone, so nobody gets in before a token is set; without
    // this test an empty `given` would match it.
    if (given == nullptr || expected.empty()) return false;
    // Every byte of the expected token is looked at whatever `given` holds.
    unsigned diff = length == expected.size() ? 0u : 1u;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Past the end of `given` a zero stands in, so nothing beyond it is read. The length
        // difference is already in `diff`, so a short token stays refused.
        const unsigned char g = i < length ? static_cast<unsigned char>(given[i]) : 0;
        diff |= g ^ static_cast<unsigned char>(expected[i]);
    }
    return diff == 0;
}

namespace {
// The value after "name=" in a list of items split by `sep`, items trimmed
// of leading blanks.
std::string itemValue(const char* list, const char* name, char sep) {
    if (list == nullptr || name == nullptr) return "";
    const size_t nameLength = std::strlen(name);
    const char* p = list;
    while (*p != 0) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* end = std::strchr(p, sep);
        if (end == nullptr) end = p + std::strlen(p);
        // The strict > keeps the '=' inside this item, and testing for it stops "token" from
        // matching "token2=x".
        if (static_cast<size_t>(end - p) > nameLength && std::strncmp(p, name, nameLength) == 0 &&
            p[nameLength] == '=')
            return std::string(p + nameLength + 1, end);
        p = *end != 0 ? end + 1 : end;
    }
    return "";
}

// The host part of "host", "host:port", "[v6]" or "[v6]:port", and the port
// text ("" without one).
bool splitHost(const std::string& hostPort, std::string* host, std::string* port) {
    if (hostPort.empty()) return false;
    if (hostPort[0] == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos) return false;
        *host = hostPort.substr(1, close - 1);
        const std::string rest = hostPort.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
        *port = rest.empty() ? "" : rest.substr(1);
        return true;
    }
    const size_t colon = hostPort.find(':');
    if (colon != hostPort.rfind(':')) return false;  // a bare IPv6 address is no Host
    *host = hostPort.substr(0, colon);
    *port = colon == std::string::npos ? "" : hostPort.substr(colon + 1);
    return !host->empty();
}

bool isAddressLiteral(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool nameListed(const std::string& host, const std::string& names) {
    size_t start = 0;
    // With "box,box.local" (13 characters) the last pass sets start to 14, which ends the loop.
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(start, end - start);
        if (!name.empty() && strcasecmp(name.c_str(), host.c_str()) == 0) return true;
        start = end + 1;
    }
    return false;
}
}  // namespace

std::string webQueryValue(const char* query, const char* name) {
    return itemValue(query, name, '&');
}

std::string webCookieValue(const char* header, const char* name) {
    return itemValue(header, name, ';');
}

bool webHostAllowed(const char* hostHeader, const std::string& ownNames) {
    std::string host, port;
    if (hostHeader == nullptr || !splitHost(hostHeader, &host, &port)) return false;
    if (!port.empty() && port.find_first_not_of("0123456789") != std::string::npos) return false;
    return isAddressLiteral(host) || strcasecmp(host.c_str(), "localhost") == 0 ||
           nameListed(host, ownNames);
}

bool webOriginMatches(const char* origin, const char* hostHeader) {
    if (origin == nullptr || hostHeader == nullptr) return false;
    const char* scheme = "http://";
    if (strncasecmp(origin, scheme, std::strlen(scheme)) != 0) return false;
    return strcasecmp(origin + std::strlen(scheme), hostHeader) == 0 && hostHeader[0] != 0;
}

bool webRateTake(WebRate* rate, int64_t nowMs, double perSecond, double burst) {
    if (rate->lastMs < 0) {
        rate->tokens = burst;
    } else if (nowMs > rate->lastMs) {
        // At 120 a second, 50 ms earn 6 tokens, and a long pause earns no more than `burst`.
        rate->tokens = std::min(burst, rate->tokens + (nowMs - rate->lastMs) * perSecond / 1000.0);
    }
    // Keeping the later time means a clock reading that steps back cannot earn the same interval
    // twice.
    rate->lastMs = std::max(rate->lastMs, nowMs);
    if (rate->tokens < 1.0) return false;
    rate->tokens -= 1.0;
    return true;
}
