// The console over the panel while it takes the keyboard: the edit line,
// four count badges and the library caption.
#include "console/console_internal.h"
#include "core/pages.h"
#include "hook/hook.h"
#include "pixlane/pixlane.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {
// Console colours of the skin (the media control page's swatch block).
enum : int {
    kColourEditText = 4,
    kColourBadgeBox = 5,
    kColourCaptionText = 6,
    kColourCaptionShade = 7,
};
constexpr int kEditX = 33, kEditY = 70;
constexpr int kBadgeY = 54;
constexpr int kBadgeOffsets[4] = {210, 150, 90, 30};  // from the frame's right edge
constexpr int kCaptionInset = 4;

// The page is fixed, so the console takes its colours from kPagePrimaryControl whichever page it
// is drawn over.
uint32_t colour(AppState* state, int entry) {
    return swatchColour(&state->ui, kPagePrimaryControl, entry);
}

void drawCaptionBox(AppState* state, Frame* frame) {
    PlaylistManager* manager = state->library.playlists;
    const int total = manager != nullptr ? playlistManagerGetTotal(manager) : 0;
    if (total < 1) return;
    char name[kTextMax] = "";
    Playlist* displayed = consoleDisplayed(state);
    if (displayed != nullptr) playlistGetName(displayed, name, sizeof name);
    int tags = 0;
    if (tagStoreLock(state->library.tagStore)) {
        tags = static_cast<int>(tagRecordCount(state->library.tagStore));
        tagStoreUnlock(state->library.tagStore);
    }
    PixLib* lib = frame->lib;
    const char* format = " %s [%i/%i (%i)] (%i) ";
    int w = 0, h = 0;
    lGetTextMetrics(lib, kPixFontList, 0, &w, &h, format, name, state->library.playingPlaylist + 1,
                    state->library.displayedPlaylist + 1, total, tags);
    int x = frame->width - kCaptionInset - w;
    if (x < 0) x = 0;
    int y = frame->height - kCaptionInset - h;
    // The Playlist page has a caption of its own in that corner (while the
    // cursor is not hooked): this one goes right above it.
    if (currentPage(state) == kPagePlaylist && !mHookGetState()) y -= h + kCaptionInset;
    setTextShade(lib, colour(state, kColourCaptionShade));
    lSetForegroundColour(lib, colour(state, kColourCaptionText));
    lPrintf(frame, x, y, kPixFontList, 0, format, name, state->library.playingPlaylist + 1,
            state->library.displayedPlaylist + 1, total, tags);
    clearTextEffect(lib);
}
}  // namespace

int consoleDraw(AppState* state, Frame* frame) {
    Console* console = state->console.record;
    if (console == nullptr || frame == nullptr) return 0;
    PixLib* lib = frame->lib;
    const uint32_t foreground = lGetForegroundColour(lib);

    EditBox* box = &console->edit;
    const int viewStart = editSnapshot(box);
    lSetCharacterEncoding(lib, kPixEncodingUtf16);
    lSetForegroundColour(lib, colour(state, kColourEditText));
    const int bottom = drawEditBox(box, frame, kEditX, kEditY, box->display, viewStart);
    lSetCharacterEncoding(lib, kPixEncodingUtf8);

    Playlist* displayed = consoleDisplayed(state);
    Playlist* playing =
        playlistManagerGet(state->library.playlists, state->library.playingPlaylist);
    const int numbers[4] = {playlistGetCount(displayed), viewSelected(displayed) + 1,
                            viewPlaying(playing) + 1, editLength(box)};
    for (int i = 0; i < 4; ++i)
        drawCountBadge(frame, frame->width - kBadgeOffsets[i], kBadgeY, numbers[i],
                       colour(state, kColourBadgeBox));
    drawCaptionBox(state, frame);
    lSetForegroundColour(lib, foreground);
    return bottom;
}
