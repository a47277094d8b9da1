/*
 * Draws one playlist entry's tags as wrapped label and value lines, with its artwork at the right
 * edge of the box. The entry is resolved to a hash, which is the key for both the artwork and the
 * tag lookups. The artwork is drawn first because the width it returns decides where the text must
 * end. The framed and unframed displays share this path and differ only in the controls, the
 * shading, the outline and the artwork's shadow.
 */
#include "pages/track_details.h"

#include <algorithm>
#include <cstdlib>

#include "core/page_draw.h"
#include "core/pages.h"
#include "media/media_library.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/image_cache.h"
#include "ui/swatch.h"

namespace {
constexpr int kTextLength = 2081;
constexpr uint32_t kHaloGlow = 0x50400164;
constexpr int kDetailsFont = kPixFontBody;
// Print flags: a label starts a wrapped line, its value continues it.
constexpr int kLabelFlags = 0x12;
constexpr int kValueFlags = 0x100112;
constexpr int kPositionFlags = 0x112;
constexpr int kOptionsLabelFlags = 0x100012;

enum { kColourFrame = 0, kColourLabel = 1, kColourValue = 2 };

// Indexed by tag id, so the order must follow the ids. The draw loop skips an id whose label is
// null.
const char* const kLabels[kTagCount] = {
    "Title",      "Artist", "Genre",   "Copyright", "Album",    "Track #",     "Description",
    "Rating",     "Date",   "Setting", "URL",       "Language", "Now Playing", "Publisher",
    "Encoded By", nullptr,  "TrackID", "Length",    "Filename", "Position",    "Path",
};

// The artwork of the entry, placed at the right edge of the box. Returns its
// width (0 without artwork), so the text keeps clear of it.
int drawArtwork(AppState* state, Frame* frame, uint32_t hash, const MetaData* box, bool framed,
                const Frame* artShadow) {
    TrackTagStore* store = mediaTagStore(state);
    // The image is read straight from the store's slot, so the lock is held until it has been
    // drawn.
    if (!tagStoreLock(store)) return 0;
    int aw = 0;
    ArtSlot* slot = tagGetArt(store, hash);
    const Frame* art = slot != nullptr ? static_cast<const Frame*>(slot->image) : nullptr;
    if (art != nullptr && art->width > 0 && art->height > 0) {
        // A cover as big as the box would leave the text a narrow strip:
        // it takes at most two fifths of the box's width (and its height),
        // drawn smaller when it is bigger.
        aw = art->width;
        int ah = art->height;
        const int maxW = box->w * 2 / 5, maxH = box->h;
        if (aw > maxW || ah > maxH) {
            // The smaller ratio keeps the proportions within both limits. In a 400 x 200 box the
            // limits are 160 and 200, so a 320 x 320 cover gets min(0.5, 0.625) = 0.5 and is drawn
            // 160 x 160. The lower bound of 1 below keeps a very long or flat picture from
            // vanishing.
            const double scale = std::min(double(maxW) / aw, double(maxH) / ah);
            aw = std::max(1, static_cast<int>(aw * scale));
            ah = std::max(1, static_cast<int>(ah * scale));
        }
        const int ax = box->x + box->w - aw;
        // A picture 160 high in a box 200 high starts 40 / 2 + 1 = 21 rows below the box's top.
        const int ay = box->y + static_cast<int>(std::abs(box->h - ah) * 0.5) + 1;
        // Only the strips around the picture are shaded here, so the picture itself is not
        // darkened. They start at ax - 1, which is the textRight where the caller's shading of the
        // text area ends.
        if (framed) {
            const int right = box->x + box->w;
            shadeRect(frame, ax - 1, box->y, right, ay - 1, 3);
            shadeRect(frame, ax - 1, ay + ah, right, box->y + box->h, 3);
            shadeRect(frame, right, ay, right, ay + ah - 1, 3);
        } else {
            drawArtShadowImage(artShadow, frame, ax, ay, aw, ah);
        }
        if (aw == art->width && ah == art->height)
            lDrawImage(art, frame, ax, ay);
        else
            scaleArea(art, frame, 0, 0, art->width - 1, art->height - 1, ax, ay, aw, ah);
    }
    tagStoreUnlock(store);
    return aw;
}

// Prints one run into the box and returns the record for the next run.
void printRun(Frame* frame, PixTextRect* rect, uint32_t colour, int flags, const char* format,
              const char* a, const char* b = nullptr) {
    lSetForegroundColour(frame->lib, colour);
    // The call leaves in rect where the text ended. That lets a value continue behind its label
    // and gives the caller endY.
    lPrintEx(frame, rect, kDetailsFont, flags, 1, format, a, b);
}
}  // namespace

const char* trackDetailsLabel(int tagId) {
    if (tagId < 0 || tagId >= kTagCount) return nullptr;
    return kLabels[tagId];
}

Playlist* trackDetailsPlaylist(AppState* state, bool preferPlaying) {
    PlaylistManager* manager = mediaPlaylists(state);
    if (manager == nullptr) return nullptr;
    if (preferPlaying && state->library.playingPlaylist >= 0) {
        Playlist* playing = playlistManagerGet(manager, state->library.playingPlaylist);
        // A playing slot that no longer yields a playlist falls through to the displayed one.
        if (playing != nullptr) return playing;
    }
    return playlistManagerGet(manager, state->library.displayedPlaylist);
}

int trackDetailsEntry(Playlist* playlist, const MetaData* data) {
    if (data->shownEntry >= 0) return data->shownEntry;
    const int playing = mediaPlayingIndex(playlist);
    // With nothing playing, the first entry stands in.
    return playing >= 0 ? playing : 0;
}

void drawTrackDetails(AppState* state, Frame* frame, Playlist* playlist, const MetaData* data,
                      bool framed) {
    if (frame == nullptr || playlist == nullptr || data == nullptr) return;
    const uint32_t frameColour = swatchColour(&state->ui, kPageMeta, kColourFrame);
    const uint32_t labelColour = swatchColour(&state->ui, kPageMeta, kColourLabel);
    const uint32_t valueColour = swatchColour(&state->ui, kPageMeta, kColourValue);

    ControlList* list = controlListOf(&state->ui, kPageMeta);
    if (framed && list != nullptr) {
        // The close area in the middle is touchable but never drawn: the
        // list is drawn from control 1 on.
        Control* from = list->controls + 1;
        // The count drops by one with the shifted start; otherwise drawing would run past the end
        // of the list.
        drawPageControls(state, from, list->count - 1, frame, kHoverAlways);
    }

    const int index = trackDetailsEntry(playlist, data);
    const uint32_t hash = playlistGetHash(playlist, index);
    const MetaData* box = data;
    int aw = 0;
    if (hash != 0) {
        const Frame* artShadow = framed ? nullptr : findImage(&state->ui, data->artShadowId);
        aw = drawArtwork(state, frame, hash, box, framed, artShadow);
    }
    // One column stays free beside the artwork: with x 10, w 400 and artwork 160 wide, the text
    // area ends at 410 - 161 = 249 and the picture starts at 250.
    const int textRight = box->x + box->w - (aw > 0 ? aw + 1 : 0);
    if (framed) {
        shadeRect(frame, box->x, box->y, textRight, box->y + box->h, 3);
        lDrawRectangle(frame, box->x - 1, box->y - 1, box->x + box->w + 1, box->y + box->h + 1,
                       frameColour);
    }
    // A zero hash means there is no entry to describe. The framed box has been drawn by now and
    // stays empty, and the halo is not yet switched on, so nothing has to be undone.
    if (hash == 0) return;

    PixLib* lib = frame->lib;
    lSetCharacterEncoding(lib, kPixEncodingUtf8);
    // The effect is set on the library handle and outlasts this call, so it is switched off again
    // at the end. An early return added between the two would leave the halo on for later text.
    lSetRenderEffect(lib, kPixEffectHalo);
    lSetFilterAttribute(lib, kPixEffectHalo, 0, kHaloGlow);
    PixFontMetrics list_font{};
    lGetFontMetrics(lib, kPixFontList, &list_font);
    // One line of the browser's list, plus a pixel.
    const int step = list_font.height + 2 + 1;

    char name[kTextLength];
    playlistGetName(playlist, name, sizeof name);
    TrackTagStore* store = mediaTagStore(state);
    PixTextRect rect{};
    rect.left = box->x + 3;
    rect.top = box->y + 2;
    rect.right = textRight - 1;
    rect.bottom = box->y + box->h - 1;
    int y = rect.top;
    char value[kTextLength];
    // Tags that no longer fit below the box's last line are dropped.
    for (int tag = 0; tag < kTagCount && y <= rect.bottom; ++tag) {
        const char* label = kLabels[tag];
        if (label == nullptr) continue;
        // A missing or empty tag takes up no line.
        if (tagGet(store, hash, tag, value, sizeof value) == nullptr || value[0] == '\0') continue;
        rect.x = rect.left;
        rect.y = y;
        printRun(frame, &rect, labelColour, kLabelFlags, "%s: ", label);
        // The position is followed by the playlist's name when it has one. The escaped bytes
        // around the name rely on the UTF-8 encoding set above.
        if (tag == kTagPosition && name[0] != '\0') {
            printRun(frame, &rect, valueColour, kPositionFlags, "%s   - \xE3\x80\x8C%s\xE3\x80\x8D",
                     value, name);
        } else {
            printRun(frame, &rect, valueColour, kValueFlags, "%s", value);
        }
        // Counting from endY lets a wrapped value push the following tags down. With a list font
        // 13 high the step is 16, so an endY of 40 puts the next label at 56.
        y = rect.endY + step;
    }
    // The options come last and only when a line is left for them; the value buffer is reused.
    if (y <= rect.bottom && playlistGetOptions(playlist, index, value, sizeof value) &&
        value[0] != '\0') {
        rect.x = rect.left;
        rect.y = y;
        printRun(frame, &rect, labelColour, kOptionsLabelFlags, "%s", "Options: ");
        printRun(frame, &rect, valueColour, kValueFlags, "%s", value);
    }
    lSetRenderEffect(lib, kPixEffectNone);
}

void drawPlayingTrackDetails(AppState* state, Frame* frame) {
    MetaData* data = static_cast<MetaData*>(pageData(state, kPageMeta));
    Playlist* playlist = trackDetailsPlaylist(state, true);
    if (data == nullptr || playlist == nullptr) return;
    // This changes the Meta page's own block, not a copy, so the choice remains after drawing. A
    // negative index is fine here, as trackDetailsEntry resolves it.
    data->shownEntry = mediaPlayingIndex(playlist);
    drawTrackDetails(state, frame, playlist, data, false);
}
