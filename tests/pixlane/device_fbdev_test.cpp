// "G19" against a regular file standing in for the framebuffer and a FIFO
// standing in for the soft-key device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "device_wait.h"
#include "pixlane/pixlane.h"
#include "support/temp_dir.h"

namespace {

// These tests drive a whole device from outside: a frame goes in through lRefreshAsync, a
// presenter thread writes it to a temporary file, and the test reads the file back and compares
// bytes. Configuration travels through process-wide environment variables, so each test sets them
// before open(), and the fixture clears them around every test. Refreshing is asynchronous, so the
// file is read only after the device's count of shown frames has moved on. Key input takes the
// opposite way: input events written to a FIFO come back as calls to a callback, which logs them
// under a lock for the test to check.
constexpr int kW = 8, kH = 4;

// A file that cannot be opened gives an empty vector, so the callers' size checks fail before any
// bytes are compared.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class FbDevice : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        unsetenv("QUORBEL_FB_DEVICE");
        unsetenv("QUORBEL_FB_FORMAT");
        unsetenv("QUORBEL_FB_KEYS");
        panel = dir.file("fb");
        // The panel file has to exist before a device is opened on it. It starts with a single
        // byte, so a full-sized result can only come from the device.
        std::ofstream(panel, std::ios::binary).put(0);
        lib = lOpen("data/", "data/");
        frame = lNewFrame(lib, kW, kH, 7);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // Tests that leave their device open rely on lClose to shut it.
        lDeleteFrame(frame);
        lClose(lib);
        unsetenv("QUORBEL_FB_DEVICE");
        unsetenv("QUORBEL_FB_FORMAT");
        unsetenv("QUORBEL_FB_KEYS");
    }
    // Hides the system's open() inside the tests, which therefore write ::open for that one. The
    // region's bounds are inclusive: rows 0 to 3 and columns 0 to 7.
    int open(const char* port = "NULL") {
        PixRegion r{{0, kH - 1, 0, kW - 1, 0, 0, 0, 0}};
        return lSelectDevice(lib, "G19", port, kW, kH, 7, 0, &r);
    }
    // Sends the frame and waits until the device has written it.
    void show(int id) {
        ASSERT_EQ(lRefreshAsync(frame, 1), 1);
        // The count runs from the opening of the device, so this wait only means something for the
        // first frame. Later frames need a comparison with an exact count.
        ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) >= 1; }));
    }

    TempDir dir;
    std::string panel;
    PixLib* lib = nullptr;
    Frame* frame = nullptr;
};

}  // namespace

TEST_F(FbDevice, StandInFileGetsTheFrameInXrgb8888) {
    setenv("QUORBEL_FB_DEVICE", panel.c_str(), 1);
    // Row 0 is indexed past its end to reach all 32 pixels, which relies on rows lying next to
    // each other in memory. The largest value added, 31 * 0x010203 = 0x1F3E5D, carries nothing
    // from one channel into the next.
    for (int i = 0; i < kW * kH; ++i) frameRow(frame, 0)[i] = 0xFF000000u | (i * 0x010203u);
    const int id = open();
    ASSERT_GT(id, 0);
    show(id);
    const std::vector<uint8_t> bytes = readFile(panel);
    ASSERT_EQ(bytes.size(), size_t{kW * kH * 4});
    EXPECT_EQ(memcmp(bytes.data(), frame->pixels, bytes.size()), 0);
    EXPECT_EQ(lDriverNameToID(lib, "G19", 1), id);
    // A plain file has no blank ioctl: the caller is told to draw black instead.
    EXPECT_EQ(lSetDisplayOption(lib, id, kPixOptionBlank, 1), 0);
    EXPECT_EQ(lSetDisplayOption(lib, id, kPixOptionBlank, 0), 0);
}

// After the first frame only the changed rows are written; the file must
// still end up equal to the newest frame, whichever rows changed.
TEST_F(FbDevice, ChangedRowsReachTheStandInFile) {
    setenv("QUORBEL_FB_DEVICE", panel.c_str(), 1);
    for (int i = 0; i < kW * kH; ++i) frameRow(frame, 0)[i] = 0xFF000000u | i;
    const int id = open();
    ASSERT_GT(id, 0);
    show(id);
    const struct {
        int top, bottom;  // rows changed, inclusive
    } bands[] = {{0, 0}, {kH - 1, kH - 1}, {1, 2}, {0, kH - 1}};
    intptr_t shown = 1;
    for (const auto& band : bands) {
        // Adds one to green in column 4 of each changed row. Row 0 is in two bands, so its pixel
        // goes from 0xFF000004 to 0xFF000104 and then 0xFF000204.
        for (int y = band.top; y <= band.bottom; ++y) frameRow(frame, y)[kW / 2] += 0x100;
        ASSERT_EQ(lRefreshAsync(frame, 1), 1);
        // Waiting for the exact next count keeps the file from being read while it still holds the
        // previous picture.
        ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) == shown + 1; }));
        ++shown;
        const std::vector<uint8_t> bytes = readFile(panel);
        ASSERT_EQ(bytes.size(), size_t{kW * kH * 4});
        EXPECT_EQ(memcmp(bytes.data(), frame->pixels, bytes.size()), 0)
            << "rows " << band.top << ".." << band.bottom;
    }
    // A smaller frame replaces its own rows; the rows below it stay as shown.
    Frame* small = lNewFrame(lib, kW, kH / 2, 7);
    ASSERT_NE(small, nullptr);
    for (int i = 0; i < kW * kH / 2; ++i) frameRow(small, 0)[i] = 0xFFABCDEFu;
    ASSERT_EQ(lRefreshAsync(small, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return framesShown(lib, id) == shown + 1; }));
    const std::vector<uint8_t> bytes = readFile(panel);
    ASSERT_EQ(bytes.size(), size_t{kW * kH * 4});
    // 16 pixels of 4 bytes: the first 64 bytes must come from the small frame, the other 64 from
    // rows 2 and 3 of the frame shown before it.
    const size_t half = static_cast<size_t>(kW * kH / 2) * 4;
    EXPECT_EQ(memcmp(bytes.data(), small->pixels, half), 0);
    EXPECT_EQ(memcmp(bytes.data() + half, frameRow(frame, kH / 2), half), 0);
    lDeleteFrame(small);
}

TEST_F(FbDevice, StandInFileGetsTheFrameInRgb565) {
    setenv("QUORBEL_FB_FORMAT", "rgb565", 1);
    const struct {
        uint32_t argb;
        // Red keeps its top 5 bits, green 6 and blue 5. For 0x123456 that is 2, 13 and 10, and 2
        // << 11 | 13 << 5 | 10 = 0x11AA.
        uint16_t rgb565;
    } colours[] = {
        {0xFFFF0000, 0xF800}, {0xFF00FF00, 0x07E0}, {0xFF0000FF, 0x001F}, {0xFFFFFFFF, 0xFFFF},
        {0xFF000000, 0x0000}, {0xFF123456, 0x11AA}, {0x00FFFFFF, 0xFFFF},  // alpha plays no part
        {0xFF070307, 0x0000},  // bits below the panel's depth are dropped
    };
    const int count = sizeof colours / sizeof colours[0];
    for (int i = 0; i < kW * kH; ++i) frameRow(frame, 0)[i] = colours[i % count].argb;
    const int id = open(panel.c_str());  // the path as port name
    ASSERT_GT(id, 0);
    show(id);
    const std::vector<uint8_t> bytes = readFile(panel);
    ASSERT_EQ(bytes.size(), size_t{kW * kH * 2});
    for (int i = 0; i < kW * kH; ++i) {
        // The low byte comes first in the file, so 0x11AA is stored as AA 11.
        const uint16_t got = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        EXPECT_EQ(got, colours[i % count].rgb565) << "pixel " << i;
    }
}

TEST_F(FbDevice, MissingOrUnusablePanelIsRefused) {
    const struct {
        const char* device;
        const char* format;
    } cases[] = {
        {"missing", nullptr},  // no such file
        {"", nullptr},         // the folder itself
        {"fb", "bgr233"},      // a format we cannot write
    };
    for (const auto& c : cases) {
        const std::string path = c.device[0] ? dir.file(c.device) : dir.path();
        setenv("QUORBEL_FB_DEVICE", path.c_str(), 1);
        if (c.format) setenv("QUORBEL_FB_FORMAT", c.format, 1);
        EXPECT_EQ(open(), 0) << path;
        // Cleared on each pass, so that a format set for one case cannot decide the next.
        unsetenv("QUORBEL_FB_FORMAT");
    }
    // A refused open must not leave a device registered under the name.
    EXPECT_EQ(lDriverNameToID(lib, "G19", 1), 0);
}

namespace {

// Filled on the device's reader thread and read by the test, so both vectors are touched only with
// the lock held.
struct KeyLog {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> codes;
    std::vector<PixKeyCallbackRecord*> records;
};

// Finds its log through record->user, which must be set before the callback is installed.
int recordKey(int code, PixKeyCallbackRecord* record) {
    KeyLog* log = static_cast<KeyLog*>(record->user);
    std::lock_guard<std::mutex> hold(log->lock);
    log->codes.push_back(code);
    log->records.push_back(record);
    log->changed.notify_all();
    return 1;
}

// A failed ASSERT here returns from this helper only; the calling test runs on.
void writeEvent(int fd, int type, int code, int value) {
    input_event ev{};
    ev.type = static_cast<uint16_t>(type);
    ev.code = static_cast<uint16_t>(code);
    ev.value = value;
    ASSERT_EQ(write(fd, &ev, sizeof ev), static_cast<ssize_t>(sizeof ev));
}

}  // namespace

TEST_F(FbDevice, SoftKeysFromAFifoReachTheCallback) {
    const std::string keys = dir.file("keys");
    ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
    setenv("QUORBEL_FB_DEVICE", panel.c_str(), 1);
    setenv("QUORBEL_FB_KEYS", keys.c_str(), 1);
    const int id = open();
    ASSERT_GT(id, 0);

    intptr_t v = 0;
    ASSERT_EQ(lGetDisplayOption(lib, id, kPixOptionKeyRecord, &v), 1);
    auto* record = reinterpret_cast<PixKeyCallbackRecord*>(v);
    ASSERT_NE(record, nullptr);
    KeyLog log;
    record->user = &log;
    ASSERT_EQ(
        lSetDisplayOption(lib, id, kPixOptionKeyCallback, reinterpret_cast<intptr_t>(&recordKey)),
        1);

    // Opening a FIFO for writing blocks until some reader has it open, so getting past this line
    // shows that the device is listening.
    const int fifo = ::open(keys.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    const struct {
        int type, code, value;
    } events[] = {
        {EV_KEY, KEY_F1, 1}, {EV_KEY, KEY_F1, 0}, {EV_SYN, SYN_REPORT, 0},
        {EV_KEY, KEY_F3, 2},  // auto-repeat is not a press
        {EV_KEY, KEY_A, 1},   // not a soft key
        {EV_KEY, KEY_F2, 1}, {EV_KEY, KEY_F4, 1}, {EV_KEY, KEY_F5, 1},
        {EV_KEY, KEY_F6, 1}, {EV_KEY, KEY_F7, 1}, {EV_KEY, KEY_F3, 1},
    };
    for (const auto& e : events) writeEvent(fifo, e.type, e.code, e.value);
    // F1 gives 256 and each following key doubles it, up to 16384 for F7. The order is that of the
    // presses, so F3's 1024 comes last, and F1's release adds nothing.
    const std::vector<int> want = {256, 512, 2048, 4096, 8192, 16384, 1024};
    {
        std::unique_lock<std::mutex> hold(log.lock);
        // The wait gives up the lock so that recordKey can append. Using >= lets surplus codes end
        // the wait too, and the comparison below then reports them.
        log.changed.wait_for(hold, std::chrono::seconds(10),
                             [&] { return log.codes.size() >= want.size(); });
        EXPECT_EQ(log.codes, want);
        for (PixKeyCallbackRecord* r : log.records) EXPECT_EQ(r, record);
    }

    // Switched off: a press the reader takes in afterwards reaches nobody.
    ASSERT_EQ(lSetDisplayOption(lib, id, kPixOptionKeyCallback, 0), 1);
    writeEvent(fifo, EV_KEY, KEY_F1, 1);
    // FIONREAD gives the bytes still unread in the FIFO. Zero means the reader has taken the
    // event, not that it has finished with it, hence the close before the final count.
    ASSERT_TRUE(waitUntil([&] {
        int queued = -1;
        return ioctl(fifo, FIONREAD, &queued) == 0 && queued == 0;
    }));
    close(fifo);
    lCloseDevice(lib, id);  // joins the reader, so it is done with the press
    std::lock_guard<std::mutex> hold(log.lock);
    EXPECT_EQ(log.codes.size(), want.size());
}

TEST_F(FbDevice, CloseDoesNotWaitForAFifoWithoutWriter) {
    const std::string keys = dir.file("keys");
    ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
    setenv("QUORBEL_FB_DEVICE", panel.c_str(), 1);
    setenv("QUORBEL_FB_KEYS", keys.c_str(), 1);
    const int id = open();
    ASSERT_GT(id, 0);
    lCloseDevice(lib, id);  // hangs here if the reader blocks in open or read
    EXPECT_EQ(lDriverNameToID(lib, "G19", 1), 0);
}

// The key path is never created: soft keys are optional, and the panel must open and show frames
// without them.
TEST_F(FbDevice, MissingKeySourceLeavesThePanelWorking) {
    setenv("QUORBEL_FB_DEVICE", panel.c_str(), 1);
    setenv("QUORBEL_FB_KEYS", dir.file("no-keys").c_str(), 1);
    const int id = open();
    ASSERT_GT(id, 0);
    show(id);
    EXPECT_EQ(readFile(panel).size(), size_t{kW * kH * 4});
}
