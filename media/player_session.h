// The player session: the one libvlc instance, its media player and what the
// program knows about the playing medium.
#pragma once

#include <cstdint>

/** Play states as the program tracks them. */
enum PlayState : int32_t {
    kPlayStopped = 0,
    kPlayPlaying = 1,
    kPlayPaused = 2,
    kPlayEnded = 8,
};

struct PlayerSession {
    int32_t instanceCount;      // 1 once the libvlc instance exists
    int32_t volume;             // 0..100, default 50
    int32_t videoWidth;         // decode size, default 320 x 240
    int32_t videoHeight;
    int32_t framePixelFormat;   // pixel format of the video frames, default 6
    int32_t selectedSubtitle;   // -1 none
    int32_t playState;          // PlayState
    int32_t ended;              // end of the medium was reached
    int32_t mediaReady;         // a medium with pictures is being decoded
    int32_t swapRedBlue;        // exchange red and blue of the video picture
    int32_t randomPlay;         // pick the next track at random
};

/** Clears the session and applies the start-up defaults. */
void playerSessionReset(PlayerSession* session);
