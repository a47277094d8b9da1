#include "core/track_steps.h"

// The playing playlist and playEntry arrive with the playlist library and the
// media engine; with no playing playlist both steps do nothing.
void trackStepPrevious(AppState* state) {
    if (state->playingPlaylist < 0) return;
}

void trackStepNext(AppState* state) {
    if (state->playingPlaylist < 0) return;
}
