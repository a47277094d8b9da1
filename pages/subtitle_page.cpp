/*
 * Shows the subtitle tracks as touchable rows and switches the player to the touched one. Opening
 * builds twenty rows and a close button; rendering enables as many rows as there are tracks and
 * writes the names on them; input passes gestures to the controls, whose handler selects the
 * track. A row's number is its position in spuList, so handler and renderer both walk that list
 * from its head.
 */
#include "pages/subtitle_page.h"

#include <algorithm>
#include <cstdio>

#include "core/pages.h"
#include "media/player_session.h"
#include "media/vlc_ops.h"
#include "pages/stream_pages.h"
#include "platform/platform.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {
// The page can be up as an overlay or as the current page; an overlay is taken down without going
// back.
void closePage(AppState* state) {
    if (currentOverlay(state) == kPageSubtitle)
        setOverlay(state, kPageNone);
    else
        goBack(state);
}

// Rows carry the position in libvlc's subtitle list; the track is chosen by
// that entry's id, since libvlc numbers its tracks by stream, not by row.
int subtitleHandler(InputEvent* event, Control* control, int32_t id, int32_t kind,
                    AppState* state) {
    (void)event;
    (void)control;
    (void)kind;
    // Tested before the id is used as a row: its value is 20, one past the last row.
    if (id == kSubtitleClose) {
        closePage(state);
        return -1;
    }
    if (id < 0) return 0;
    PlayerSession* player = state->player;
    StreamInfo* info = streamInfoOf(state);
    if (!mutexLock(info->lock)) return 0;
    // Means no entry found; -1 would not do, since libvlc gives that id to the entry that turns
    // subtitles off. A row past the end of the list leaves -2 here and changes nothing.
    int trackId = -2;
    int position = 0;
    for (const libvlc_track_description_t* d = player->spuList; d != nullptr; d = d->p_next) {
        if (position++ == id) {
            trackId = d->i_id;
            break;
        }
    }
    if (trackId != -2) {
        vlcVideoSetSpu(player, trackId);
        // Read back from libvlc, so the row marked as current is the track it reports, not merely
        // the one asked for.
        player->spuCurrent = vlcVideoGetSpu(player);
    }
    mutexUnlock(info->lock);
    return 0;
}

void placeButton(ControlList* list, Control* c, int32_t id, int W, int H) {
    (void)list;
    // Rows start one row height below the top: with h = 30, row 0 sits at y = 30 and row 19 at
    // 600.
    const int w = controlWidth(c);
    const int h = controlHeight(c);
    if (id == kSubtitleClose)
        moveControl(c, W - w - 6, static_cast<int>(H * 0.62));
    else
        moveControl(c, (W - w) / 2, (id + 1) * h);
}
}  // namespace

int32_t subtitlePageOpen(AppState* state, Frame* frame, void* data) {
    (void)data;
    StreamButton buttons[kSubtitleRows + 1];
    buttons[0] = StreamButton{kSubtitleClose, "cfgclose.png", nullptr, true, 0};
    for (int i = 0; i < kSubtitleRows; ++i)
        buttons[i + 1] = StreamButton{i, "subtitlebase.png", nullptr, true, 0, false};
    const ControlList* list =
        streamPageControls(state, kPageSubtitle, kSubtitleRows + 1, buttons, kSubtitleRows + 1,
                           subtitleHandler, placeButton, frame);
    return list != nullptr ? 1 : 0;
}

int32_t subtitlePageClose(AppState* state, Frame* frame, void* data) {
    (void)frame;
    (void)data;
    destroyControlList(&state->ui, kPageSubtitle);
    return 1;
}

void subtitlePageRender(AppState* state, Frame* frame, void* data) {
    (void)data;
    ControlList* list = controlListOf(&state->ui, kPageSubtitle);
    if (list == nullptr) return;
    const PlayerSession* player = state->player;
    // Rows are off while the controls are drawn, so their pictures do not appear; those in use are
    // enabled afterwards to take touches until the next frame.
    for (int i = 0; i < kSubtitleRows; ++i) disableListControl(list, i);
    streamPageDrawControls(state, frame, list);
    const int count = std::min(player->spuCount, kSubtitleRows);
    for (int i = 0; i < count; ++i) enableListControl(list, i);
    if (count <= 0) return;

    PixLib* lib = state->display.handle;
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    const libvlc_track_description_t* d = player->spuList;
    for (int i = 0; i < kSubtitleRows && d != nullptr; ++i, d = d->p_next) {
        const Control* row = &list->controls[i];
        // The loop still advances d here, so later names stay on their own rows.
        if (row->normal == nullptr) continue;
        char text[1024];
        const char* name = d->psz_name != nullptr ? d->psz_name : "";
        const bool current = d->i_id == player->spuCurrent;
        if (current)
            std::snprintf(text, sizeof text, "&#8226; %s &#8226;", name);
        else
            std::snprintf(text, sizeof text, "%s", name);
        int tw = 0, th = 0;
        // Measured first to centre the text in its row. The name goes through "%s", so a percent
        // sign in it is not read as a format.
        lGetTextMetrics(lib, kPixFontList, 0, &tw, &th, "%s", text);
        const int x = controlX(row) + (controlWidth(row) - tw) / 2;
        const int y = controlY(row) + (controlHeight(row) - th) / 2;
        darkenRect(frame, x - 3, y - 1, x + tw, y + th);
        lSetForegroundColour(lib, swatchColour(&state->ui, kPageSubtitle, current ? 0 : 1));
        lPrintf(frame, x, y, kPixFontList, 0, "%s", text);
    }
}

int32_t subtitlePageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    SubtitleData* d = static_cast<SubtitleData*>(pageData(state, kPageSubtitle));
    if (d == nullptr) return -1;
    if (!gestureTake(event, kind == kEventPress, &d->lastGesture)) return -1;
    return dispatchToControls(controlListOf(&state->ui, kPageSubtitle), &state->ui, event, kind)
               ? 0
               : -1;
}
