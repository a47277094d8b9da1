// "DDRAW": the virtual panel window on a private Xvfb, driven with xdotool
// and read back with ImageMagick's import.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "device_wait.h"
#include "pixlane/pixlane.h"
#include "support/xvfb.h"

namespace {

// Runs a shell command and returns its standard output.
std::string run(const std::string& command) {
    std::string out;
    // Standard error is dropped so that a tool's complaints never mix with its answer. When the
    // shell cannot be started the result is an empty string, which the callers treat like a search
    // that found nothing.
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Asks the shell's own lookup and uses only its exit status. The name goes into the command
// unquoted, so it must be a plain word.
bool haveTool(const char* name) {
    return system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects what the device callbacks report while the test body polls it. Both sides take the lock
// for each access to touches and closes.
struct TouchLog {
    std::mutex lock;
    struct Touch {
        // The tests expect kind 0 for a press, 1 for a move with the button held and 3 for the
        // release.
        int kind, x, y;
    };
    std::vector<Touch> touches;
    int closes = 0;
    // Returns a snapshot, so a test can walk the list while callbacks go on appending. The copy is
    // made before the lock is released.
    std::vector<Touch> copy() {
        std::lock_guard<std::mutex> hold(lock);
        return touches;
    }
};

// The user pointer is the fixture's log, handed over through kPixOptionCallbackUser in SetUp.
void onTouch(void* user, int kind, int x, int y) {
    TouchLog* log = static_cast<TouchLog*>(user);
    std::lock_guard<std::mutex> hold(log->lock);
    log->touches.push_back({kind, x, y});
}

void onClose(void* user) {
    TouchLog* log = static_cast<TouchLog*>(user);
    std::lock_guard<std::mutex> hold(log->lock);
    ++log->closes;
}

// The first pair spans 240 values and the second 320, so for this 320 x 240 panel the vertical
// range comes first, with both ends inclusive.
PixRegion panelRegion() {
    return PixRegion{{0, 239, 0, 319, 0, 0, 0, 0}};
}

class SdlWindow : public testing::Test {
protected:
    void SetUp() override {
        // A skip returns from SetUp at once and the test body does not run, but TearDown still
        // does, with lib and frame null.
        if (!testXDisplay()) GTEST_SKIP() << "Xvfb is not available";
        if (!haveTool("xdotool") || !haveTool("import")) GTEST_SKIP() << "xdotool/import missing";
        // The environment must be in place before the device is selected, since SDL reads the
        // driver name when its video part starts.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("QUORBEL_ZOOM", "2", 1);
        lib = lOpen("data/", "data/");
        frame = lNewFrame(lib, 320, 240, 7);
        PixRegion r = panelRegion();
        id = lSelectDevice(lib, "DDRAW", "NULL", 320, 240, 7, 0, &r);
        ASSERT_GT(id, 0);
        // The window appears some time after the selection returns, so it is polled for. The
        // assignment inside the condition keeps the id for the later xdotool and import calls.
        ASSERT_TRUE(waitUntil([&] { return !(window = findWindow()).empty(); }));
        // The user pointer goes in before the two callbacks, so neither can be installed without a
        // log to write to.
        lSetDisplayOption(lib, id, kPixOptionCallbackUser, reinterpret_cast<intptr_t>(&log));
        lSetDisplayOption(lib, id, kPixOptionTouchCallback, reinterpret_cast<intptr_t>(&onTouch));
        lSetDisplayOption(lib, id, kPixOptionCloseCallback, reinterpret_cast<intptr_t>(&onClose));
    }
    void TearDown() override {
        // The library closes while log, a fixture member, is still alive, so a late callback has a
        // valid target. The variables are removed afterwards to keep them out of other tests.
        lDeleteFrame(frame);
        lClose(lib);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("QUORBEL_ZOOM");
    }
    static std::string findWindow() {
        // The anchors make the title match exactly, and hidden windows are left out, so an empty
        // answer also means "not shown yet".
        std::string ids = run("xdotool search --onlyvisible --name '^Quorbel$'");
        // Each id ends with a newline. Only the first is used, and no newline at all means no
        // match.
        const size_t end = ids.find('\n');
        return end == std::string::npos ? "" : ids.substr(0, end);
    }
    // "#RRGGBB" of one window pixel.
    std::string windowPixel(int x, int y) {
        const std::string text =
            run("import -window " + window + " -crop 1x1+" + std::to_string(x) + "+" +
                std::to_string(y) + " -depth 8 txt:-");
        // The text format begins with a header line that itself starts with '#', so the search for
        // the colour starts after the first newline.
        const size_t hash = text.find('#', text.find('\n'));
        return hash == std::string::npos ? "" : text.substr(hash, 7);
    }
    void xdotool(const std::string& args) { run("xdotool " + args); }

    PixLib* lib = nullptr;
    Frame* frame = nullptr;
    int id = 0;
    std::string window;
    TouchLog log;
};

}  // namespace

TEST_F(SdlWindow, ShowsTheFrameZoomed) {
    intptr_t zoom = 0;
    ASSERT_EQ(lGetDisplayOption(lib, id, kPixOptionZoom, &zoom), 1);
    EXPECT_EQ(zoom, 2);
    const std::string geometry = run("xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("640x480"), std::string::npos) << geometry;

    // Indexing the whole image from row 0 works because rows follow each other without padding:
    // the pitch is exactly width times four.
    for (int i = 0; i < 320 * 240; ++i) frameRow(frame, 0)[i] = 0xFF20A040;
    frameRow(frame, 20)[10] = 0x00FF0000;  // alpha is not transparency
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    // The refresh returns before the picture is on screen. Waiting for a plain pixel far from the
    // red one shows that the new frame has arrived, so the checks below read at once.
    EXPECT_TRUE(waitUntil([&] { return windowPixel(300, 200) == "#20A040"; }))
        << windowPixel(300, 200);
    // Panel pixel (10, 20) covers window pixels (20..21, 40..41).
    EXPECT_EQ(windowPixel(21, 41), "#FF0000");
    // Window column 22 belongs to panel column 22 / 2 = 11, the first one right of the red pixel.
    EXPECT_EQ(windowPixel(22, 41), "#20A040");
}

TEST_F(SdlWindow, ARowBandThatChangedReplacesOnlyItsRows) {
    for (int i = 0; i < 320 * 240; ++i) frameRow(frame, 0)[i] = 0xFF204080;
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return windowPixel(300, 200) == "#204080"; }));
    for (int y = 100; y <= 101; ++y)
        for (int x = 0; x < 320; ++x) frameRow(frame, y)[x] = 0xFFC00010;
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    // Panel rows 100..101 are window rows 200..203.
    EXPECT_TRUE(waitUntil([&] { return windowPixel(639, 203) == "#C00010"; }))
        << windowPixel(639, 203);
    EXPECT_EQ(windowPixel(0, 200), "#C00010");
    // The neighbours on both sides must keep the first colour: 199 / 2 is panel row 99 and 204 / 2
    // is row 102.
    EXPECT_EQ(windowPixel(0, 199), "#204080");
    EXPECT_EQ(windowPixel(0, 204), "#204080");
    EXPECT_EQ(framesShown(lib, id), 2);
}

TEST_F(SdlWindow, MouseBecomesTouchAtPanelCoordinates) {
    xdotool("mousemove --window " + window + " 101 61 click 1");
    // Window (101, 61) halves to (50, 30), rounded down. Moving there with no button held must add
    // no entry, hence exactly two touches below.
    ASSERT_TRUE(waitUntil([&] { return log.copy().size() >= 2; }));
    std::vector<TouchLog::Touch> t = log.copy();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].kind, 0);
    EXPECT_EQ(t[1].kind, 3);
    for (const auto& touch : t) {
        EXPECT_EQ(touch.x, 50);
        EXPECT_EQ(touch.y, 30);
    }

    // A drag that leaves the window ends clamped to the panel's corner.
    {
        std::lock_guard<std::mutex> hold(log.lock);
        log.touches.clear();
    }
    // X keeps sending pointer events to the window where the button went down, so the release
    // outside still arrives.
    xdotool("mousemove --window " + window + " 20 20 mousedown 1 mousemove --window " + window +
            " 40 60 mousemove --window " + window + " 900 700 mouseup 1");
    // The number of move events is not fixed, so the wait looks for the closing release rather
    // than for a count.
    ASSERT_TRUE(waitUntil([&] {
        t = log.copy();
        return !t.empty() && t.back().kind == 3;
    }));
    EXPECT_EQ(t.front().kind, 0);
    EXPECT_EQ(t.front().x, 10);
    EXPECT_EQ(t.front().y, 10);
    bool draggedThrough = false;
    // Skips the press and the release. Everything between must be a move, and one of them must hit
    // (40 / 2, 60 / 2) = (20, 30).
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        EXPECT_EQ(t[i].kind, 1);
        draggedThrough |= t[i].x == 20 && t[i].y == 30;
    }
    EXPECT_TRUE(draggedThrough);
    // Unclamped, (900, 700) would halve to (450, 350), beyond the last panel pixel (319, 239).
    EXPECT_EQ(t.back().x, 319);
    EXPECT_EQ(t.back().y, 239);
}

TEST_F(SdlWindow, CloseButtonCallsTheCloseCallback) {
    ASSERT_TRUE(testXCloseWindow(std::stoul(window)));
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> hold(log.lock);
        return log.closes == 1;
    }));
    // The window stays until the program closes the device.
    EXPECT_EQ(findWindow(), window);
    lCloseDevice(lib, id);
    EXPECT_TRUE(waitUntil([&] { return findWindow().empty(); }));
    EXPECT_EQ(lDriverNameToID(lib, "DDRAW", 1), 0);
}

TEST_F(SdlWindow, OnlyOneWindowAtATime) {
    PixRegion r = panelRegion();
    // The fixture already holds the window, so this second selection must give 0 until that device
    // is closed.
    EXPECT_EQ(lSelectDevice(lib, "DDRAW", "NULL", 320, 240, 7, 0, &r), 0);
    lCloseDevice(lib, id);
    const int again = lSelectDevice(lib, "DDRAW", "NULL", 320, 240, 7, 0, &r);
    EXPECT_GT(again, 0);
    EXPECT_EQ(lDriverNameToID(lib, "DDRAW", 1), again);
}

// Without X, the window cannot open and selection fails cleanly; the
// offscreen driver still gives a working device.
TEST(SdlHeadless, FailsWithoutDisplayAndRunsOffscreen) {
    const char* display = getenv("DISPLAY");
    // The text is copied because the pointer from getenv may no longer be valid once the variable
    // is removed.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    PixLib* lib = lOpen("data/", "data/");
    PixRegion r = panelRegion();
    EXPECT_EQ(lSelectDevice(lib, "DDRAW", "NULL", 320, 240, 7, 0, &r), 0);

    // The same library is used again, so the failed selection must not block a later one with
    // another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const int id = lSelectDevice(lib, "DDRAW", "NULL", 320, 240, 7, 0, &r);
    EXPECT_GT(id, 0);
    Frame* frame = lNewFrame(lib, 320, 240, 7);
    ASSERT_EQ(lRefreshAsync(frame, 1), 1);
    EXPECT_TRUE(waitUntil([&] { return framesShown(lib, id) >= 1; }));
    lDeleteFrame(frame);
    lClose(lib);
    unsetenv("SDL_VIDEODRIVER");
    // Restores the display for tests that run later in the same process. An empty saved value
    // means there was nothing to put back.
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}
