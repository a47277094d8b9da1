// Commands for the picture, the display and the program: visualisation,
// aspect, colour swap, frame rate, idle, skin, artwork size, the mouse,
// the devices, snapshots, leaving, "about" and the command list.
#include <cstdio>
#include <cstring>

#include "config/aspect.h"
#include "console/console_internal.h"
#include "core/actions.h"
#include "core/console_state.h"
#include "core/main_loop.h"
#include "core/snapshot.h"
#include "hook/hook.h"
#include "media/player_session.h"
#include "media/vlc_ops.h"
#include "pages/config_page.h"
#include "pages/playlist_page.h"
#include "platform/platform.h"
#include "ui/image_cache.h"
#include "ui/notices.h"
#include "ui/swatch.h"
#include "ui/text16.h"

namespace {
// Highest visualisation number accepted; 0 is the same as "off".
constexpr int kVisualLast = 8;
// Artwork sizes are typed in tenths, so 20 stands for a zoom of 2.0.
constexpr int kArtSizeLast = 20;
constexpr int kFpsLast = 100;
constexpr const char* kProgramName = "Quorbel_30122011";
constexpr const char* kProgramVersion = "0.80.0";

// What `aspect` reports for each mode.
const char* const kAspectMessages[kAspectModeCount] = {
    "auto aspect correction enabled", "aspect set to 16:9 (1.77)", "aspect set to 14:9 (1.55)",
    "aspect set to 43:30 (1.43)",     "aspect set to 4:3 (1.33)",  "aspect set to 5:4 (1.25)",
    "aspect set to 22:18 (1.22)",     "aspect set to 3:2 (1.5)",   "aspect set to 16:10 (1.6)",
    "aspect set to 5:3 (1.67)",       "aspect set to 3:7 (1.85)",  "aspect set to 11:5 (2.20)",
    "aspect set to 47:20 (2.35)",     "aspect set to 12:5 (2.40)",
};

// Gives an empty string when nothing was typed, so callers can compare the result without a
// separate check.
std::string firstWord(const char16_t* args, int length) {
    const std::vector<std::string> words = splitWords(argText(args, length));
    return words.empty() ? std::string() : words[0];
}

// The aspect mode a word names exactly, -1 for none.
int aspectOfWord(const std::string& word) {
    // Modes are tried in order and the first match wins. Accepted lists may hold null entries,
    // which are skipped. The result also indexes kAspectMessages, so both tables must keep the
    // same mode order.
    for (int mode = 0; mode < kAspectModeCount; ++mode)
        for (const char* name : kAspectNames[mode].accepted)
            if (name != nullptr && word == name) return mode;
    return -1;
}

// Cursor mode is the cursor hotkey's: asking the message window for it
// toggles the mouse hook exactly as the key does.
void toggleCursorMode(AppState* state) {
    PlatMsgWindow* window = state->threads.messageWindow.load();
    if (window != nullptr)
        msgWindowPost(window, kMsgHotkey, 0, static_cast<intptr_t>(state->hotkeys.cursorKey) << 16);
}

// May be null, so callers test it before use.
Console* consoleOf(AppState* state) {
    return state->console.record;
}
}  // namespace

QRB_COMMAND(cmdVisual) {
    (void)arg1, (void)arg2;
    const std::string word = firstWord(args, length);
    // Starts at -1, outside the accepted range, so that only "off" or a parsed number from 0 to 8
    // reaches the Config page. The number is an offset from kCfgVisualFirst: 3 chooses the fourth
    // button.
    long n = -1;
    if (word == "off")
        n = 0;
    else if (!parseDecimal(word, &n) || n < 0 || n > kVisualLast)
        return;
    // Through the Config page's buttons: the track is opened again in place,
    // so the new visualisation takes effect.
    configChooseVisual(state, static_cast<int32_t>(n) + kCfgVisualFirst);
}

QRB_COMMAND(cmdAspect) {
    (void)arg1, (void)arg2;
    const int mode = aspectOfWord(firstWord(args, length));
    if (mode < 0) return;
    configSelectAspect(state, mode);
    postStatus(&state->ui, "%s", kAspectMessages[mode]);
}

QRB_COMMAND(cmdRgbSwap) {
    (void)arg1, (void)arg2;
    const std::string word = firstWord(args, length);
    if (word == "on") {
        configSetSwapRedBlue(state, true);
        postStatus(&state->ui, "Video R/B swap enabled");
    } else if (word == "off") {
        configSetSwapRedBlue(state, false);
        postStatus(&state->ui, "Video R/B swap disabled");
    }
}

// The words on and off only switch the display of the frame rate, while a number changes the rate
// itself. Zero is refused, so the timer is never started with it here.
QRB_COMMAND(cmdFps) {
    (void)arg1, (void)arg2;
    const std::string word = firstWord(args, length);
    long n = 0;
    if (word == "on") {
        configSetFrameRateDisplay(state, true);
    } else if (word == "off") {
        configSetFrameRateDisplay(state, false);
    } else if (parseDecimal(word, &n) && n >= 1 && n <= kFpsLast) {
        // The new rate is stored before the timer is started again with it, so the state and the
        // timer agree.
        state->fps = static_cast<int32_t>(n);
        startFrameTimer(state, state->fps);
    }
}

// The stored flag is the reverse of the word: "on" clears idleDisabled and "off" sets it. Other
// words leave it alone.
QRB_COMMAND(cmdIdle) {
    (void)arg1, (void)arg2;
    const std::string word = firstWord(args, length);
    if (word == "on")
        state->timing.idleDisabled = 0;
    else if (word == "off")
        state->timing.idleDisabled = 1;
}

QRB_COMMAND(cmdSkin) {
    (void)arg1, (void)arg2;
    if (firstWord(args, length) != "reload") return;
    postStatus(&state->ui, "Reloading skin...");
    // Images and swatch colours are replaced under one hold of the render lock, so no frame is
    // drawn with a half-changed skin. If the lock is refused, nothing is reloaded.
    if (lockRender(state)) {
        reloadAllImages(&state->ui);
        swatchReadColours(&state->ui);
        unlockRender(state);
    }
    postStatus(&state->ui, "Reloading skin complete");
}

QRB_COMMAND(cmdArtSize) {
    (void)arg1, (void)arg2;
    long n = 0;
    if (!parseDecimal(firstWord(args, length), &n) || n < 0 || n > kArtSizeLast) return;
    // "15" gives a zoom of 1.5, and 0 gives 0.0, which is reported as disabled artwork.
    playlistPageSetZoom(state, static_cast<float>(n) * 0.1f);
    if (n == 0)
        postStatus(&state->ui, "art disabled");
    else
        postStatus(&state->ui, "artsize set to %i", static_cast<int>(n));
}

QRB_COMMAND(cmdMouse) {
    (void)arg1, (void)arg2;
    const std::string word = firstWord(args, length);
    // toggleCursorMode can only flip the mode, so it is called just when the hook's state differs
    // from the wish. Without this test, "on" would switch off a mouse that is already on.
    if ((word == "on" && !mHookGetState()) || (word == "off" && mHookGetState()))
        toggleCursorMode(state);
}

QRB_COMMAND(cmdDisplay) {
    (void)arg1, (void)arg2;
    const std::vector<std::string> words = splitWords(argText(args, length));
    if (words.empty()) return;
    if (words[0] == "restart") {
        postStatus(&state->ui, "reconnecting to display...");
        // The display is not touched here: the work is queued as an action, as it is for the
        // virtual device below.
        scheduleAction(state, kActionReconnectDisplay, 0);
    } else if (words[0] == "virtual" && words.size() > 1) {
        if (words[1] == "open") scheduleAction(state, kActionAddVirtualDevice, 0);
        if (words[1] == "close") scheduleAction(state, kActionRemoveVirtualDevice, 0);
    }
    // Signalled after the action is queued, so that whoever wakes on the event finds it there.
    eventSet(state->loop.tickEvent);
}

QRB_COMMAND(cmdSnapshot) {
    (void)arg1, (void)arg2;
    const std::string name = unquotePath(stripSpaces(argText(args, length)));
    kHookOff();
    snapshotTake(state, name.c_str());
}

QRB_COMMAND(cmdExit) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    consoleClose(state);
    if (consoleOf(state) != nullptr) consoleOf(state)->leaveRequested = 1;
}

// Unlike cmdExit this ends the program: both hooks go off, the video page is shown without an
// overlay, and the quit is requested. leaveRequested keeps the console from opening again
// meanwhile.
QRB_COMMAND(cmdQuit) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    kHookOff();
    mHookOff();
    showPage(state, kPageVideo);
    setOverlay(state, kPageNone);
    requestQuit(state, 100);
    if (consoleOf(state) != nullptr) consoleOf(state)->leaveRequested = 1;
}

QRB_COMMAND(cmdAbout) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    postStatus(&state->ui, " Originally designed around the touch input interface ");
    postStatus(&state->ui,
               " of a 480x272 USB touch panel, then ported to a 320x240 keyboard panel ");
    postStatus(&state->ui, " %s-%s ", kProgramName, kProgramVersion);
    postStatus(&state->ui, " libvlc v%s ", vlcVersion());
}

// Types the command names into the edit line as ": name(alias)  name  ". The leading colon
// matters: submitConsoleLine ignores lines that begin with it, so pressing enter on the list does
// not start a search.
QRB_COMMAND(cmdList) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    Console* console = consoleOf(state);
    if (console == nullptr) return;
    std::u16string line = u": ";
    for (const CommandEntry& entry : console->commands) {
        // Slots are filled in order, so the first unused one ends the list.
        if (!entry.inUse) break;
        line += entry.name;
        if (entry.alias[0] != 0) {
            line += u"(";
            line += entry.alias;
            line += u")";
        }
        line += u"  ";
    }
    editTypeText(&console->edit, line);
}
