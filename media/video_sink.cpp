#include "media/video_sink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "config/aspect.h"
#include "core/console_state.h"
#include "core/notify.h"
#include "core/pages.h"
#include "hook/hook.h"
#include "media/media_library.h"
#include "media/scale.h"
#include "media/video_convert.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"
#include "ui/notices.h"
#include "ui/picture_cache.h"

// The decoder's own picture: libvlc writes 4:2:0 planes at the stream's
// size here instead of scaling and converting each picture to 32-bit words
// itself, and the display callback averages them down into decodeFrame in
// one pass. Guarded by videoMutex.
struct PlanarSink {
    uint8_t* buffer = nullptr;
    size_t capacity = 0;
    PlanarPicture picture{};
    bool active = false;  // the decoder writes into `picture`'s planes
    VideoScaler* scaler = nullptr;
    // The media of the player the callbacks serve; the player holds it
    // while its pictures come.
    libvlc_media_t* media = nullptr;
};

namespace {

enum class Fit { Auto, Letterbox, Pillarbox, Crop, Copy };
struct AspectDrawing {
    Fit fit;
    double k;  // letterbox: height / width; pillarbox: width / height
};

// Mode 3 (1.433 : 1) is wider than 4:3, so it is drawn as the letterbox it
// is instead of a pillarbox wider than the panel.
const AspectDrawing kAspectDrawing[kAspectModeCount] = {
    {Fit::Auto, 0.0},
    {Fit::Letterbox, 0.5627462014631401},
    {Fit::Crop, 0.0},
    {Fit::Letterbox, 1.0 / 1.433},
    {Fit::Copy, 0.0},
    {Fit::Pillarbox, 1.25},
    {Fit::Pillarbox, 1.222},
    {Fit::Letterbox, 0.6666666666666666},
    {Fit::Letterbox, 0.625},
    {Fit::Letterbox, 0.6002400960384154},
    {Fit::Letterbox, 0.5405405405405405},
    {Fit::Letterbox, 0.45454545454545453},
    {Fit::Letterbox, 0.4291845493562232},
    {Fit::Letterbox, 0.4166666666666667},
};

constexpr double kCropTop = 0.072, kCropHeight = 0.858;

void clearFrame(Frame* frame) {
    std::memset(frame->pixels, 0, frame->bufferLength);
}

// 1 : 1 copy; frames of other sizes share their common top-left part.
void copyPicture(const Frame* from, Frame* to) {
    if (from->width == to->width && from->height == to->height && from->pitch == to->pitch) {
        std::memcpy(to->pixels, from->pixels, std::min(from->bufferLength, to->bufferLength));
        return;
    }
    const int rows = std::min(from->height, to->height);
    const size_t bytes = static_cast<size_t>(std::min(from->width, to->width)) * 4;
    for (int r = 0; r < rows; ++r) std::memcpy(frameRow(to, r), frameRow(from, r), bytes);
}

void drawFitted(const Frame* picture, Frame* panel, int x, int y, int w, int h) {
    clearFrame(panel);
    scaleNearest(picture, picture->width, picture->height, panel, x, y, w, h);
}

// Mode 0: fit the stream's own shape into the panel.
void drawAuto(PlayerSession* player, const Frame* picture, Frame* panel) {
    const int W = panel->width, H = panel->height;
    int sw = player->sourceWidth.load(), sh = player->sourceHeight.load();
    if (sw < 1 || sw > 4096) sw = W;
    if (sh < 1 || sh > 4096) sh = H;
    int dh = static_cast<int>(static_cast<float>(W * sh) / static_cast<float>(sw));
    int dw = W;
    if (dh > H) {
        dh = H;
        dw = static_cast<int>(static_cast<float>(sw * H) / static_cast<float>(sh));
    }
    const int x = dw >= W - 2 ? 0 : static_cast<int>((W - dw) * 0.5);
    const int y = dh >= H - 2 ? 0 : static_cast<int>((H - dh) * 0.5);
    if (dw >= W - 2 && dh >= H - 2)
        copyPicture(picture, panel);
    else
        drawFitted(picture, panel, x, y, dw, dh);
}

void drawPicture(AppState* state, const Frame* picture, Frame* panel) {
    const int W = panel->width, H = panel->height;
    const AspectDrawing& mode = kAspectDrawing[state->aspectMode];
    switch (mode.fit) {
        case Fit::Auto:
            drawAuto(state->player, picture, panel);
            break;
        case Fit::Letterbox:
            drawFitted(picture, panel, 0, static_cast<int>((H - W * mode.k) * 0.5), W,
                       static_cast<int>(W * mode.k));
            break;
        case Fit::Pillarbox:
            drawFitted(picture, panel, static_cast<int>((W - H * mode.k) * 0.5), 0,
                       static_cast<int>(H * mode.k), H);
            break;
        case Fit::Crop:
            lCopyAreaScaled(picture, panel, 0, static_cast<int>(picture->height * kCropTop),
                            picture->width, static_cast<int>(picture->height * kCropHeight), 0, 0,
                            W, H, 1);
            break;
        case Fit::Copy:
            copyPicture(picture, panel);
            break;
    }
}

bool overlayHidesDetails(PageId overlay) {
    return overlay == kPageClock || overlay == kPageImage || overlay == kPageMeta;
}

// Notes the page and overlay the audio background is now drawn under; true
// when they are not the ones it was last drawn under.
bool noteAudioDrawnFor(AppState* state, PageId page, PageId overlay) {
    const HistoryPair drawnFor = state->video.audioDrawnFor;
    state->video.audioDrawnFor = {page, overlay};
    return drawnFor.page != page || drawnFor.overlay != overlay;
}

void drawNoVideo(AppState* state, Frame* panel) {
    if (state->timing.activityArmed.load() == 0) {
        clearFrame(panel);
        return;
    }
    Frame* background = state->ui.audioBackground;
    if (background == nullptr) return;
    const PageId page = currentPage(state);
    const PageId overlay = currentOverlay(state);
    const bool mediaNotices = noticePending(mediaNoticeList(state));
    // The picture under the pages only changes when something is drawn over
    // it; otherwise two turns in nine are enough. A page or overlay that
    // just went away (the media controls timing out) is covered at once, or
    // its picture would stay on the panel after its controls stopped taking
    // taps.
    const bool changed = noteAudioDrawnFor(state, page, overlay);
    const bool copy = noticePending(state->ui.statusNotices) || mediaNotices ||
                      page != kPageVideo || overlayHidesDetails(overlay) || consoleIsOpen(state) ||
                      mHookGetState() || state->loop.frameCounter < 2 || changed;
    if (!copy) return;
    copyPicture(background, panel);
    // The Video page shows the playing track while audio plays without a
    // picture.
    if (page == kPageVideo && !overlayHidesDetails(overlay) && !mediaNotices)
        notifyTrackDetails(state, panel);
}

constexpr unsigned kPlaneAlign = 64;
// Decoders pad their pictures to whole blocks of 16 rows and columns at most.
constexpr int kPaddingLimit = 16;

unsigned alignUp(unsigned value) {
    return (value + kPlaneAlign - 1) / kPlaneAlign * kPlaneAlign;
}

VideoLayout layoutOfChroma(const char* chroma, bool* fullRange) {
    *fullRange = std::memcmp(chroma, "J420", 4) == 0;
    if (std::memcmp(chroma, "I420", 4) == 0 || *fullRange) return kVideoLayoutI420;
    if (std::memcmp(chroma, "NV12", 4) == 0) return kVideoLayoutNv12;
    return kVideoLayoutNone;
}

// Black in the picture's own levels.
void planarClear(PlanarSink* sink) {
    const PlanarPicture& p = sink->picture;
    if (sink->buffer == nullptr || p.layout == kVideoLayoutNone) return;
    const size_t chromaRows = static_cast<size_t>((p.height + 1) / 2);
    std::memset(const_cast<uint8_t*>(p.planes[0]), p.fullRange ? 0 : 16,
                static_cast<size_t>(p.pitches[0]) * static_cast<size_t>(p.height));
    for (int k = 1; k < 3; ++k)
        if (p.planes[k] != nullptr)
            std::memset(const_cast<uint8_t*>(p.planes[k]), 128,
                        static_cast<size_t>(p.pitches[k]) * chromaRows);
}

// Lays out the planes of a width x height picture in the sink's buffer and
// tells libvlc their pitches and rows; false without memory.
bool planarPrepare(PlanarSink* sink, VideoLayout layout, bool fullRange, unsigned width,
                   unsigned height, unsigned* pitches, unsigned* lines) {
    const unsigned cw = (width + 1) / 2, ch = (height + 1) / 2;
    const bool nv12 = layout == kVideoLayoutNv12;
    const unsigned lumaPitch = alignUp(width), chromaPitch = alignUp(nv12 ? 2 * cw : cw);
    const size_t lumaBytes = size_t(lumaPitch) * height, chromaBytes = size_t(chromaPitch) * ch;
    const size_t total = alignUp(static_cast<unsigned>(lumaBytes + chromaBytes * (nv12 ? 1 : 2)));
    if (sink->scaler == nullptr) sink->scaler = videoScalerNew();
    if (sink->scaler == nullptr) return false;
    if (sink->capacity < total) {
        std::free(sink->buffer);
        sink->buffer = static_cast<uint8_t*>(std::aligned_alloc(kPlaneAlign, total));
        sink->capacity = sink->buffer != nullptr ? total : 0;
        if (sink->buffer == nullptr) return false;
    }
    PlanarPicture& p = sink->picture;
    p.planes[0] = sink->buffer;
    p.planes[1] = sink->buffer + lumaBytes;
    p.planes[2] = nv12 ? nullptr : sink->buffer + lumaBytes + chromaBytes;
    p.pitches[0] = static_cast<int32_t>(lumaPitch);
    p.pitches[1] = p.pitches[2] = static_cast<int32_t>(chromaPitch);
    p.width = static_cast<int32_t>(width);
    p.height = static_cast<int32_t>(height);
    p.layout = layout;
    p.matrix = videoMatrixForSize(p.width, p.height);
    p.fullRange = fullRange;
    pitches[0] = lumaPitch;
    lines[0] = height;
    for (int k = 1; k < (nv12 ? 2 : 3); ++k) {
        pitches[k] = chromaPitch;
        lines[k] = ch;
    }
    planarClear(sink);
    return true;
}

}  // namespace

void* onVideoLock(void* user, void** planes) {
    MediaCallbackScope scope;
    AppState* state = static_cast<AppState*>(user);
    mutexLock(state->video.mutex);
    const PlanarSink* sink = state->video.planar;
    if (sink != nullptr && sink->active) {
        for (int k = 0; k < 3; ++k) planes[k] = const_cast<uint8_t*>(sink->picture.planes[k]);
    } else {
        planes[0] = state->video.decodePixels;
    }
    return nullptr;
}

unsigned onVideoFormat(void** user, char* chroma, unsigned* width, unsigned* height,
                       unsigned* pitches, unsigned* lines) {
    MediaCallbackScope scope;
    AppState* state = static_cast<AppState*>(*user);
    PlayerSession* player = state->player;
    mutexLock(state->video.mutex);
    if (state->video.planar == nullptr) state->video.planar = new (std::nothrow) PlanarSink();
    PlanarSink* sink = state->video.planar;
    bool fullRange = false;
    const VideoLayout layout = layoutOfChroma(chroma, &fullRange);
    // The decoder offers its planes padded to whole blocks (720 x 578 for
    // 720 x 576); asked for that size, libvlc would scale each picture by
    // those rows. Asked for the stream's own size it copies without.
    unsigned trackWidth = 0, trackHeight = 0;
    if (layout != kVideoLayoutNone && sink != nullptr &&
        vlcMediaVideoTrackSize(sink->media, &trackWidth, &trackHeight) && trackWidth <= *width &&
        trackHeight <= *height && *width - trackWidth < static_cast<unsigned>(kPaddingLimit) &&
        *height - trackHeight < static_cast<unsigned>(kPaddingLimit)) {
        *width = trackWidth;
        *height = trackHeight;
    }
    const bool planar = sink != nullptr && layout != kVideoLayoutNone && *width >= 2 &&
                        *height >= 2 && *width <= 8192 && *height <= 8192 &&
                        planarPrepare(sink, layout, fullRange, *width, *height, pitches, lines);
    if (sink != nullptr) sink->active = planar;
    if (!planar) {
        // Any other picture (a visualisation's, 10-bit or 4:4:4 video)
        // libvlc turns into 32-bit words at the frame's size itself.
        std::memcpy(chroma, "RV32", 4);
        *width = static_cast<unsigned>(player->videoWidth);
        *height = static_cast<unsigned>(player->videoHeight);
        pitches[0] = *width * 4;
        lines[0] = *height;
    }
    mutexUnlock(state->video.mutex);
    return 1;
}

void onVideoCleanup(void* user) {
    MediaCallbackScope scope;
    AppState* state = static_cast<AppState*>(user);
    mutexLock(state->video.mutex);
    if (state->video.planar != nullptr) state->video.planar->active = false;
    mutexUnlock(state->video.mutex);
}

void onVideoUnlock(void* user, void* picture, void* const* planes) {
    MediaCallbackScope scope;
    (void)picture;
    (void)planes;
    mutexUnlock(static_cast<AppState*>(user)->video.mutex);
}

void onVideoDisplay(void* user, void* picture) {
    MediaCallbackScope scope;
    (void)picture;
    AppState* state = static_cast<AppState*>(user);
    // A planar picture is averaged into decodeFrame here, on the thread that
    // has just written it, while its rows are still in this core's cache.
    mutexLock(state->video.mutex);
    const PlanarSink* sink = state->video.planar;
    if (sink != nullptr && sink->active && state->video.decodeFrame != nullptr) {
        // The decoder's planes may be a few rows or columns larger than the
        // picture; those are left out once the stream's size is known.
        PlanarPicture shown = sink->picture;
        const PlayerSession* player = state->player;
        const int sw = player != nullptr ? player->sourceWidth.load() : 0;
        const int sh = player != nullptr ? player->sourceHeight.load() : 0;
        if (sw > 0 && sw <= shown.width && shown.width - sw < kPaddingLimit) shown.width = sw;
        if (sh > 0 && sh <= shown.height && shown.height - sh < kPaddingLimit) shown.height = sh;
        videoConvert(sink->scaler, &shown, state->video.decodeFrame);
    }
    mutexUnlock(state->video.mutex);
    eventSet(state->video.frameReadyEvent);
}

bool videoSinkUsable(AppState* state, PlayerSession* player) {
    const Frame* frame = state->video.decodeFrame;
    if (frame == nullptr || state->video.decodePixels == nullptr || state->video.mutex == nullptr ||
        state->video.frameReadyEvent == nullptr || player->videoWidth <= 0 ||
        player->videoHeight <= 0)
        return false;
    return frame->width == player->videoWidth && frame->height == player->videoHeight &&
           frame->pitch == player->videoWidth * 4;
}

void videoSinkInstall(AppState* state, PlayerSession* player) {
    if (mutexLock(state->video.mutex)) {
        if (state->video.planar == nullptr) state->video.planar = new (std::nothrow) PlanarSink();
        if (state->video.planar != nullptr) state->video.planar->media = player->media;
        mutexUnlock(state->video.mutex);
    }
    vlcVideoSetCallbacks(player, onVideoLock, onVideoUnlock, onVideoDisplay, state);
    vlcVideoSetFormatCallbacks(player, onVideoFormat, onVideoCleanup);
}

bool videoSinkPlanarSize(AppState* state, int* width, int* height) {
    *width = *height = 0;
    if (state->video.mutex == nullptr || !mutexLock(state->video.mutex)) return false;
    const PlanarSink* sink = state->video.planar;
    const bool planar = sink != nullptr && sink->active;
    if (planar) {
        *width = sink->picture.width;
        *height = sink->picture.height;
    }
    mutexUnlock(state->video.mutex);
    return planar;
}

void videoSinkRelease(AppState* state) {
    PlanarSink* sink = state->video.planar;
    if (sink == nullptr) return;
    videoScalerFree(sink->scaler);
    std::free(sink->buffer);
    delete sink;
    state->video.planar = nullptr;
}

void clearVideoFrames(AppState* state) {
    if (state->video.mutex == nullptr || !mutexLock(state->video.mutex)) return;
    if (state->video.decodeFrame != nullptr) clearFrame(state->video.decodeFrame);
    if (state->video.displayFrame != nullptr) clearFrame(state->video.displayFrame);
    if (state->video.planar != nullptr) planarClear(state->video.planar);
    mutexUnlock(state->video.mutex);
}

void drawVideo(AppState* state, Frame* panel) {
    PlayerSession* player = state->player;
    if (panel == nullptr || panel->pixels == nullptr || player == nullptr) return;
    // Audio shows a picture only while its visualisation draws one.
    const bool picture = state->audioOnly == 0 || player->visualActive.load() != 0;
    if (!picture) {
        drawNoVideo(state, panel);
        return;
    }
    const Frame* display = state->video.displayFrame;
    if (display == nullptr || display->pixels == nullptr) return;
    if (state->aspectMode >= 0 && state->aspectMode < kAspectModeCount)
        drawPicture(state, display, panel);
    if (state->swapRedBlue) swapRedBlue(panel);
}

void videoBackgroundKey(AppState* state, const Frame* panel, PictureKey* key) {
    PlayerSession* player = state->player;
    const bool picture =
        state->audioOnly == 0 || player == nullptr || player->visualActive.load() != 0;
    // A moving picture, and the Video page's own turns (drawn in part,
    // with the playing track's details), are not told by a key.
    const PageId page = currentPage(state);
    if (picture || panel == nullptr || page == kPageVideo) {
        pictureKeyUnknown(key);
        return;
    }
    if (state->timing.activityArmed.load() == 0) {
        pictureKeyAdd(key, 0);  // cleared
        return;
    }
    const Frame* background = state->ui.audioBackground;
    if (background == nullptr) {
        // Nothing is painted: the pages draw over whatever the frame held.
        pictureKeyUnknown(key);
        return;
    }
    pictureKeyAdd(key, reinterpret_cast<uintptr_t>(background));
    // A turn that copies the picture instead of drawing it still stands
    // for a background drawn under this page and overlay.
    noteAudioDrawnFor(state, page, currentOverlay(state));
}

void videoTakePicture(AppState* state) {
    PlayerSession* player = state->player;
    if (player == nullptr || !player->mediaReady || !state->loop.running.load()) return;
    if (player->playState <= kPlayStopped || player->playState == kPlayPaused) return;
    if (!eventWait(state->video.frameReadyEvent, 1) || !state->loop.running.load()) return;
    videoCopyPicture(state);
}

void videoCopyPicture(AppState* state) {
    if (state->video.decodePixels == nullptr || state->video.displayPixels == nullptr) return;
    if (!mutexLock(state->video.mutex)) return;
    std::memcpy(state->video.displayPixels, state->video.decodePixels, state->video.bytes);
    mutexUnlock(state->video.mutex);
}
