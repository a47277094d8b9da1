/*
 * Compares a rendered frame with a stored PNG, or overwrites that PNG when the environment asks
 * for it. In compare mode a missing reference, a size mismatch or too large a channel difference
 * ends up as text in one string, and an empty string means a pass. A failure also saves the frame
 * under the test binary's folder. Two small helpers turn a frame into text and fill it.
 */
#include "support/golden.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

std::string goldenPath(const std::string& name) {
    return std::string(QUORBEL_TEST_DATA) + "/images/golden/" + name + ".png";
}

bool updating() {
    // Unset, empty or starting with '0' means compare, so "0" and "01" both leave the references
    // alone.
    const char* v = getenv("QUORBEL_UPDATE_GOLDEN");
    return v && *v && *v != '0';
}

}  // namespace

std::string testOutputDir() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "./";
    // readlink adds no terminator, so the byte count bounds the string.
    std::string path(exe, size_t(n));
    // The slash is kept: "/build/run" gives "/build/".
    return path.substr(0, path.rfind('/') + 1);
}

::testing::AssertionResult matchesGolden(const Frame* frame, const std::string& name,
                                         int tolerance) {
    if (!frame) return ::testing::AssertionFailure() << "no frame for " << name;
    const std::string reference = goldenPath(name);
    if (updating()) {
        if (!lSaveImage(frame, reference.c_str(), kPixImagePng, kPixSaveAlpha, 0)) {
            return ::testing::AssertionFailure() << "cannot write " << reference;
        }
        return ::testing::AssertionSuccess() << "rewrote " << reference;
    }
    Frame* expected = lNewImage(frame->lib, reference.c_str(), kPixFormatArgb);
    std::string problem;
    if (!expected) {
        problem = "no reference " + reference + " (QUORBEL_UPDATE_GOLDEN=1 writes it)";
    } else if (expected->width != frame->width || expected->height != frame->height) {
        problem = "size " + std::to_string(frame->width) + "x" + std::to_string(frame->height) +
                  ", reference " + std::to_string(expected->width) + "x" +
                  std::to_string(expected->height);
    } else {
        int worst = 0, wx = 0, wy = 0;
        for (int y = 0; y < frame->height; ++y) {
            for (int x = 0; x < frame->width; ++x) {
                const uint32_t a = frameRow(frame, y)[x], b = frameRow(expected, y)[x];
                // The four 8-bit channels are compared one by one: 0xFF102030 against 0xFF102530
                // differs by 5, at s = 8, not by 0x500.
                for (int s = 0; s < 32; s += 8) {
                    const int d = std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
                    // Strictly greater, so the position reported is the first pixel in row order
                    // with the worst difference.
                    if (d > worst) worst = d, wx = x, wy = y;
                }
            }
        }
        if (worst > tolerance) {
            problem = "differs by " + std::to_string(worst) + " at (" + std::to_string(wx) + ", " +
                      std::to_string(wy) + ")";
        }
    }
    lDeleteFrame(expected);
    if (problem.empty()) return ::testing::AssertionSuccess();
    const std::string dir = testOutputDir() + "golden-actual/";
    // mkdir fails when the folder is left from an earlier mismatch, which does not matter here.
    mkdir(dir.c_str(), 0755);
    const std::string actual = dir + name + ".png";
    lSaveImage(frame, actual.c_str(), kPixImagePng, kPixSaveAlpha, 0);
    return ::testing::AssertionFailure()
           << name << ": " << problem << "; actual picture in " << actual;
}

std::string frameMask(const Frame* frame, uint32_t background) {
    std::string s;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) s += frameRow(frame, y)[x] == background ? '.' : '#';
        s += '\n';
    }
    return s;
}

void frameFill(Frame* frame, uint32_t colour) {
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) frameRow(frame, y)[x] = colour;
    }
}
