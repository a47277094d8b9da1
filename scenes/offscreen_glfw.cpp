// The hidden window backend: a GLFW window that is never shown carries a
// double-buffered RGBA context with a 16-bit depth buffer; pictures are read
// from its back buffer.
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>

#include "scenes/offscreen_internal.h"

namespace {
GLFWwindow* gWindow = nullptr;
GLFWwindow* gReader = nullptr;  // a second hidden window, its context sharing gWindow's

void reportGlfwError(int code, const char* text) {
    std::fprintf(stderr, "scenes: GLFW error %d: %s\n", code, text != nullptr ? text : "");
}

bool glfwCreate(int width, int height) {
    // Without an X display GLFW cannot start: leave it to the next backend
    // rather than print GLFW's complaint.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    glfwSetErrorCallback(reportGlfwError);
    if (glfwInit() != GLFW_TRUE) return false;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    // Leaving the context hands nothing over (where GLX can), so that the
    // renderer can read in the reader's context meanwhile.
    glfwWindowHint(GLFW_CONTEXT_RELEASE_BEHAVIOR, GLFW_RELEASE_BEHAVIOR_NONE);
    gWindow = glfwCreateWindow(width, height, "qrbopengl", nullptr, nullptr);
    if (gWindow == nullptr) {
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(gWindow);
    return true;
}

bool glfwCreateReader() {
    if (gWindow == nullptr || glfwExtensionSupported("GLX_ARB_context_flush_control") != GLFW_TRUE)
        return false;
    // The hints of the drawing window still hold; GLFW leaves its context
    // current.
    if (gReader == nullptr) gReader = glfwCreateWindow(1, 1, "qrbopengl reader", nullptr, gWindow);
    return gReader != nullptr;
}

void glfwUseReader(bool reader) {
    glfwMakeContextCurrent(reader ? gReader : gWindow);
}

void glfwSelectReadBuffer() {
    glReadBuffer(GL_BACK);
}

void glfwPump(bool show, bool swap) {
    if (gWindow == nullptr) return;
    if (show) glfwShowWindow(gWindow);
    glfwPollEvents();
    if (swap) glfwSwapBuffers(gWindow);
}

void glfwDestroy() {
    if (gWindow == nullptr) return;
    glfwMakeContextCurrent(nullptr);
    if (gReader != nullptr) glfwDestroyWindow(gReader);
    gReader = nullptr;
    glfwDestroyWindow(gWindow);
    gWindow = nullptr;
    glfwTerminate();
}
void* glfwProc(const char* name) {
    return reinterpret_cast<void*>(glfwGetProcAddress(name));
}
}  // namespace

const OffscreenBackend kOffscreenGlfw = {"glx window",     glfwCreate,   glfwSelectReadBuffer,
                                         glfwPump,         glfwDestroy,  glfwProc,
                                         glfwCreateReader, glfwUseReader};
