#include "pages/media_control_page.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/cursor_mode.h"
#include "core/page_draw.h"
#include "core/pages.h"
#include "hook/hook.h"
#include "media/media_library.h"
#include "media/media_open.h"
#include "media/player_session.h"
#include "media/track_steps.h"
#include "media/vlc_ops.h"
#include "pages/meta_page.h"
#include "pages/track_details.h"
#include "playlist/playlist.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/image_cache.h"
#include "ui/notices.h"
#include "ui/swatch.h"

namespace {
constexpr int kTimeFont = kPixFontList;

// Swatch colours of this page.
enum {
    // Indices into the swatch of kPagePrimaryControl. The chapter marks use indices 0 and 1 of the
    // same swatch directly.
    kColourTooltipText = 13,
    kColourTooltipBack = 14,
    kColourTooltipEdge = 15,
    kColourTimeText = 10,
    kColourTimeBack = 11,
    kColourSeparator = 12,
};

struct McButton {
    // Handed to mediaControlHandler and also the index in the control list, so the row order in
    // kButtons is free to follow placement.
    int32_t id;
    const char* image;
    // Only the starting state, and it counts only if the image loads. Rows that start false, such
    // as pause, need a later call to show them.
    bool enabled;
    bool repeat;
    int effect;
    bool shadow;
};

// In the order they are made: later positions refer to earlier controls.
const McButton kButtons[] = {
    {kMcMouseHook, "media/mhook.png", false, false, kEffectNone, true},
    {kMcHandOff, "media/launchvlc.png", false, false, kEffectScatter, true},
    {kMcCodec, "media/escodec.png", false, false, kEffectNone, true},
    {kMcTime, "timestamp.png", true, false, kEffectNone, true},
    {kMcPrevious, "media/skip_backward.png", true, false, kEffectScatter, true},
    {kMcPlay, "media/play.png", true, false, kEffectNone, true},
    {kMcPause, "media/pause.png", false, false, kEffectNone, true},
    {kMcStop, "media/stop.png", true, false, kEffectPulse, true},
    {kMcNext, "media/skip_forward.png", true, false, kEffectScatter, true},
    {kMcOpen, "media/open.png", true, false, kEffectNone, true},
    {kMcShelf, "media/playlist1.png", true, false, kEffectNone, true},
    {kMcMeta, "media/metasm.png", false, false, kEffectNone, true},
    {kMcGuide, "media/dvb.png", false, false, kEffectNone, true},
    {kMcPosition, "media/trackpos.png", true, true, kEffectNone, true},
    {kMcExit, "media/exitsm.png", true, false, kEffectScatter, true},
    {kMcClock, "media/clk.png", false, false, kEffectScatter, true},
    {kMcHome, "media/home.png", true, false, kEffectNone, true},
    {kMcFastForward, "media/fast_forward.png", true, false, kEffectPulse, true},
    {kMcRewind, "media/rewind.png", true, false, kEffectPulse, true},
    {kMcChapterPrevious, "media/chapterprev.png", false, false, kEffectPulse, true},
    {kMcChapterNext, "media/chapternext.png", false, false, kEffectPulse, true},
    {kMcKnob, "media/tracktip.png", true, true, kEffectNone, true},
    {kMcVolumeFill, "volume.png", true, true, kEffectNone, true},
    {kMcChapters, "media/chapters.png", false, false, kEffectNone, true},
    {kMcVolumeBase, "volumebase.png", true, true, kEffectNone, false},
};

MediaControlData* mcData(AppState* state) {
    return static_cast<MediaControlData*>(pageData(state, kPagePrimaryControl));
}

// Where a control goes on a W x H frame; controls placed earlier are read
// back from the list.
void placeButton(ControlList* list, Control* c, int32_t id, int W, int H) {
    const int w = controlWidth(c);
    const int h = controlHeight(c);
    // Ids are indices, so at[kMcPosition] is the position bar whatever the making order. A control
    // that reads another's place needs its row below that one in kButtons.
    const Control* at = list->controls;
    switch (id) {
        case kMcMouseHook:
            moveControl(c, 0, 0);
            break;
        case kMcHandOff:
            moveControl(c, controlRight(list, kMcMouseHook) + 6, 0);
            break;
        case kMcCodec:
        case kMcMeta:
        case kMcGuide:
        case kMcHome:
            moveControl(c, W - w - 1, 0);
            break;
        case kMcTime:
            moveControl(c, std::abs(static_cast<int>((w - W) * 0.5)), 4);
            break;
        case kMcPrevious:
            moveControl(c, 0, 175);
            break;
        case kMcPlay:
        case kMcPause:
            moveControl(c, 64, 175);
            break;
        case kMcStop:
            moveControl(c, 128, 175);
            break;
        case kMcNext:
            moveControl(c, 192, 175);
            break;
        case kMcOpen:
            moveControl(c, 256, 175);
            break;
        case kMcShelf:
            moveControl(c, 6, (H - h) / 2 + 6);
            break;
        case kMcPosition:
            moveControl(c, static_cast<int>(std::abs(W - w) * 0.5), 44);
            break;
        case kMcExit:
            moveControl(c, (W - w) / 2, controlBottom(list, kMcPosition) + 4);
            break;
        case kMcClock:
            moveControl(c, controlX(&at[kMcMeta]) - w - 6, 0);
            break;
        case kMcFastForward:
            // Mirrors the rewind offset around the centred exit button. With W 480 and all three
            // 40 wide, rewind starts at 172, exit at 220 and fast forward at 268, which leaves 8
            // columns between neighbours.
            moveControl(c, w + (W - w) / 2 + 8, controlY(&at[kMcPosition]) + 20);
            break;
        case kMcRewind:
            moveControl(c, static_cast<int>((W - w) * 0.5) - w - 8,
                        controlY(&at[kMcPosition]) + 20);
            break;
        case kMcChapterPrevious:
            moveControl(c, controlX(&at[kMcRewind]) - w - 4, controlY(&at[kMcPosition]) + 20);
            break;
        case kMcChapterNext:
            moveControl(c, controlRight(list, kMcFastForward) + 5, controlY(&at[kMcPosition]) + 20);
            break;
        case kMcKnob:
            moveControl(c, controlX(&at[kMcPosition]), controlY(&at[kMcPosition]) - 4);
            break;
        case kMcVolumeFill:
        case kMcVolumeBase:
            moveControl(c, std::abs(W - w) - 8, std::abs(H - h) / 2);
            break;
        case kMcChapters:
            moveControl(c, controlX(&at[kMcVolumeFill]) - w - 6, (H - h) / 2 + 8);
            break;
        default:
            break;
    }
}

// Starts or resumes playback. A loaded track goes straight to playerPlay; without one, the
// selected entry of the displayed playlist is played. An empty playlist also ends in playerPlay,
// as it has no entry to start.
void playButton(AppState* state) {
    PlayerSession* player = state->player;
    if (player->playState.load() == kPlayPlaying) return;
    // The list on display becomes the playing one, even when a loaded track is merely resumed. The
    // early return above keeps a running track from changing lists.
    state->library.playingPlaylist = state->library.displayedPlaylist;
    Playlist* playlist = mediaPlayingPlaylist(state);
    if (playlist == nullptr) return;
    if (player->media == nullptr || player->mediaPlayer == nullptr) {
        if (playlistGetCount(playlist) > 0) {
            int selected = 0;
            if (playlistLock(playlist)) {
                if (playlist->view != nullptr) {
                    // No selection counts as the first entry, and that is written back so the view
                    // agrees with the entry that starts.
                    if (playlist->view->selected < 0) playlist->view->selected = 0;
                    selected = playlist->view->selected;
                }
                playlistUnlock(playlist);
            }
            playEntry(state, playlist, selected);
            return;
        }
    }
    playerPlay(player);
}

// Position is a fraction of the track, so the step scales with length: kMcSeekStep of 0.004 is 4
// seconds in a track of 1000 seconds and 24 in one of 6000.
void seekBy(PlayerSession* player, float step) {
    if (player->playState.load() == kPlayStopped) return;
    playerSeek(player, playerGetPosition(player) + step);
}

// The mouse goes back to the desktop.
void mouseControlOff(AppState* state) {
    // Takes the button away at once. mediaControlRender later sets it from mHookGetState, so the
    // hook has to be uninstalled too or the button would come back.
    disableControl(&state->ui, kPagePrimaryControl, kMcMouseHook);
    cursorModeLeave(state);
    mHookUninstall();
}

// The top-right corner of the tooltip box points down at the cursor.
void drawTooltip(AppState* state, Frame* frame, const Control* bar) {
    const int x8 = controlX(bar), y8 = controlY(bar);
    const int w8 = controlWidth(bar), h8 = controlHeight(bar);
    const int cx = state->cursor.x, cy = state->cursor.y;
    const int d = cx - 6;
    if (!(x8 < d && d < x8 + w8 && y8 < cy && cy < y8 + h8)) return;
    // Same mapping as mediaControlPositionAt, so the tooltip shows the time a press there would
    // seek to. For a bar at 20, 408 wide, with the cursor at 228, f is 200 / 400 = 0.5, or 300
    // seconds of a 600 second track.
    const float f = (static_cast<float>(cx - x8) - 8) / static_cast<float>(w8 - 8);
    // Positions outside 0..1 hide the tooltip instead of being clamped. The negated test also
    // turns away NaN, which a bar 8 wide can give as 0 / 0.
    if (!(f >= 0.0f && f <= 1.0f)) return;
    char when[64];
    const int64_t length = state->player->lengthSec.load();
    if (formatSeconds(static_cast<int64_t>(f * static_cast<float>(length)), when, sizeof when) == 0)
        return;
    PixLib* lib = frame->lib;
    const uint32_t text = swatchColour(&state->ui, kPagePrimaryControl, kColourTooltipText);
    const uint32_t back = swatchColour(&state->ui, kPagePrimaryControl, kColourTooltipBack);
    const uint32_t edge = swatchColour(&state->ui, kPagePrimaryControl, kColourTooltipEdge);
    lSetForegroundColour(lib, text);
    lSetBackgroundColour(lib, back);
    Frame* label = lNewString(lib, kPixFormatVideo, 0, kTimeFont, " %s", when);
    if (label == nullptr) return;
    const int tw = label->width, th = label->height;
    // Puts the middle of the label at cx - 6 + 4, so the pointer under it stands 2 columns left of
    // the cursor.
    const int left = d - tw / 2 + 4;
    const int top = y8 - h8 + 1;
    const int right = left + tw - 1, bottom = top + th - 1;
    lDrawImage(label, frame, left, top);
    // The outline needs only the saved tw and th, so the label can go now.
    lDeleteFrame(label);
    // Outline with rounded corners, broken at the bottom centre by the pointer.
    const int mid = left + tw / 2;
    lDrawLine(frame, left + 1, top - 1, right - 1, top - 1, edge);
    lDrawLine(frame, left - 1, top + 1, left - 1, bottom - 1, edge);
    lDrawLine(frame, right + 1, top + 1, right + 1, bottom - 1, edge);
    lDrawLine(frame, left + 1, bottom + 1, mid - 4, bottom + 1, edge);
    lDrawLine(frame, mid + 4, bottom + 1, right - 1, bottom + 1, edge);
    frame->ops->setPixel(frame, left, top, edge);
    frame->ops->setPixel(frame, right, top, edge);
    frame->ops->setPixel(frame, left, bottom, edge);
    frame->ops->setPixel(frame, right, bottom, edge);
    // Fills the gap in the bottom line with the label's background first; the two slanting lines
    // then draw its sides over the fill and meet at bottom + 5.
    lDrawTriangleFilled(frame, mid - 3, bottom + 1, mid + 3, bottom + 1, mid, bottom + 4, back);
    lDrawLine(frame, mid - 4, bottom + 1, mid, bottom + 5, edge);
    lDrawLine(frame, mid + 4, bottom + 1, mid, bottom + 5, edge);
}

void drawTime(AppState* state, Frame* frame, const Control* pill) {
    char time[140];
    mediaControlTimeText(state->player, time, sizeof time);
    PixLib* lib = frame->lib;
    lSetCharacterEncoding(lib, kPixEncodingLatin1);
    lSetForegroundColour(lib, swatchColour(&state->ui, kPagePrimaryControl, kColourTimeText));
    lSetBackgroundColour(lib, swatchColour(&state->ui, kPagePrimaryControl, kColourTimeBack));
    Frame* text = lNewString(lib, kPixFormatVideo, 0, kTimeFont, "%s", time);
    // Restored before the null test, so that a failed string does not leave Latin-1 set for text
    // drawn later with this library.
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    if (text == nullptr) return;
    // Centred on the height of the pill, then one row up: a text 20 high on a pill 32 high at y 4
    // lands at 9.
    const int top = (controlHeight(pill) - text->height) / 2 + controlY(pill) - 1;
    lDrawImage(text, frame, (frame->width - text->width) / 2, top);
    lDeleteFrame(text);
}

// 5. A mark on the position bar at every chapter of the playing title, the
// span of the chapter playing now filled; that chapter becomes the current one.
void drawChapterMarks(AppState* state, Frame* frame, const Control* bar) {
    StreamInfo* info = &state->player->info;
    ChapterState* chapters = &info->chapters;
    const int64_t length = state->player->lengthSec.load();
    // length is a divisor below, so zero or less has to stop here.
    if (chapters->titleCount.load() == 0 || chapters->chapterCount.load() == 0 || length <= 0)
        return;
    const int title = chapters->currentTitle.load();
    // The index is checked against titleListCount, the bound used for titles, and not against
    // titleCount.
    if (title < 0 || title >= chapters->titleListCount) return;
    const TitleInfo& t = chapters->titles[title];
    const int x8 = controlX(bar), y8 = controlY(bar), w8 = controlWidth(bar);
    const float playedSec = static_cast<float>(length) * state->player->position.load();
    const uint32_t markColour = swatchColour(&state->ui, kPagePrimaryControl, 0);
    // The end used for the last chapter, which no later mark closes. It is one column before x8 +
    // w8 - 4, where the formula below puts the end of the track.
    int spanStart = 0, spanEnd = x8 + w8 - 5;
    bool inSpan = false, spanClosed = false;
    for (int i = 0; i < t.chapterCount; ++i) {
        const int64_t sec = t.chapters[i].startUs / 1000000;
        // Spreads the track over w8 - 12 columns from x8 + 8. With x8 10, w8 412 and 1000 seconds,
        // a chapter at 250 seconds lands on 400 / 1000 * 250 + 18 = 118.
        const int x = static_cast<int>(static_cast<float>(w8 - 12) / static_cast<float>(length) *
                                           static_cast<float>(sec) +
                                       static_cast<float>(x8 + 8));
        lDrawLine(frame, x, y8 + 6, x, y8 + 11, markColour);
        if (spanClosed) continue;
        // Needs chapters in rising start order: each one already begun replaces the one before,
        // and the first not yet begun closes the span. With starts 0, 300 and 600 and 400 seconds
        // played, chapter 1 becomes current and is filled up to one column before chapter 2's
        // mark. At 0 seconds played no chapter qualifies, so currentChapter keeps its value.
        if (static_cast<float>(sec) < playedSec) {
            chapters->currentChapter.store(i);
            spanStart = x;
            inSpan = true;
        } else if (inSpan) {
            spanEnd = x - 1;
            spanClosed = true;
        }
    }
    // spanStart 0 means that no chapter has begun; the second test drops a span too narrow to
    // fill.
    if (spanStart != 0 && spanStart < spanEnd)
        lDrawRectangleFilled(frame, spanStart, y8 + 6, spanEnd, y8 + 11,
                             swatchColour(&state->ui, kPagePrimaryControl, 1));
}

void drawList(AppState* state, Frame* frame, Control* from, int count) {
    if (count <= 0) return;
    drawPageControls(state, from, count, frame, kHoverWithoutOverlay);
}
}  // namespace

void mediaControlTimeText(const PlayerSession* player, char* text, size_t size) {
    const int64_t length = player->lengthSec.load();
    const float position = player->position.load();
    char elapsed[64], total[64];
    // The fraction of a second is cut off: length 245 at position 0.5 is 122.5 seconds, shown as
    // "2:02/4:05".
    formatSeconds(static_cast<int64_t>(static_cast<float>(length) * position), elapsed,
                  sizeof elapsed);
    formatSeconds(length, total, sizeof total);
    // If either part is empty both are replaced, so half a text is never shown.
    if (elapsed[0] != '\0' && total[0] != '\0')
        std::snprintf(text, size, "%s/%s", elapsed, total);
    else
        std::snprintf(text, size, "0:00/0:00");
}

int mediaControlVolumeAt(int y, int h) {
    // 1 - h is the divisor below, so a height of 1 has to be answered first.
    if (h == 1) return 100;
    // The slope is negative because y grows downwards. With h 101, y 1 gives 100, y 51 gives 50
    // and y 101 gives 0.
    const int v =
        static_cast<int>(static_cast<float>(y - 1) * (100.0f / static_cast<float>(1 - h)) + 100.0f);
    return v < 0 ? 0 : (v > 100 ? 100 : v);
}

float mediaControlPositionAt(int x, int w) {
    if (w <= 8) return 0.0f;
    // With w 408, x 208 gives 200 / 400 = 0.5. Columns left of 8 come out negative and are clamped
    // to 0.
    const float p = static_cast<float>(x - 8) / static_cast<float>(w - 8);
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

// Chooses the action by id alone. The cases for the browser, shelf, config, chapter, guide and
// codec pages do nothing while their page is not open.
int mediaControlHandler(InputEvent* event, Control* control, int32_t id, int32_t kind,
                        AppState* state) {
    (void)kind;
    PlayerSession* player = state->player;
    switch (id) {
        case kMcPlay:
            playButton(state);
            break;
        case kMcPause:
            playerTogglePause(player);
            break;
        case kMcStop:
            playerStop(player);
            break;
        case kMcPrevious:
            trackStepPrevious(state);
            break;
        case kMcNext:
            trackStepNext(state);
            break;
        case kMcRewind:
            seekBy(player, -kMcSeekStep);
            break;
        case kMcFastForward:
            seekBy(player, kMcSeekStep);
            break;
        // Navigation closes the console (and its keyboard hook) on its own.
        case kMcExit:
            setOverlay(state, kPageExit);
            break;
        case kMcPosition: {
            const int32_t play = player->playState.load();
            // Unlike seekBy, this also turns away an ended track.
            if (play == kPlayStopped || play == kPlayEnded) break;
            playerSeek(player, mediaControlPositionAt(event->x, controlWidth(control)));
            showPage(state, kPagePrimaryControl);
            break;
        }
        case kMcVolumeBase:
        case kMcVolumeFill: {
            // Base and fill share this case; the height is taken from the fill whichever was
            // pressed, so the scale stays the same.
            const Control* fill = controlAt(&state->ui, kPagePrimaryControl, kMcVolumeFill);
            if (player->playState.load() > kPlayStopped)
                playerSetVolume(player, mediaControlVolumeAt(event->y, controlHeight(fill)));
            showPage(state, kPagePrimaryControl);
            break;
        }
        case kMcKnob:
            // The only case that returns 1; a press on the knob does nothing else here.
            return 1;
        case kMcOpen:
            if (!pageIsOpen(state, kPageBrowser)) break;
            // Cleared first, so that no overlay is left over the browser.
            setOverlay(state, kPageNone);
            showPage(state, kPageBrowser);
            break;
        case kMcShelf:
            if (pageIsOpen(state, kPagePlaylistsShelf)) showPage(state, kPagePlaylistsShelf);
            break;
        case kMcTime:
            if (!pageIsOpen(state, kPageConfig)) break;
            setOverlay(state, kPageNone);
            showPage(state, kPageConfig);
            break;
        case kMcChapters:
            if (pageIsOpen(state, kPageChapter)) showPage(state, kPageChapter);
            break;
        case kMcClock:
            setOverlay(state, kPageClock);
            break;
        case kMcHome:
            showPage(state, kPageAccess);
            break;
        case kMcMeta: {
            // currentPage has to be read before showPage changes it. The meta page makes the same
            // choice from previousPage, so that both land on one playlist.
            Playlist* playlist =
                trackDetailsPlaylist(state, currentPage(state) == kPagePrimaryControl);
            const int playing = mediaPlayingIndex(playlist);
            // Set before the page is shown, so that its first drawing has the right entry. A
            // negative playing index becomes 0, the first entry.
            metaPageSetEntry(state, playing > 0 ? playing : 0);
            showPage(state, kPageMeta);
            break;
        }
        case kMcGuide:
            if (pageIsOpen(state, kPageProgramGuide)) showPage(state, kPageProgramGuide);
            break;
        case kMcCodec:
            if (pageIsOpen(state, kPageCodecInfo)) showPage(state, kPageCodecInfo);
            break;
        case kMcMouseHook:
            mouseControlOff(state);
            break;
        case kMcChapterNext:
            vlcPlayerNextChapter(player);
            break;
        case kMcChapterPrevious:
            vlcPlayerPreviousChapter(player);
            break;
        case kMcHandOff:
            handOff(state);
            break;
        default:
            break;
    }
    return 0;
}

int32_t mediaControlOpen(AppState* state, Frame* frame, void* data) {
    MediaControlData* mc = static_cast<MediaControlData*>(data);
    ControlList* list = createControlList(&state->ui, kPagePrimaryControl, kMcControlCount);
    if (list == nullptr) return 0;
    // The shadow colour is taken from the playlist page's swatch, as the meta page does too, not
    // from this page's own.
    const uint32_t shadow = swatchColour(&state->ui, kPagePlaylist, 1);
    for (const McButton& b : kButtons) {
        Control* c = controlAt(&state->ui, kPagePrimaryControl, b.id);
        // A button whose image is missing stays hidden: it has no size.
        const bool loaded = (loadControlImages(&state->ui, c, b.image, nullptr) & 1) != 0;
        setControl(c, b.id, b.enabled && loaded, b.repeat, b.effect, mediaControlHandler);
        if (b.shadow) setHoverShadow(c, shadow, 2, 1, 1);
        if (b.id == kMcShelf) setBackdrop(c, 6);
        // Comes last in the loop: it needs the size of the images just loaded, and later rows may
        // read this control's place.
        placeButton(list, c, b.id, frame->width, frame->height);
    }
    ImageId id = 0;
    loadSkinImage(&state->ui, "cursor.png", &id);
    mc->cursorId = id;
    state->pageImages.cursor = id;
    loadSkinImage(&state->ui, "bgimage.png", &id);
    mc->backgroundId = id;
    mc->mediaNotices = noticeListNew(12, 1);
    // The player finds the banner list and the audio background here.
    state->ui.trackNotices = mc->mediaNotices;
    state->ui.audioBackground = findImage(&state->ui, mc->backgroundId);
    return 1;
}

int32_t mediaControlClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    MediaControlData* mc = static_cast<MediaControlData*>(data);
    // The shared pointers are cleared before the list is freed, so that state->ui does not point
    // at freed memory.
    state->ui.trackNotices = nullptr;
    state->ui.audioBackground = nullptr;
    noticeListFree(mc->mediaNotices);
    mc->mediaNotices = nullptr;
    destroyControlList(&state->ui, kPagePrimaryControl);
    return 1;
}

void mediaControlRender(AppState* state, Frame* frame, void* data) {
    MediaControlData* mc = static_cast<MediaControlData*>(data);
    ControlList* list = controlListOf(&state->ui, kPagePrimaryControl);
    if (list == nullptr) return;
    const PlayerSession* player = state->player;
    const int W = frame->width;
    const int H = frame->height;

    // 1. Banners cover the top row of buttons while they show.
    bool banner = false;
    if (noticePending(mc->mediaNotices))
        banner = noticeDraw(&state->ui, frame, mc->mediaNotices, 2, 2);
    if (banner) {
        for (int id :
             {kMcHome, kMcTime, kMcMouseHook, kMcHandOff, kMcChapterPrevious, kMcChapterNext})
            disableListControl(list, id);
    }

    // 2. The lower band is darkened under a separator line.
    lDrawLine(frame, 0, H - 68, W - 1, H - 68,
              swatchColour(&state->ui, kPagePrimaryControl, kColourSeparator));
    shadeRect(frame, 0, H - 68, W - 1, H - 1, 3);

    // 3. The volume fill grows from the bottom; the base is drawn over it.
    Control* controls = list->controls;
    const int volume = player->volume.load();
    const Control* fill = &controls[kMcVolumeFill];
    if (volume > 0 && fill->normal != nullptr) {
        const int h = controlHeight(fill);
        const int skip = static_cast<int>(static_cast<float>((h - 4) * 0.01) * (100 - volume));
        drawControlPart(fill->normal, frame, controlX(fill), controlY(fill), 0, skip,
                        controlWidth(fill), h);
    }

    // 4. Everything but the fill and the knob, which this page draws itself;
    // both stay pressable.
    drawList(state, frame, controls, kMcVolumeFill);
    drawList(state, frame, controls + kMcKnob + 1, list->count - kMcKnob - 1);

    const Control* bar = &controls[kMcPosition];
    if (bar->normal != nullptr) drawChapterMarks(state, frame, bar);

    // 6. The knob follows the play position.
    Control* knob = &controls[kMcKnob];
    if (bar->normal != nullptr && knob->normal != nullptr) {
        const int x = static_cast<int>(
            static_cast<float>(controlWidth(bar) - 8) * player->position.load() -
            static_cast<float>(controlWidth(knob) / 2) + static_cast<float>(controlX(bar) + 6));
        moveControl(knob, x, controlY(knob));
        blendImage(knob->normal, frame, x, controlY(knob), knob->normal->width - 1,
                   knob->normal->height - 1);
    }

    // 7. While the hooked pointer is over the bar it shows the time there.
    if (controlsCursorShown(&state->ui) && bar->normal != nullptr) drawTooltip(state, frame, bar);

    // 8. The time, unless a banner covers it.
    if (banner) {
        enableListControl(list, kMcHome);
        enableListControl(list, kMcTime);
        if (player->playState.load() != kPlayStopped) enableListControl(list, kMcHandOff);
    } else {
        drawTime(state, frame, &controls[kMcTime]);
    }

    // 9. Buttons that follow the hooks and the stream; those that lead to a
    // page show only when that page is there.
    showListControl(list, kMcMouseHook, mHookGetState() != 0);
    showListControl(list, kMcOpen, pageIsOpen(state, kPageBrowser));
    showListControl(list, kMcShelf, pageIsOpen(state, kPagePlaylistsShelf));
    const bool chapters = state->player->info.chapters.chapterCount.load() >= 1;
    showListControl(list, kMcChapterNext, chapters);
    showListControl(list, kMcChapterPrevious, chapters);

    // 10. What failed, in the free band between the transport row and the
    // lower buttons.
    mediaControlDrawFailure(state, frame, H - 110);
}

int32_t mediaControlInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    // Every touch renews the auto-hide time, on a button or not.
    showPage(state, kPagePrimaryControl);
    MediaControlData* mc = mcData(state);
    if (mc == nullptr) return 0;
    // lastGesture carries the last press taken from one event to the next. An event turned down
    // here has still renewed the time above, but reaches no control.
    if (!gestureTake(event, kind == kEventPress, &mc->lastGesture)) return 0;
    dispatchToControls(controlListOf(&state->ui, kPagePrimaryControl), &state->ui, event, kind);
    return 0;
}

void mediaControlDrawFailure(AppState* state, Frame* frame, int y) {
    const PlayerSession* player = state->player;
    if (player == nullptr || !player->failureShown.load() ||
        player->playState.load() != kPlayStopped)
        return;
    drawCaption(frame, kPixFontList, y, swatchColour(&state->ui, kPagePrimaryControl, 2),
                swatchColour(&state->ui, kPagePrimaryControl, 3), player->failureText);
}

NoticeList* mediaControlNotices(AppState* state) {
    MediaControlData* mc = mcData(state);
    return mc != nullptr ? mc->mediaNotices : nullptr;
}

Frame* mediaControlBackground(AppState* state) {
    MediaControlData* mc = mcData(state);
    // Looked up by id on each call; without page data there is no id to look up and the result is
    // null.
    return mc != nullptr ? findImage(&state->ui, mc->backgroundId) : nullptr;
}

Frame* mediaControlCursor(AppState* state) {
    MediaControlData* mc = mcData(state);
    return mc != nullptr ? findImage(&state->ui, mc->cursorId) : nullptr;
}
