// The falling-block game behind the Tetris page: a 10 x 22 board, seven
// shapes, scoring, levels and the per-frame step, without any drawing. The
// piece sequence comes from a generator of the game's own, so that a seed
// gives the same game every time.
#pragma once

#include <cstdint>

constexpr int kTetrisColumns = 10;
constexpr int kTetrisRows = 22;
constexpr int kTetrisShapes = 7;

// Bits of TetrisTiming::events: what the player asked for since the last
// frame.
enum : int32_t {
    kTetrisDown = 1,
    kTetrisLeft = 2,
    kTetrisRight = 4,
    kTetrisRotateCw = 8,
    kTetrisRotateCcw = 16,
    kTetrisDrop = 32,
    kTetrisPause = 64,
    kTetrisRestart = 128,
};

struct TetrisPiece {
    uint8_t cells[4][4];  // [column][row]: 0 empty, else a colour index
    int8_t x, y;          // board position of cell (0, 0)
    int8_t size;          // the used square: 2, 3 or 4
    int8_t type;          // 0..6
};

struct TetrisTiming {
    int32_t events;
    uint32_t lastTime;                            // ms
    uint32_t fallInterval;                        // ms
    uint32_t lastFall;                            // ms
    int32_t repeatLeft, repeatRight, repeatDown;  // ms, -1 off
};

struct TetrisGame {
    int32_t score, lines, level;
    uint8_t board[kTetrisColumns][kTetrisRows];  // 0 empty, else a colour index
    TetrisPiece next, current;
    int32_t redraw;
    uint8_t paused, gameOver;
    int32_t dropDistance;  // rows the current piece can still fall
    uint32_t seed;         // the piece generator's state
    TetrisTiming timing;
};

/** ARGB of a colour index (1..7 the shapes', 8 white, else black). */
uint32_t tetrisColour(int index);

/** A piece of shape `type` (0..6) at (0, 0). */
TetrisPiece tetrisMakePiece(int type);

/** A new game at time `now`: empty board, level 0, a fall each second,
 *  pieces drawn from a generator seeded with `seed`. */
void tetrisNewGame(TetrisGame* game, uint32_t now, uint32_t seed);
/** Whether the piece's cells all lie on empty board cells at (x, y). */
bool tetrisFits(const TetrisGame* game, const TetrisPiece* piece, int x, int y);
/** Moves the current piece; a blocked fall (dy 1) lands it: it is placed,
 *  full rows are removed and scored, and the next piece comes; landing on
 *  row 0 or 1 ends the game instead. */
void tetrisMove(TetrisGame* game, int dx, int dy);
/** Turns the current piece a quarter (clockwise when `clockwise`) when the
 *  turned piece fits where it is; the square never turns. */
void tetrisRotate(TetrisGame* game, bool clockwise);
/** One frame at time `now`: the pending events, then the fall when due. */
void tetrisStep(TetrisGame* game, uint32_t now);
/** A typed character: sets its event bit and returns true; Enter, Escape
 *  and Q return false with *leave set; others return false. */
bool tetrisKey(TetrisGame* game, int32_t character, bool* leave);
