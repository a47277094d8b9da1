// Writing frames as PNG files (libpng).
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pixlane/internal.h"

namespace {

// libpng reports errors by longjmp; keep everything that needs freeing
// outside the jump's reach.
bool writePng(FILE* file, const Frame* frame, bool alpha, std::vector<png_byte>& row) {
    // With null handlers libpng uses its own: an error prints its message to stderr, then jumps to
    // the setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Must come before the calls below, as any of them may jump back here. `png` and `info` are
    // not changed after this point, so both are still valid for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(frame->width), png_uint_32(frame->height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < frame->height; ++y) {
        const uint32_t* p = frameRow(frame, y);
        png_byte* out = row.data();
        for (int x = 0; x < frame->width; ++x) {
            *out++ = png_byte(p[x] >> 16);
            *out++ = png_byte(p[x] >> 8);
            *out++ = png_byte(p[x]);
            if (channels == 4) *out++ = png_byte(p[x] >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int lSaveImage(const Frame* frame, const char* path, int fileType, int flags, int /*reserved*/) {
    if (!frame || !frame->pixels || !path || !*path || fileType != kPixImagePng) return 0;
    // Four bytes a pixel covers both layouts; RGB rows use the first three quarters.
    std::vector<png_byte> row(size_t(frame->width) * 4);
    FILE* file = fopen(path, "wb");
    if (!file) {
        pixLog("cannot write '%s': %s", path, strerror(errno));
        return 0;
    }
    bool ok = writePng(file, frame, (flags & kPixSaveAlpha) != 0, row);
    // fclose stands first so the file is closed even after a failed write. Its result counts
    // because buffered data may reach the disk only now, for example when the disk is full.
    ok = (fclose(file) == 0) && ok;
    if (!ok) {
        pixLog("writing '%s' failed", path);
        // Leaves no half-written PNG behind. A file that stood at this path before is lost as
        // well, since fopen had already truncated it.
        remove(path);
        return 0;
    }
    return 1;
}
