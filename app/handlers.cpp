#include "app/handlers.h"

#include "core/actions.h"
#include "display/display.h"
#include "media/media_actions.h"
#include "media/player_session.h"
#include "media/video_sink.h"
#include "pages/browser_page.h"

namespace {
int32_t playerStateOf(const AppState* state) {
    return state->player != nullptr ? state->player->playState.load() : int32_t{kPlayStopped};
}
}  // namespace

void appInstallHandlers(AppState* state) {
    actionsInstall(state);
    displayInstallActions(state);
    // Playback fills its own slots, the quit action among them (it stops the
    // medium before the loop ends).
    mediaInstallActions(state);
    state->actions[kActionBrowserOpen].handler = browserPageOpenPending;
    // Under the pages lies the video picture, or for audio the visualisation
    // or the skin's background with the playing track.
    state->media.drawBackground = drawVideo;
    state->media.backgroundKey = videoBackgroundKey;
    state->media.takePicture = videoTakePicture;
    state->media.playState = playerStateOf;
}
