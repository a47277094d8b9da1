// "G19": the attached panel as a Linux framebuffer, soft keys from evdev.
//
// The framebuffer is a character device (mapped, written in its own RGB565 or
// XRGB8888 layout) or a regular file standing in for one (tests, machines
// without the panel), written with pwrite at offset 0 in the format of
// QUORBEL_FB_FORMAT. Soft keys are read by their own thread from
// QUORBEL_FB_KEYS, so a blocked key source never delays frames.
#include <fcntl.h>
#include <linux/fb.h>
#include <linux/input.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pixlane/drivers/driver.h"
#include "pixlane/internal.h"

namespace {

enum class FbFormat { kRgb565, kXrgb8888 };

struct FbDevice {
    int fd = -1;
    FbFormat format = FbFormat::kXrgb8888;
    int width = 0;  // panel pixels
    int height = 0;
    int lineLength = 0;  // bytes per panel row
    // Character device: the mapping and where the visible screen starts.
    uint8_t* map = nullptr;
    size_t mapLength = 0;
    size_t screenOffset = 0;
    // Regular file: the converted picture, written in one pwrite.
    uint8_t* image = nullptr;
    bool writeFailed = false;  // report a failing write once
    bool imageBehind = false;  // frames went to the file without `image`

    // Soft keys.
    int keyFd = -1;
    int wakePipe[2] = {-1, -1};  // close() writes here to end the reader
    pthread_t keyReader{};
    bool keyReaderRunning = false;
    std::atomic<intptr_t> keyCallback{0};
    PixKeyCallbackRecord keyRecord{};
};

// evdev key -> soft-key code.
struct SoftKey {
    int evdevCode;
    int softKey;
};
const SoftKey kSoftKeys[] = {
    {KEY_F1, kPixSoftKey1}, {KEY_F2, kPixSoftKey2}, {KEY_F3, kPixSoftKey3}, {KEY_F4, kPixSoftKey4},
    {KEY_F5, kPixSoftKey5}, {KEY_F6, kPixSoftKey6}, {KEY_F7, kPixSoftKey7},
};

int softKeyOf(int evdevCode) {
    for (const SoftKey& k : kSoftKeys) {
        if (k.evdevCode == evdevCode) return k.softKey;
    }
    return 0;
}

const char* framebufferPath(const char* port) {
    const char* env = getenv("QUORBEL_FB_DEVICE");
    if (env && *env) return env;
    if (port && strcmp(port, "NULL") != 0 && port[0] == '/') return port;
    return "/dev/fb1";
}

int bytesPerPixel(FbFormat f) {
    return f == FbFormat::kRgb565 ? 2 : 4;
}

inline uint16_t toRgb565(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) |
                                 ((argb >> 3) & 0x001F));
}

// Converts one row of `count` pixels into the panel's layout.
void convertRow(FbFormat f, const uint32_t* from, uint8_t* to, int count) {
    if (f == FbFormat::kXrgb8888) {
        memcpy(to, from, static_cast<size_t>(count) * 4);
        return;
    }
    for (int x = 0; x < count; ++x) {
        const uint16_t p = toRgb565(from[x]);
        to[2 * x] = static_cast<uint8_t>(p & 0xFF);  // little-endian panel word
        to[2 * x + 1] = static_cast<uint8_t>(p >> 8);
    }
}

bool openCharDevice(FbDevice* dev, const char* path) {
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    if (ioctl(dev->fd, FBIOGET_VSCREENINFO, &var) != 0 ||
        ioctl(dev->fd, FBIOGET_FSCREENINFO, &fix) != 0) {
        pixLog("G19: %s is not a framebuffer: %s", path, strerror(errno));
        return false;
    }
    if (var.bits_per_pixel == 16 && var.red.offset == 11 && var.green.length == 6) {
        dev->format = FbFormat::kRgb565;
    } else if (var.bits_per_pixel == 32 && var.red.offset == 16 && var.blue.offset == 0) {
        dev->format = FbFormat::kXrgb8888;
    } else {
        pixLog("G19: %s has an unsupported pixel layout (%u bpp)", path, var.bits_per_pixel);
        return false;
    }
    dev->width = static_cast<int>(var.xres);
    dev->height = static_cast<int>(var.yres);
    dev->lineLength = static_cast<int>(fix.line_length);
    dev->mapLength = fix.smem_len;
    dev->screenOffset = static_cast<size_t>(var.yoffset) * fix.line_length +
                        static_cast<size_t>(var.xoffset) * bytesPerPixel(dev->format);
    const size_t needed = dev->screenOffset + static_cast<size_t>(dev->height) * dev->lineLength;
    if (dev->width <= 0 || dev->height <= 0 ||
        dev->lineLength < dev->width * bytesPerPixel(dev->format) || needed > dev->mapLength) {
        pixLog("G19: %s reports an inconsistent geometry", path);
        return false;
    }
    void* map = mmap(nullptr, dev->mapLength, PROT_READ | PROT_WRITE, MAP_SHARED, dev->fd, 0);
    if (map == MAP_FAILED) {
        pixLog("G19: cannot map %s: %s", path, strerror(errno));
        return false;
    }
    dev->map = static_cast<uint8_t*>(map);
    return true;
}

bool openStandInFile(FbDevice* dev, const PixDeviceSpec* spec, const char* path) {
    const char* fmt = getenv("QUORBEL_FB_FORMAT");
    if (!fmt || !*fmt || strcmp(fmt, "xrgb8888") == 0) {
        dev->format = FbFormat::kXrgb8888;
    } else if (strcmp(fmt, "rgb565") == 0) {
        dev->format = FbFormat::kRgb565;
    } else {
        pixLog("G19: unknown QUORBEL_FB_FORMAT \"%s\" (rgb565 or xrgb8888)", fmt);
        return false;
    }
    dev->width = spec->width;
    dev->height = spec->height;
    dev->lineLength = spec->width * bytesPerPixel(dev->format);
    dev->image = static_cast<uint8_t*>(calloc(static_cast<size_t>(dev->lineLength), dev->height));
    if (!dev->image) {
        pixLog("G19: no memory for %s", path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Soft keys

void* keyReaderMain(void* arg) {
    FbDevice* dev = static_cast<FbDevice*>(arg);
    unsigned char buffer[sizeof(input_event) * 16];
    size_t held = 0;  // bytes of a partial record carried over
    bool sourceOpen = true;
    for (;;) {
        pollfd fds[2] = {{dev->wakePipe[0], POLLIN, 0}, {dev->keyFd, POLLIN, 0}};
        if (poll(fds, sourceOpen ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;  // closing
        if (!sourceOpen || !fds[1].revents) continue;
        const ssize_t got = read(dev->keyFd, buffer + held, sizeof buffer - held);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got <= 0) {
            // End of a recorded file, or the device went away: keep the panel
            // and wait for close.
            if (got < 0) pixLog("G19: soft keys stopped: %s", strerror(errno));
            sourceOpen = false;
            continue;
        }
        held += static_cast<size_t>(got);
        size_t at = 0;
        for (; at + sizeof(input_event) <= held; at += sizeof(input_event)) {
            input_event ev;
            memcpy(&ev, buffer + at, sizeof ev);
            if (ev.type != EV_KEY || ev.value != 1) continue;  // presses only
            const int code = softKeyOf(ev.code);
            auto callback = reinterpret_cast<PixKeyCallback>(dev->keyCallback.load());
            if (code && callback) callback(code, &dev->keyRecord);
        }
        memmove(buffer, buffer + at, held - at);
        held -= at;
    }
    return nullptr;
}

// Opens QUORBEL_FB_KEYS when set. The panel works without keys, so every
// failure here is only reported.
void openSoftKeys(FbDevice* dev) {
    const char* path = getenv("QUORBEL_FB_KEYS");
    if (!path || !*path) return;
    struct stat st {};
    if (stat(path, &st) != 0) {
        pixLog("G19: no soft keys, cannot find %s", path);
        return;
    }
    // A FIFO is opened for writing too, so it never reads as ended while no
    // writer holds it and the open does not wait for one.
    const int mode = S_ISFIFO(st.st_mode) ? O_RDWR : O_RDONLY;
    dev->keyFd = open(path, mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (dev->keyFd < 0) {
        pixLog("G19: no soft keys, cannot open %s: %s", path, strerror(errno));
        return;
    }
    if (pipe2(dev->wakePipe, O_CLOEXEC) != 0 ||
        pthread_create(&dev->keyReader, nullptr, keyReaderMain, dev) != 0) {
        pixLog("G19: no soft keys, no reader thread");
        return;
    }
    pthread_setname_np(dev->keyReader, "pix-G19-keys");
    dev->keyReaderRunning = true;
}

void closeSoftKeys(FbDevice* dev) {
    if (dev->keyReaderRunning) {
        const char wake = 1;
        while (write(dev->wakePipe[1], &wake, 1) < 0 && errno == EINTR) {
        }
        pthread_join(dev->keyReader, nullptr);
    }
    for (int fd : {dev->keyFd, dev->wakePipe[0], dev->wakePipe[1]}) {
        if (fd >= 0) close(fd);
    }
}

// ---------------------------------------------------------------------------
// Driver table

void fbDestroy(void* state) {
    FbDevice* dev = static_cast<FbDevice*>(state);
    closeSoftKeys(dev);
    if (dev->map) munmap(dev->map, dev->mapLength);
    free(dev->image);
    if (dev->fd >= 0) close(dev->fd);
    delete dev;
}

void* fbCreate(const PixDeviceSpec* spec) {
    const char* path = framebufferPath(spec->portName);
    FbDevice* dev = new (std::nothrow) FbDevice;
    if (!dev) return nullptr;
    dev->keyRecord.driver = dev;
    // No O_CREAT: a mistyped path must not make a file, and a missing panel
    // must fail here so start-up falls back to the virtual window.
    dev->fd = open(path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (dev->fd < 0) {
        pixLog("G19: no panel at %s: %s", path, strerror(errno));
        fbDestroy(dev);
        return nullptr;
    }
    struct stat st {};
    bool ok = fstat(dev->fd, &st) == 0;
    if (ok && S_ISCHR(st.st_mode)) {
        ok = openCharDevice(dev, path);
    } else if (ok && S_ISREG(st.st_mode)) {
        ok = openStandInFile(dev, spec, path);
    } else {
        pixLog("G19: %s is neither a framebuffer nor a regular file", path);
        ok = false;
    }
    if (!ok) {
        fbDestroy(dev);
        return nullptr;
    }
    openSoftKeys(dev);
    return dev;
}

// Writes rows top .. bottom - 1 of `image` (whole panel rows) into the
// stand-in file at their own place.
void writeImage(FbDevice* dev, const uint8_t* image, int top, int bottom) {
    const size_t end = static_cast<size_t>(dev->lineLength) * bottom;
    size_t done = static_cast<size_t>(dev->lineLength) * top;
    while (done < end) {
        const ssize_t n = pwrite(dev->fd, image + done, end - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!dev->writeFailed) pixLog("G19: cannot write the panel: %s", strerror(errno));
            dev->writeFailed = true;
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// Reads what the file shows back into `image`, whose rows around a smaller
// frame are written with it.
void catchUpImage(FbDevice* dev) {
    const size_t end = static_cast<size_t>(dev->lineLength) * dev->height;
    size_t done = 0;
    while (done < end) {
        const ssize_t n = pread(dev->fd, dev->image + done, end - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    dev->imageBehind = false;
}

void fbPresent(void* state, const Frame* frame, int firstRow, int rowCount) {
    FbDevice* dev = static_cast<FbDevice*>(state);
    const int w = frame->width < dev->width ? frame->width : dev->width;
    const int h = frame->height < dev->height ? frame->height : dev->height;
    // Rows that did not change since the last frame are already on the panel.
    const int top = firstRow < h ? firstRow : h;
    const int bottom = firstRow + rowCount < h ? firstRow + rowCount : h;
    if (!dev->map && dev->format == FbFormat::kXrgb8888 && w == dev->width && h == dev->height &&
        frame->pitch == dev->lineLength && bottom > top) {
        // The frame's rows are already the file's: written straight from it.
        writeImage(dev, frame->pixels, top, bottom);
        dev->imageBehind = true;
        return;
    }
    if (dev->imageBehind && !dev->map) catchUpImage(dev);
    uint8_t* base = dev->map ? dev->map + dev->screenOffset : dev->image;
    for (int y = top; y < bottom; ++y) {
        convertRow(dev->format, frameRow(frame, y), base + static_cast<size_t>(y) * dev->lineLength,
                   w);
    }
    if (dev->map || bottom <= top) return;
    // The last rows reach the end of the image, past a smaller frame too.
    writeImage(dev, dev->image, top, bottom == h ? dev->height : bottom);
}

int fbSetOption(void* state, int option, intptr_t value) {
    FbDevice* dev = static_cast<FbDevice*>(state);
    if (option == kPixOptionBlank)
        return ioctl(dev->fd, FBIOBLANK, value != 0 ? FB_BLANK_POWERDOWN : FB_BLANK_UNBLANK) == 0
                   ? 1
                   : 0;
    if (option != kPixOptionKeyCallback) return 0;
    dev->keyCallback.store(value);
    return 1;
}

int fbGetOption(void* state, int option, intptr_t* value) {
    FbDevice* dev = static_cast<FbDevice*>(state);
    switch (option) {
        case kPixOptionKeyRecord:
            *value = reinterpret_cast<intptr_t>(&dev->keyRecord);
            return 1;
        case kPixOptionKeyCallback:
            *value = dev->keyCallback.load();
            return 1;
        default:
            return 0;
    }
}

}  // namespace

extern const PixDriver kPixFbdevDriver = {
    "G19",   fbCreate, nullptr,   fbPresent,   nullptr,
    nullptr, nullptr,  fbDestroy, fbSetOption, fbGetOption,
};
