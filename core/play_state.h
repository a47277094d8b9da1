// Play states as the program tracks them: the media engine keeps them, the
// main loop's idle check and the pages read them.
#pragma once

#include <cstdint>

/** "> 0" means a track is loaded; Ended must stay above Paused. */
enum PlayState : int32_t {
    kPlayStopped = 0,
    kPlayPlaying = 1,
    kPlayPaused = 2,
    kPlayEnded = 8,
};
