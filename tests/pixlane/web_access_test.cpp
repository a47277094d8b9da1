// Who may use the web panel: the token, the Host and Origin rules and the
// input rate limit.
#include <gtest/gtest.h>

#include <string>

#include "pixlane/web/web_access.h"

namespace {

// The wrong cases change only the first digit, only the last, or the length by one, so a
// comparison that stops early or checks just a prefix fails here.
TEST(WebAccess, OnlyTheWholeTokenIsTaken) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    const struct {
        std::string given;
        bool ok;
    } cases[] = {
        {token, true},
        {"0123456789abcdef0123456789abcdee", false},  // last digit
        {"1123456789abcdef0123456789abcdef", false},  // first digit
        {token.substr(0, 31), false},
        {token + "0", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webTokenEqual(c.given.data(), c.given.size(), token), c.ok) << c.given;
    EXPECT_FALSE(webTokenEqual("", 0, "")) << "no token set: nothing is taken";
}

TEST(WebAccess, TheTokenIsFoundInTheQueryAndTheCookie) {
    EXPECT_EQ(webQueryValue("a=1&token=abc&b=2", "token"), "abc");
    // The whole parameter name has to match: a plain search for token= would find one inside
    // xtoken=abc.
    EXPECT_EQ(webQueryValue("xtoken=abc", "token"), "");
    EXPECT_EQ(webQueryValue("", "token"), "");
    EXPECT_EQ(webCookieValue("theme=dark; qrbpanel=ff00; other=1", "qrbpanel"), "ff00");
    EXPECT_EQ(webCookieValue("qrbpanel=ff00", "qrbpanel"), "ff00");
    EXPECT_EQ(webCookieValue("notqrbpanel=ff00", "qrbpanel"), "");
    EXPECT_EQ(webCookieValue(nullptr, "qrbpanel"), "");
}

TEST(WebAccess, OnlyThisMachinesNamesAndAddressesAreHosts) {
    const struct {
        const char* host;
        bool ok;
    } cases[] = {
        {"127.0.0.1:8320", true},
        {"127.0.0.1", true},
        {"192.168.1.20:8320", true},
        {"[::1]:8320", true},
        {"localhost:8320", true},
        {"LOCALHOST", true},
        {"player-box:8320", true},  // the machine's own name
        {"player-box.local", true},
        {"evil.example:8320", false},  // a name that DNS points at us: rebinding
        {"127.0.0.1.nip.example", false},
        {"127.0.0.1:80x", false},
        {"::1", false},
        {"", false},
    };
    // The second argument lists the extra names, split at commas. Numeric addresses pass without
    // being listed, but an IPv6 address needs its brackets and a port has to be digits.
    for (const auto& c : cases)
        EXPECT_EQ(webHostAllowed(c.host, "player-box,player-box.local"), c.ok) << c.host;
}

TEST(WebAccess, TheOriginMustBeThePagesOwn) {
    const struct {
        const char* origin;
        const char* host;
        bool ok;
    } cases[] = {
        {"http://127.0.0.1:8320", "127.0.0.1:8320", true},
        {"HTTP://LOCALHOST:8320", "localhost:8320", true},
        {"http://127.0.0.1:9000", "127.0.0.1:8320", false},  // another program of this machine
        {"http://evil.example", "127.0.0.1:8320", false},
        {"null", "127.0.0.1:8320", false},
        {"", "127.0.0.1:8320", false},
        {"http://", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webOriginMatches(c.origin, c.host), c.ok) << c.origin << " / " << c.host;
    EXPECT_FALSE(webOriginMatches(nullptr, "127.0.0.1:8320"));
}

TEST(WebAccess, InputOverTheRateIsRefusedAndTheBucketRefills) {
    WebRate rate{0, -1};
    int taken = 0;
    // At 100 events a second, one event is worth 10 ms. All these calls carry the time 1000, so
    // nothing refills between them and only the burst of 10 passes.
    for (int i = 0; i < 100; ++i) taken += webRateTake(&rate, 1000, 100, 10) ? 1 : 0;
    EXPECT_EQ(taken, 10) << "a burst, then nothing at the same moment";
    EXPECT_FALSE(webRateTake(&rate, 1005, 100, 10)) << "half an event's time later";
    // The refused call at 1005 must not throw away the half event gathered by then: 5 ms and 5 ms
    // more make this one.
    EXPECT_TRUE(webRateTake(&rate, 1010, 100, 10)) << "one event's time later";
    taken = 0;
    for (int i = 0; i < 100; ++i) taken += webRateTake(&rate, 60000, 100, 10) ? 1 : 0;
    EXPECT_EQ(taken, 10) << "a long pause refills no more than the burst";
    // The loop above emptied the bucket at 60000, so a yes here could only come from the backward
    // step.
    EXPECT_FALSE(webRateTake(&rate, 50000, 100, 10)) << "a clock going back gives nothing";
}

}  // namespace
