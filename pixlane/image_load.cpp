// Loading image files into frames: JPEG through libjpeg-turbo (its SIMD
// decoder writes straight into the frame), PNG, BMP, TGA and GIF through
// stb_image.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <turbojpeg.h>

#include "pixlane/internal.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Limits that keep a hostile or absurd file from taking the memory: checked
// on the header, before anything is decoded.
const int kMaxImageSide = 8192;
// Sides alone would admit 8192 x 8192, about 67 million pixels; this area cap refuses that, while
// 8000 x 5000 is exactly at the limit and passes. At four bytes a pixel, it bounds a decoded
// picture at 160 million bytes.
const long long kMaxImagePixels = 40LL * 1000 * 1000;
// Also keeps the file length within an int, which decodeFile needs when it passes the length to
// stb_image.
const long kMaxFileBytes = 256L * 1024 * 1024;

bool readFile(const char* path, std::vector<unsigned char>& bytes) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        pixLog("cannot open image '%s': %s", path, strerror(errno));
        return false;
    }
    bool ok = fseek(f, 0, SEEK_END) == 0;
    // A failed seek or ftell leaves -1 here, so the size test below rejects it together with an
    // empty file.
    const long size = ok ? ftell(f) : -1;
    ok = ok && size > 0 && size <= kMaxFileBytes && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    fclose(f);
    if (!ok) pixLog("cannot read image '%s' (empty, unreadable or over 256 MB)", path);
    return ok;
}

// The decoded picture: stb_image's RGBA bytes, or a JPEG file whose size is
// known and which is decoded into the frame once it exists.
struct Decoded {
    // Owns `rgba` and `tj` as raw handles, so pass it by reference: a copy would release both
    // twice. Callers tell the two kinds apart by `jpeg`, which is non-empty just for a JPEG whose
    // header was accepted.
    int w = 0, h = 0;
    stbi_uc* rgba = nullptr;
    std::vector<unsigned char> jpeg;
    tjhandle tj = nullptr;
    ~Decoded() {
        stbi_image_free(rgba);
        if (tj) tjDestroy(tj);
    }
};

bool isJpeg(const std::vector<unsigned char>& b) {
    // Goes by the leading bytes, so a JPEG under another extension still takes the libjpeg-turbo
    // path.
    return b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool tooLarge(const char* path, int w, int h) {
    // The side tests come first, and the product is taken in long long. Zero or negative sizes are
    // refused here too, with the same message.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
        (long long)w * h > kMaxImagePixels) {
        pixLog("image '%s' is %d x %d, too large to load", path, w, h);
        return true;
    }
    return false;
}

// Reads the JPEG header; the pixels come later (storeJpeg).
bool readJpegHeader(const char* path, std::vector<unsigned char>& bytes, Decoded& out) {
    // Stored in `out` at once, so the destructor releases the decompressor on every early return
    // below.
    out.tj = tjInitDecompress();
    int subsamp = 0, colourspace = 0;
    if (!out.tj || tjDecompressHeader3(out.tj, bytes.data(), (unsigned long)bytes.size(), &out.w,
                                       &out.h, &subsamp, &colourspace) != 0) {
        pixLog("cannot decode image '%s': %s", path, out.tj ? tjGetErrorStr2(out.tj) : "no memory");
        return false;
    }
    if (tooLarge(path, out.w, out.h)) return false;
    // Hands the file's bytes over without copying them; the caller's vector is left with the old,
    // empty contents of `out.jpeg`.
    out.jpeg.swap(bytes);
    return true;
}

// In memory a frame's pixel is B, G, R, A: libjpeg-turbo's BGRA, alpha 255.
bool storeJpeg(const char* path, const Decoded& d, Frame* f) {
    // The frame must already measure d.w x d.h, since the decoder writes that many pixels through
    // its pitch. TJFLAG_FASTDCT gives up a little accuracy for speed.
    if (tjDecompress2(d.tj, d.jpeg.data(), (unsigned long)d.jpeg.size(), f->pixels, d.w, f->pitch,
                      d.h, TJPF_BGRA, TJFLAG_FASTDCT) != 0) {
        pixLog("cannot decode image '%s': %s", path, tjGetErrorStr2(d.tj));
        return false;
    }
    return true;
}

bool decodeFile(const char* path, Decoded& out) {
    if (!path || !*path) return false;
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes)) return false;
    if (isJpeg(bytes)) return readJpegHeader(path, bytes, out);
    int w = 0, h = 0, channels = 0;
    const int len = int(bytes.size());
    // Reads just the header, so an oversized picture is turned away before stb_image allocates its
    // pixels.
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) {
        pixLog("'%s' is not an image this library reads", path);
        return false;
    }
    if (tooLarge(path, w, h)) return false;
    // The final 4 forces RGBA output whatever the file holds; `channels` still receives the file's
    // own count and is not used afterwards.
    out.rgba = stbi_load_from_memory(bytes.data(), len, &out.w, &out.h, &channels, 4);
    if (!out.rgba) {
        pixLog("cannot decode image '%s': %s", path, stbi_failure_reason());
        return false;
    }
    return true;
}

void storePixels(const Decoded& d, Frame* f) {
    for (int y = 0; y < d.h; ++y) {
        const stbi_uc* s = d.rgba + size_t(y) * d.w * 4;
        uint32_t* row = frameRow(f, y);
        for (int x = 0; x < d.w; ++x, s += 4) {
            // Reorders R, G, B, A bytes into one ARGB word: 11 22 33 FF (hex) becomes 0xFF112233.
            // Alpha is kept as decoded, not multiplied into the colours.
            row[x] = (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
        }
    }
}

}  // namespace

Frame* lNewImage(PixLib* lib, const char* path, int pixelFormat) {
    if (pixelFormat != kPixFormatVideo && pixelFormat != kPixFormatArgb) return nullptr;
    Decoded d;
    if (!decodeFile(path, d)) return nullptr;
    // The size passed tooLarge, whose side limit is below kPixMaxSide, so null here means memory
    // ran out.
    Frame* f = lNewFrame(lib, d.w, d.h, pixelFormat);
    if (!f) return nullptr;
    if (!d.jpeg.empty()) {
        if (!storeJpeg(path, d, f)) {
            lDeleteFrame(f);
            return nullptr;
        }
        return f;
    }
    storePixels(d, f);
    return f;
}

int lLoadImage(Frame* frame, const char* path) {
    if (!frame) return 0;
    Decoded d;
    if (!decodeFile(path, d)) return 0;
    if (!d.jpeg.empty()) {
        // Decoded aside first, so that a broken file leaves the frame unchanged.
        Frame* f = lNewFrame(frame->lib, d.w, d.h, frame->format);
        // The resize comes last because it discards the old pixels; by then the decode has
        // succeeded. If it fails, the frame still holds its old picture. lDeleteFrame accepts the
        // null that a failed allocation leaves.
        if (!f || !storeJpeg(path, d, f) || !lResizeFrame(frame, d.w, d.h, 0)) {
            lDeleteFrame(f);
            return 0;
        }
        for (int y = 0; y < d.h; ++y) memcpy(frameRow(frame, y), frameRow(f, y), size_t(d.w) * 4);
        lDeleteFrame(f);
        return 1;
    }
    // No spare frame is needed on this path: the RGBA pixels are already complete in `d`, and
    // storePixels cannot fail once the resize has succeeded.
    if (!lResizeFrame(frame, d.w, d.h, 0)) return 0;
    storePixels(d, frame);
    return 1;
}
