// The desktop clipboard as the console pastes it: the X11 CLIPBOARD text,
// asked of whoever owns it.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/xvfb.h"

// Xlib's macros (None, Bool, Status) come last, after the test framework.
#include <X11/Xlib.h>

namespace {

// A client that owns CLIPBOARD and hands out `text` as UTF8_STRING.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const std::string& text) : text_(text) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        // Waits until the server has handled the ownership request, so a reader that starts after
        // the constructor already finds this owner.
        XSync(display_, False);
        // Started last, when all members it uses are set. From here on the connection is used by
        // this thread alone until the destructor has joined it.
        thread_ = std::thread([this] { serve(); });
    }
    // The thread must be joined before the display closes under it. Closing the connection
    // destroys the window, and the server then drops its ownership of the clipboard. If opening
    // failed, both steps are skipped.
    ~ClipboardOwner() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

private:
    void serve() {
        while (!stop_.load()) {
            // XNextEvent would block without end on an empty queue and the join would hang, so the
            // loop polls for at most 10 ms and then looks at stop_ again.
            if (XPending(display_) == 0) {
                pollfd fd{ConnectionNumber(display_), POLLIN, 0};
                poll(&fd, 1, 10);
                continue;
            }
            XEvent ev;
            XNextEvent(display_, &ev);
            if (ev.type != SelectionRequest) continue;
            const XSelectionRequestEvent& req = ev.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = req.requestor;
            reply.xselection.selection = req.selection;
            reply.xselection.target = req.target;
            reply.xselection.time = req.time;
            // A reply without a property tells the requestor that the conversion was refused; this
            // stays so for every target but UTF8_STRING.
            reply.xselection.property = None;
            if (req.target == utf8_) {
                // The text has to be in the requestor's property before the notification goes out,
                // since that is the signal to read it. With format 8 the length counts bytes.
                XChangeProperty(display_, req.requestor, req.property, utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text_.data()),
                                static_cast<int>(text_.size()));
                reply.xselection.property = req.property;
            }
            XSendEvent(display_, req.requestor, False, 0, &reply);
            XFlush(display_);
        }
    }
    std::string text_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, utf8_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(Clipboard, ReadsTheTextItsOwnerHandsOut) {
    if (testXDisplay() == nullptr) GTEST_SKIP() << "no Xvfb";
    std::string text;
    {
        // The two escaped bytes are one accented letter in UTF-8; the escape ends before the "s",
        // which is no hex digit.
        const std::string copied = "#search artist Sigur R\xC3\xB3s\nline two";
        ClipboardOwner owner(copied);
        ASSERT_TRUE(owner.ok());
        EXPECT_TRUE(clipboardGetText(&text));
        EXPECT_EQ(text, copied);
    }
    // Its owner gone, the clipboard is empty.
    EXPECT_FALSE(clipboardGetText(&text));
    // text still held the copied string, so this shows that a failed read clears it.
    EXPECT_TRUE(text.empty());
}

}  // namespace
