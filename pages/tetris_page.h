// Page 21, "Tetris": the falling-block game of tetris_game.h on the panel,
// played with the characters the message window hands it while it is the
// current page (the console's keyboard hook). A touch leaves it.
#pragma once

#include "core/app_state.h"
#include "pages/tetris_game.h"

struct TetrisPageData {
    TetrisGame* game;      // owned from open to close
    uint32_t lastGesture;  // gestureId of the last press taken
};

int32_t tetrisPageOpen(AppState* state, Frame* frame, void* data);
int32_t tetrisPageClose(AppState* state, Frame* frame, void* data);
void tetrisPageRender(AppState* state, Frame* frame, void* data);
int32_t tetrisPageInput(InputEvent* event, int32_t kind, void* context);

/** A typed character for the game; Enter, Escape and Q leave the page.
 *  Takes the render lock unless the caller holds it already. */
void tetrisPageCharacter(AppState* state, int32_t character, bool renderLockHeld = false);
/** Draws the board, the falling and the next piece and the figures. */
void tetrisPageDraw(AppState* state, Frame* frame, const TetrisGame* game);
