#include "media/player_session.h"

#include <cstring>

void playerSessionReset(PlayerSession* session) {
    std::memset(session, 0, sizeof *session);
    session->volume = 50;
    session->videoWidth = 320;
    session->videoHeight = 240;
    session->framePixelFormat = 6;
    session->selectedSubtitle = -1;
    session->playState = kPlayStopped;
}
