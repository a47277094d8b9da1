// What one changed picture costs the web panel: finding the changed
// rectangle, coding it and sending it down a loopback TCP connection, for a
// page change (launcher to clock, as the pages draw them) and for a video
// frame. A page goes out exactly in our own picture coding, a video frame
// (large changes that keep coming) as a JPEG; beside them the same frame
// goes through zlib (deflate, fastest level) and libpng (fastest settings),
// and for video our exact coding too ("lossless"). The "bytes" counter is
// what one picture puts on the wire.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <thread>
#include <vector>

#include <turbojpeg.h>
#include "bench/bench_pages.h"
#include "pixlane/web/web_wire.h"

namespace {

// A loopback TCP connection whose far end is read empty by a thread.
struct Loopback {
    int sender = -1, listener = -1, receiver = -1;
    std::thread reader;
    std::atomic<bool> done{false};
    Loopback() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            return;
        sender = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(sender, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return;
        receiver = accept(listener, nullptr, nullptr);
        reader = std::thread([this] {
            std::vector<char> sink(1 << 16);
            while (!done.load() && read(receiver, sink.data(), sink.size()) > 0) {
            }
        });
    }
    bool ok() const { return receiver >= 0; }
    void send(const uint8_t* bytes, size_t n) {
        while (n > 0) {
            const ssize_t sent = ::send(sender, bytes, n, 0);
            if (sent <= 0) return;
            bytes += sent;
            n -= static_cast<size_t>(sent);
        }
    }
    ~Loopback() {
        done.store(true);
        if (sender >= 0) close(sender);
        if (reader.joinable()) reader.join();
        if (receiver >= 0) close(receiver);
        if (listener >= 0) close(listener);
    }
};

// Two consecutive pictures: the launcher and the clock page as the pages draw
// them, or two frames of a moving, slightly noisy picture as a film gives.
struct Pictures {
    BenchPages pages;
    Frame* before = nullptr;
    Frame* after = nullptr;
    explicit Pictures(bool video) {
        if (!pages.open(false, [](BenchPages*) { return true; })) return;
        Frame* main = pages.state->display.mainFrame;
        if (video) {
            for (int k = 0; k < 2; ++k) {
                uint32_t seed = 12345u + k;
                for (int y = 0; y < 240; ++y) {
                    uint32_t* row = frameRow(main, y);
                    for (int x = 0; x < 320; ++x) {
                        seed = seed * 1664525u + 1013904223u;
                        const int noise = static_cast<int>(seed >> 29) - 4;
                        const int r = (x + 3 * k + noise) & 0xFF, g = (y * 2 + noise) & 0xFF;
                        const int b = ((x + y) / 2 + 5 * k) & 0xFF;
                        row[x] = 0xFF000000u | r << 16 | g << 8 | b;
                    }
                }
                (k == 0 ? before : after) = lCloneFrame(main);
            }
            return;
        }
        showPage(pages.state, kPageAccess);
        pages.renderTurn();
        before = lCloneFrame(main);
        showPage(pages.state, kPageClock);
        pages.renderTurn();
        after = lCloneFrame(main);
    }
    bool ok() const { return before != nullptr && after != nullptr; }
    ~Pictures() {
        lDeleteFrame(before);
        lDeleteFrame(after);
    }
};

// The changed rectangle's pixels as RGB bytes, as the other coders take them.
void packRgb(const Frame* f, WebRect r, std::vector<uint8_t>* rgb) {
    rgb->resize(static_cast<size_t>(r.w) * r.h * 3);
    uint8_t* p = rgb->data();
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint32_t* row = frameRow(f, y) + r.x;
        for (int x = 0; x < r.w; ++x, p += 3) {
            p[0] = static_cast<uint8_t>(row[x] >> 16);
            p[1] = static_cast<uint8_t>(row[x] >> 8);
            p[2] = static_cast<uint8_t>(row[x]);
        }
    }
}

enum Coder { kOurs, kZlib, kPng, kMoving };

struct PngOut {
    std::vector<uint8_t>* bytes;
};

void run(benchmark::State& st, bool video, Coder coder) {
    Pictures pictures(video);
    Loopback wire;
    if (!pictures.ok() || !wire.ok()) {
        st.SkipWithError("no pictures or no loopback");
        return;
    }
    std::vector<uint8_t> out(webPictureBound(320, 240) + 1024), rgb;
    tjhandle jpeg = coder == kMoving ? tjInitCompress() : nullptr;
    size_t bytes = 0;
    for (auto _ : st) {
        const WebRect r = webChangedRect(pictures.before, pictures.after, 0, 240);
        size_t n = 0;
        switch (coder) {
            case kOurs:
                n = webPictureEncode(pictures.after, r, out.data());
                break;
            case kZlib: {
                packRgb(pictures.after, r, &rgb);
                uLongf length = static_cast<uLongf>(out.size());
                compress2(out.data(), &length, rgb.data(), rgb.size(), Z_BEST_SPEED);
                n = length;
                break;
            }
            case kPng: {
                packRgb(pictures.after, r, &rgb);
                std::vector<uint8_t> png;
                png_structp w =
                    png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
                png_infop info = png_create_info_struct(w);
                PngOut sink{&png};
                png_set_write_fn(
                    w, &sink,
                    [](png_structp p, png_bytep data, png_size_t length) {
                        auto* s = static_cast<PngOut*>(png_get_io_ptr(p));
                        s->bytes->insert(s->bytes->end(), data, data + length);
                    },
                    nullptr);
                png_set_compression_level(w, 1);
                png_set_filter(w, 0, PNG_FILTER_NONE);
                png_set_IHDR(w, info, r.w, r.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
                png_write_info(w, info);
                for (int y = 0; y < r.h; ++y)
                    png_write_row(w, rgb.data() + static_cast<size_t>(y) * r.w * 3);
                png_write_end(w, nullptr);
                png_destroy_write_struct(&w, &info);
                n = png.size();
                std::copy(png.begin(), png.end(), out.begin());
                break;
            }
            case kMoving:
                n = webMovingEncode(jpeg, pictures.after, r, out.data(), out.size());
                break;
        }
        wire.send(out.data(), n);
        bytes = n;
    }
    if (jpeg != nullptr) tjDestroy(jpeg);
    st.counters["bytes"] = static_cast<double>(bytes);
}

void pageOurs(benchmark::State& st) {
    run(st, false, kOurs);
}
void pageZlib(benchmark::State& st) {
    run(st, false, kZlib);
}
void pagePng(benchmark::State& st) {
    run(st, false, kPng);
}
void videoOurs(benchmark::State& st) {
    run(st, true, kMoving);
}
void videoLossless(benchmark::State& st) {
    run(st, true, kOurs);
}
void videoZlib(benchmark::State& st) {
    run(st, true, kZlib);
}
void videoPng(benchmark::State& st) {
    run(st, true, kPng);
}

}  // namespace

BENCHMARK(pageOurs)->Name("BM_WebFrame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(pageZlib)->Name("BM_WebFrame/zlib")->Unit(benchmark::kMicrosecond);
BENCHMARK(pagePng)->Name("BM_WebFrame/libpng")->Unit(benchmark::kMicrosecond);
BENCHMARK(videoOurs)->Name("BM_WebVideoFrame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(videoLossless)->Name("BM_WebVideoFrame/lossless")->Unit(benchmark::kMicrosecond);
BENCHMARK(videoZlib)->Name("BM_WebVideoFrame/zlib")->Unit(benchmark::kMicrosecond);
BENCHMARK(videoPng)->Name("BM_WebVideoFrame/libpng")->Unit(benchmark::kMicrosecond);
