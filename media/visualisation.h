// Audio visualisations: the numbers 0..9 of the `visual` setting, the media
// options each one stands for, and how they reach libvlc 3.
//
// libvlc 3 ignores visualisation media options: the audio output, which
// hosts the visualisation, belongs to the media player and is made with it.
// So before each media player is created the same values are set as
// variables on the instance's core object, where the new player's audio
// output inherits them.
#pragma once

#include "media/player_session.h"

constexpr int kVisualMaxOptions = 8;

/** The media options of a visualisation number, in order; 0, 9 and above
 *  have none. Goom sizes (6..8) are filled in. */
struct VisualOptions {
    const char* items[kVisualMaxOptions];
    int count;
    char goomWidth[24], goomHeight[24];  // storage of the goom size items
};

/** Fills `out` with the options of `visual`. */
void visualOptions(int visual, VisualOptions* out);

/** How visualApply went. */
enum VisualResult : int {
    kVisualNone = 0,         // nothing asked for (video, or visual 0 / 9+)
    kVisualOn = 1,           // the visualisation will draw
    kVisualUnavailable = 2,  // asked for, but libvlc has no such module
};

/** Sets the instance's visualisation variables for the next media player:
 *  the options of `visual` when `audioOnly`, none for video. The picture is
 *  width x height. Call on the thread that then creates the player. */
VisualResult visualApply(PlayerSession* player, int visual, int audioOnly, int width, int height);
