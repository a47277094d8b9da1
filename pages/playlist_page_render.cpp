// Drawing the Playlist page: the fling, the rows (text, or artwork with
// artist, album, length and the progress bar of the playing track), the
// buttons and the playlist caption. The cost of a frame depends on the rows
// shown, never on the length of the playlist: tracks are reached by index,
// tags and artwork by hash.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/page_draw.h"
#include "core/pages.h"
#include "hook/hook.h"
#include "media/meta_worker.h"
#include "media/player_session.h"
#include "pages/playlist_page_internal.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/swatch.h"

namespace {

// Each frame, playlistPageRender locks the manager and the displayed playlist, and drawList turns
// the page's scroll words into a ListView snapshot through advanceScroll. drawRows then walks down
// from the top row, giving each row either one text line or drawArtRow with a cached thumbnail.
// The page lock is held only to take that snapshot and to hand the finished hit rectangles to the
// input code, so drawing itself runs without it. Buttons and caption follow the rows and therefore
// lie on top of them. Locks nest as manager, playlist, tag store, page.
constexpr int kFont = kPixFontList;
// Two pixels leave just enough room for the double outline of a selected or playing row, whose
// outer left edge lands on column 0.
constexpr int kArtX = 2;
constexpr int kTextGap = 7;
// Must match drawProgressBar, which paints rows y to y + 4; drawArtRow reserves this height plus 2
// when it centres the text block.
constexpr int kBarHeight = 5;
constexpr float kNoArtScale = 1.7f;
constexpr int kAskBehind = 8;  // rows asked for beyond those coming into view

// Page colours (swatch entries of page 11).
enum : int {
    // These values index the page's swatch, so their order is fixed by the swatch entries and not
    // free to change.
    kColPlayingFill = 0,
    kColSelectedFill = 1,
    kColPlayingText = 2,
    kColSelectedText = 3,
    kColText = 4,
    kColBarTop = 5,
    kColBarPlayed = 6,
    kColBarSplit = 7,
    kColBarRest = 8,
    kColBarBottom = 9,
    kColDetail = 10,
    kColShade = 11,
    kColNoArtLine = 12,
    kColTitleText = 13,
    kColTitleBack = 14,
};

// The scroll state of one frame, copied under the page lock. Input may change the page's words
// while rows are being drawn, and the copy keeps top row, offset and pitch consistent with each
// other.
struct ListView {
    int top;
    int offset;
    float zoom;
    float rowHeight;
    int pitch;
};

// What stays the same for every row of a frame. It borrows its pointers from drawList, including
// the one to the local ListView, so it must not outlive that call.
struct RowContext {
    AppState* state;
    Frame* frame;
    PlaylistPageData* page;
    TrackTagStore* store;
    const ListView* view;
    int selected;
    int playing;
    // Keeps drawArtRow from marking a row as playing when the playlist merely remembers a playing
    // index while another one is being played.
    bool playlistPlays;  // the displayed playlist is the playing one
    int lineHeight;
};

uint32_t colour(const AppState* state, int index) {
    return swatchColour(&state->ui, kPagePlaylist, index);
}

// Steps the fling, keeps the offset within one row and the top row within
// the list. Page lock held.
ListView advanceScroll(PlaylistPageData* page, PlaylistGestureWords* words, int count) {
    // The fling has to move the offset first, so that the whole rows it adds are folded into
    // topRow in this same frame.
    plpage::stepFling(page, words);
    page->rowHeight = plpage::rowHeightFor(page->zoom);
    const int pitch = plpage::rowPitchFor(page->rowHeight);
    // Whole rows are taken out of the offset, so a fast fling or drag moves
    // the list exactly as far as the finger did.
    if (page->pixelOffset <= -pitch || page->pixelOffset > 1) {
        // With a pitch of 20, an offset of 25 gives -(23 / 20 + 1) = -2 rows and ends at -15,
        // while -45 gives 2 rows and ends at -5. Offsets from -19 to 1 are left alone; subtracting
        // 2 before dividing makes 21 go back one row and land on 1, not two rows.
        const int rows = page->pixelOffset > 1 ? -((page->pixelOffset - 2) / pitch + 1)
                                               : (-page->pixelOffset) / pitch;
        page->topRow += rows;
        page->pixelOffset += rows * pitch;
    }
    // Runs after the folding because only then is topRow final; a drag past either end is caught
    // here.
    plpage::clampTopRow(page, count);
    return ListView{page->topRow, page->pixelOffset, page->zoom, page->rowHeight, pitch};
}

// Returns the no-artwork picture scaled for the current zoom, or null when it is not loaded or no
// frame can be had. The one scaled copy is shared by all rows and remade only when the zoom
// changes.
const Frame* noArtFor(const RowContext& rc) {
    PlaylistPageData* page = rc.page;
    if (page->noArtScaled != nullptr && page->noArtZoom == rc.view->zoom) return page->noArtScaled;
    const Frame* source = findImage(&rc.state->ui, page->noArtId);
    if (source == nullptr) return nullptr;
    // The picture gets its own factor on top of the zoom: 64 pixels wide at zoom 0.5 becomes 64 x
    // 0.85 = 54. The lower bound of 1 keeps a tiny zoom from asking for an empty frame.
    const float factor = rc.view->zoom * kNoArtScale;
    const int w = std::max(1, static_cast<int>(source->width * factor));
    const int h = std::max(1, static_cast<int>(source->height * factor));
    if (page->noArtScaled == nullptr) {
        page->noArtScaled = lNewFrame(rc.state->display.handle, w, h, kPixFormatArgb);
    } else if (lResizeFrame(page->noArtScaled, w, h, 0) != 1) {
        return nullptr;
    }
    if (page->noArtScaled == nullptr) return nullptr;
    scaleArea(source, page->noArtScaled, 0, 0, source->width - 1, source->height - 1, 0, 0, w, h);
    // Noted only after scaling succeeded, so a failed resize is tried again on the next call.
    page->noArtZoom = rc.view->zoom;
    return page->noArtScaled;
}

// A dotted fill from x1 to the right edge with a soft rim; translucent, so
// that the row's text stays readable on the brightest skin colours.
void drawHighlight(Frame* frame, int x1, int y1, int x2, int y2, uint32_t fill) {
    // The swatch's own alpha is dropped and replaced per layer: 0xFF204060 is filled as
    // 0xA0204060, outlined as 0x90204060 and gets a fainter 0x40204060 ring one pixel further out.
    const uint32_t rgb = fill & 0x00FFFFFFu;
    lDrawRectangleDottedFilled(frame, x1, y1, x2, y2, rgb | 0xA0000000u);
    lDrawRectangle(frame, x1, y1, x2, y2, rgb | 0x90000000u);
    lDrawRectangle(frame, x1 - 1, y1 - 1, x2 + 1, y2 + 1, rgb | 0x40000000u);
}

void drawProgressBar(const RowContext& rc, int x0, int y) {
    Frame* frame = rc.frame;
    const int x1 = frame->width - 8;
    // Too narrow for a played part, a split line and a rest, so nothing is drawn.
    if (x1 <= x0 + 2) return;
    float position = rc.state->player != nullptr ? rc.state->player->position.load() : 0.0f;
    position = std::min(1.0f, std::max(0.0f, position));
    // The position is a fraction from 0 to 1. With x0 = 100, x1 = 300 and position 0.25 the split
    // is column 150: played covers 100 to 149, the rest 151 to 300. At either end one part would
    // be empty, hence the two tests below.
    const int split = x0 + static_cast<int>(position * static_cast<float>(x1 - x0));
    const AppState* s = rc.state;
    lDrawLine(frame, x0, y, x1, y, colour(s, kColBarTop));
    if (split > x0)
        lDrawRectangleFilled(frame, x0, y + 1, split - 1, y + 3, colour(s, kColBarPlayed));
    if (split < x1)
        lDrawRectangleFilled(frame, split + 1, y + 1, x1, y + 3, colour(s, kColBarRest));
    lDrawLine(frame, split, y + 1, split, y + 3, colour(s, kColBarSplit));
    lDrawLine(frame, x0, y + 4, x1, y + 4, colour(s, kColBarBottom));
}

// Gives an empty string for an unknown tag, never null, because drawArtRow uses null to mean that
// the row has no room for the line. The text is read from the store, so use it while the store
// lock is held.
const char* tagText(const RowContext& rc, uint32_t hash, int id) {
    const char* value = rc.store != nullptr ? _tagValue(rc.store, hash, id) : nullptr;
    return value != nullptr ? value : "";
}

// One artwork row with its text lines. Playlist and store locks held.
void drawArtRow(const RowContext& rc, const TrackEntry* entry, int index, int y, const char* text) {
    Frame* frame = rc.frame;
    const AppState* s = rc.state;
    const ListView& v = *rc.view;
    const uint32_t hash = entry->hash;
    const bool selected = index == rc.selected;
    const bool playing = rc.playlistPlays && index == rc.playing;

    const Frame* art = plpage::artThumb(rc.page, rc.store, hash, v.zoom);
    const bool placeholder = art == nullptr;
    if (placeholder) art = noArtFor(rc);
    // With neither artwork nor placeholder the row still reserves a square of the row height, so
    // its text lines up with the other rows.
    const int artW = art != nullptr ? art->width : static_cast<int>(v.rowHeight);
    const int artH = art != nullptr ? art->height : static_cast<int>(v.rowHeight);
    // Centres artwork lower than the row: height 60 in a row of 90 starts 15 pixels down. Taller
    // pictures start at the row's top.
    const int artY = y + std::max(0, (static_cast<int>(v.rowHeight) - artH) / 2);
    const int rowBottom = y + static_cast<int>(v.rowHeight) - 1;

    // Drawn before the artwork and its outline, which then cover the highlight's soft left rim. A
    // row both playing and selected takes the playing fill.
    if (playing) {
        drawHighlight(frame, kArtX + artW + 1, y, frame->width - 1, rowBottom,
                      colour(s, kColPlayingFill));
    } else if (selected) {
        drawHighlight(frame, kArtX + artW + 1, y, frame->width - 1, rowBottom,
                      colour(s, kColSelectedFill));
    }
    if (art != nullptr) {
        if (placeholder) {
            blendImage(art, frame, kArtX, artY, art->width - 1, art->height - 1);
            lDrawRectangle(frame, kArtX - 1, artY - 1, kArtX + artW, artY + artH,
                           colour(s, kColNoArtLine));
        } else {
            lDrawImage(art, frame, kArtX, artY);
        }
    }
    if (selected || playing) {
        // Here the selection wins over playing, the reverse of the fill and title colours, so a
        // selected playing row shows both states.
        const uint32_t edge = colour(s, selected ? kColSelectedText : kColPlayingText);
        lDrawRectangle(frame, kArtX - 1, artY - 1, kArtX + artW, artY + artH, edge);
        lDrawRectangle(frame, kArtX - 2, artY - 2, kArtX + artW + 1, artY + artH + 1, edge);
    }

    // Which lines the row has room for.
    const char* artist = v.rowHeight > 26.0f ? tagText(rc, hash, kTagArtist) : nullptr;
    const char* album = v.rowHeight > 80.0f ? tagText(rc, hash, kTagAlbum) : nullptr;
    const char* length = v.rowHeight > 55.0f ? tagText(rc, hash, kTagLength) : nullptr;
    // A length shorter than two characters gives up its line altogether, unlike an empty artist or
    // album, which keeps its place.
    if (length != nullptr && std::strlen(length) < 2) length = nullptr;
    const bool bar = v.rowHeight > 55.0f && playing;
    const int lines = 1 + (artist != nullptr) + (album != nullptr) + (length != nullptr);
    // A playing row 60 high with a known length shows title, artist and length but no album: with
    // 13-pixel lines that is 3 x 13 + 7 = 46, so beside artwork 60 high the block starts 7 pixels
    // below the artwork's top.
    const int blockH = lines * rc.lineHeight + (bar ? kBarHeight + 2 : 0);
    int ty = artY + (artH - blockH) / 2;
    const int tx = kArtX + artW + kTextGap;

    const uint32_t titleColour = playing    ? colour(s, kColPlayingText)
                                 : selected ? colour(s, kColSelectedText)
                                            : colour(s, kColText);
    lSetForegroundColour(s->display.handle, titleColour);
    // Titles go through "%s" because a percent sign in one would otherwise be taken as a format.
    lPrintf(frame, tx, ty, kFont, 0, "%s", text);
    ty += rc.lineHeight;
    lSetForegroundColour(s->display.handle, colour(s, kColDetail));
    for (const char* line : {artist, album, length}) {
        if (line == nullptr) continue;
        // An empty tag still uses up its line, so the other lines do not jump when the tag arrives
        // later.
        if (line[0] != '\0') lPrintf(frame, tx, ty, kFont, 0, "%s", line);
        ty += rc.lineHeight;
    }
    if (bar) drawProgressBar(rc, tx + 4, ty + 1);
}

// Draws the rows from the top row down; returns the last row drawn (or
// top - 1) and fills the rows' hit rectangles. Playlist lock held.
int drawRows(const RowContext& rc, Playlist* playlist, PlaylistRowRect* rects) {
    Frame* frame = rc.frame;
    const ListView& v = *rc.view;
    const int count = playlistGetCount(playlist);
    const AppState* s = rc.state;
    int y = 1 + v.offset;
    int index = v.top;
    while (y + v.pitch <= 0 && index < count) {
        y += v.pitch;
        ++index;
    }
    int drawn = 0;
    char text[kTextMax + 16];
    const bool textRows = v.rowHeight <= 13.0f;
    // A row that would begin in the frame's last two pixel lines is not started.
    while (y < frame->height - 2 && index < count) {
        const TrackEntry* entry = playlistGetTrack(playlist, index);
        if (entry == nullptr) break;
        // Zero marks an unused entry in artThumb's cache, so it cannot serve as a track's key. As
        // with a missing entry or name, the list ends here for this frame and later rows are
        // neither drawn nor tappable.
        if (entry->hash == 0) {
            std::printf("hash == 0 for track %i (%p)\n", index, static_cast<void*>(playlist));
            break;
        }
        const char* name =
            entry->title != nullptr && entry->title[0] != '\0' ? entry->title : entry->path;
        if (name == nullptr || name[0] == '\0') break;
        std::snprintf(text, sizeof text, "%i: %s", index + 1, name);
        if (textRows) {
            const uint32_t c = index == rc.playing    ? colour(s, kColPlayingText)
                               : index == rc.selected ? colour(s, kColSelectedText)
                                                      : colour(s, kColText);
            lSetForegroundColour(s->display.handle, c);
            lPrintf(frame, 1, y, kFont, 0, "%s", text);
        } else {
            drawArtRow(rc, entry, index, y, text);
        }
        // The last table entry is kept for the closing mark, so the first 30 rows drawn get a
        // rectangle. Rectangles span the full pitch, which leaves no dead gap between neighbouring
        // rows.
        if (drawn < kRowRectCount - 1) {
            rects[drawn] = PlaylistRowRect{0, y, frame->width - 1, y + v.pitch - 1, index};
            ++drawn;
        }
        y += v.pitch;
        ++index;
    }
    // toggleRow stops at the first negative index, so this entry is needed even when no row was
    // drawn.
    rects[drawn] = PlaylistRowRect{0, 0, 0, 0, -1};
    return index - 1;
}

void drawCaption(AppState* state, Frame* frame, PlaylistPageData* page, Playlist* playlist,
                 int total) {
    if (page->rowFrame == nullptr || playlist == nullptr) return;
    // At 239 characters the name leaves enough of the 320-byte caption for both numbers, so a long
    // name never cuts them off.
    char name[240];  // the caption shows the start of a long name
    playlistGetName(playlist, name, sizeof name);
    char text[sizeof page->titleText];
    std::snprintf(text, sizeof text, " %s [%i/%i] ", name, state->library.displayedPlaylist + 1,
                  total);
    PixLib* lib = state->display.handle;
    int w = 0, h = 0;
    lGetTextMetrics(lib, kFont, 0, &w, &h, "%s", text);
    // The text may be wider than the row frame it was made in; copying is limited to what that
    // frame holds.
    w = std::min(w, page->rowFrame->width);
    h = std::min(h, page->rowFrame->height);
    if (std::strcmp(text, page->titleText) != 0) {
        // Made once into the row frame; later frames only copy it.
        std::memcpy(page->titleText, text, sizeof text);
        lDrawRectangleFilled(page->rowFrame, 0, 0, page->rowFrame->width - 1,
                             page->rowFrame->height - 1, colour(state, kColTitleBack));
        lSetForegroundColour(lib, colour(state, kColTitleText));
        lPrintf(page->rowFrame, 0, 0, kFont, 0, "%s", text);
    }
    if (w <= 0 || h <= 0) return;
    // The caption sits in the bottom right corner one pixel from the edges, and starts at column 0
    // when it is wider than the frame.
    const int x = std::max(0, frame->width - w - 1);
    lCopyArea(page->rowFrame, frame, x, frame->height - h - 1, 0, 0, w - 1, h - 1);
}

void updateControls(AppState* state, ControlList* list, int total) {
    if (list == nullptr) return;
    const bool overlay = currentOverlay(state) == kPageSecondaryControl;
    for (int id = 0; id < kPlControlCount; ++id) {
        const bool needsTwo = id == kPlPrevious || id == kPlNext;
        // A button is shown only if its picture is loaded and the media control overlay is not
        // open; previous and next also need a second playlist to go to.
        const bool on =
            !overlay && (!needsTwo || total >= 2) && list->controls[id].normal != nullptr;
        showListControl(list, id, on);
    }
}

// The list itself: scroll, rows, hit rectangles, and the requests for the
// rows that came into view. Manager and playlist locks held.
void drawList(AppState* state, Frame* frame, PlaylistPageData* page, PlaylistManager* manager,
              Playlist* playlist, int count) {
    PixLib* lib = state->display.handle;
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    lSetForegroundColour(lib, colour(state, kColText));
    lSetBackgroundColour(lib, colour(state, kColShade));
    setTextShade(lib, colour(state, kColShade));

    PlaylistViewState* pv = playlist->view;
    PlaylistGestureWords* words = playlistGestureWords(pv);
    ListView view;
    int previousTop = 0;
    {
        plpage::PageLock hold(page);
        view = advanceScroll(page, words, count);
        // The old top row is read and replaced under the same lock hold, so each change of the top
        // row is seen by one frame as a scroll direction.
        previousTop = page->drawnTopRow;
        page->drawnTopRow = view.top;
    }
    PixFontMetrics metrics{};
    lGetFontMetrics(lib, kFont, &metrics);
    Playlist* playing = state->library.playingPlaylist >= 0
                            ? playlistManagerGet(manager, state->library.playingPlaylist)
                            : nullptr;
    RowContext rc{state,
                  frame,
                  page,
                  plpage::store(state),
                  &view,
                  pv != nullptr ? pv->selected : -1,
                  pv != nullptr ? pv->playing : -1,
                  playing == playlist,
                  metrics.height + metrics.lineSpacing};
    // Filled locally and published in one copy below, so a tap sees either the previous frame's
    // rows or this one's, never a mixture.
    PlaylistRowRect rects[kRowRectCount];
    int last = view.top - 1;
    if (rc.store != nullptr && tagStoreLock(rc.store)) {
        last = drawRows(rc, playlist, rects);
        tagStoreUnlock(rc.store);
    } else {
        last = drawRows(rc, playlist, rects);
    }
    if (words != nullptr) {
        plpage::PageLock hold(page);
        std::memcpy(words->rowRects, rects, sizeof rects);
        page->lastDrawnRow = last;
    }
    clearTextEffect(lib);

    // Ask for the rows that came into view, and a few beyond them.
    MetaWorker* worker = page->worker;
    // Only a changed top row asks. Moving to later tracks with row 12 drawn last asks for 11 to
    // 20; moving to earlier ones with row 20 on top asks for 12 to 21.
    if (view.top > previousTop) {
        requestMetaRange(state, worker, playlist, last - 1, last + kAskBehind);
    } else if (view.top < previousTop) {
        requestMetaRange(state, worker, playlist, view.top - kAskBehind, view.top + 1);
    }
}

}  // namespace

namespace plpage {

// The speed is lost per rendered frame, not per millisecond. From 0.5 it drops to 0.49 and moves
// round(4.9) = 5 pixels; below 0.05 the steps round to 0 and the list stands still while the speed
// runs out.
void stepFling(PlaylistPageData* page, PlaylistGestureWords* words) {
    if (page->velocity <= 0.01f) return;
    page->velocity -= 0.01f;
    const int step = static_cast<int>(std::lround(page->velocity * 10.0f));
    if (words == nullptr || words->flingWord < 1) {
        page->pixelOffset += step;
        // Subtracting keeps the word below 1, so the fling cannot change direction on its way.
        if (words != nullptr) words->flingWord -= step;
    } else {
        page->pixelOffset -= step;
    }
}

// Looks up hash and zoom together, so after a zoom change the thumbnails are made anew while old
// ones stay until overwritten. Entries are reused in turn, which means a returned frame holds its
// picture only until the 32nd new thumbnail after it.
const Frame* artThumb(PlaylistPageData* page, TrackTagStore* store, uint32_t hash, float zoom) {
    for (const ArtThumb& thumb : page->artThumbs) {
        if (thumb.hash != hash || thumb.zoom != zoom || thumb.frame == nullptr) continue;
        // Shown from its thumbnail, the cover still counts as in use.
        if (store != nullptr) tagGetArt(store, hash);
        return thumb.frame;
    }
    const ArtSlot* slot = store != nullptr ? tagGetArt(store, hash) : nullptr;
    const Frame* art =
        slot != nullptr && slot->state != 0 ? static_cast<Frame*>(slot->image) : nullptr;
    if (art == nullptr) return nullptr;
    ArtThumb& thumb = page->artThumbs[page->nextThumb];
    page->nextThumb = (page->nextThumb + 1) % kArtThumbCount;
    const int w = std::max(1, static_cast<int>(art->width * zoom));
    const int h = std::max(1, static_cast<int>(art->height * zoom));
    // Cleared before the frame is touched and set again only after scaling, so a failed resize
    // cannot leave an entry that still matches its former track. The row then falls back to the
    // placeholder.
    thumb.hash = 0;
    if (thumb.frame == nullptr || lResizeFrame(thumb.frame, w, h, 0) != 1) return nullptr;
    scaleArea(art, thumb.frame, 0, 0, art->width - 1, art->height - 1, 0, 0, w, h);
    thumb.hash = hash;
    thumb.zoom = zoom;
    return thumb.frame;
}

}  // namespace plpage

void playlistPageRender(AppState* state, Frame* frame, void* data) {
    PlaylistPageData* page = static_cast<PlaylistPageData*>(data);
    // The lock is made when the page opens; without it the scroll words cannot be read, so nothing
    // is drawn.
    if (page == nullptr || page->lock == nullptr) return;
    ControlList* list = controlListOf(&state->ui, kPagePlaylist);
    PlaylistManager* manager = plpage::manager(state);
    const bool haveManager = manager != nullptr && playlistManagerLock(manager);
    const int total = haveManager ? playlistManagerGetTotal(manager) : 0;
    Playlist* playlist = haveManager ? playlistPageDisplayed(state) : nullptr;
    updateControls(state, list, total);

    const int count = playlistGetCount(playlist);
    if (count > 0 && playlistLock(playlist)) {
        drawList(state, frame, page, manager, playlist, count);
        playlistUnlock(playlist);
    } else if (playlistLock(playlist)) {
        // No rows: nothing may be left to tap from an earlier frame.
        PlaylistGestureWords* words = playlistGestureWords(playlist->view);
        if (words != nullptr) {
            plpage::PageLock hold(page);
            words->rowRects[0] = PlaylistRowRect{0, 0, 0, 0, -1};
        }
        playlistUnlock(playlist);
    }

    if (list != nullptr) {
        drawPageControls(state, list->controls, list->count, frame, kHoverWithoutOverlay);
    }
    if (!mHookGetState() && total >= 1) drawCaption(state, frame, page, playlist, total);
    // Released last because the playlist pointer is used up to the caption, and the manager lock
    // is what keeps it valid.
    if (haveManager) playlistManagerUnlock(manager);
}
