/*
 * Runs the rules of a falling-block game, taking the time from its caller and drawing nothing.
 * Keys only set bits in timing.events; tetrisStep turns them into moves and turns and adds the
 * timed fall. Moves and turns are tried with tetrisFits first, and a blocked step down lands the
 * piece, clears full rows and brings on the next one. Board cells hold a colour number, 0 meaning
 * empty. The state that changes is all in TetrisGame, which tetrisNewGame must set up before the
 * first step.
 */
#include "pages/tetris_game.h"

#include <cstring>

namespace {
// size is the side of the square box the piece turns in. colour must not be 0, since that marks an
// empty cell.
struct Shape {
    uint8_t cells[4][2];  // (column, row) of the four cells
    uint8_t colour;
    int8_t size;
};
// The order matters: kSquare is the index of the 2 by 2 piece here.
const Shape kShapes[kTetrisShapes] = {
    {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 1, 4}, {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 6, 2},
    {{{0, 1}, {1, 0}, {1, 1}, {2, 1}}, 7, 3}, {{{0, 1}, {1, 0}, {1, 1}, {2, 0}}, 5, 3},
    {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}, 2, 3}, {{{0, 0}, {0, 1}, {1, 1}, {2, 1}}, 3, 3},
    {{{0, 1}, {1, 1}, {2, 0}, {2, 1}}, 4, 3},
};
const uint32_t kColours[9] = {0xFF000000, 0xFF00FFFF, 0xFFFF0000, 0xFF0000FF, 0xFFFF6400,
                              0xFF00FF00, 0xFFFFFF00, 0xFFFF00FF, 0xFFFFFFFF};
// Indexed by the rows cleared in one landing; a piece spans at most four.
const int32_t kLineScores[5] = {0, 400, 1000, 3000, 12000};
constexpr uint32_t kFirstFallInterval = 1000;
constexpr int kSquare = 1;

// A small linear congruential generator: the same seed, the same pieces.
int nextShape(TetrisGame* game) {
    game->seed = game->seed * 1103515245u + 12345u;
    // Takes the upper bits, because the low bits of such a generator repeat after short periods.
    return static_cast<int>((game->seed >> 16) % kTetrisShapes);
}

}  // namespace

TetrisPiece tetrisMakePiece(int type) {
    TetrisPiece p{};
    const Shape& s = kShapes[type];
    for (const auto& cell : s.cells) p.cells[cell[0]][cell[1]] = s.colour;
    p.size = s.size;
    p.type = static_cast<int8_t>(type);
    return p;
}

namespace {
void placeAtTop(TetrisPiece* piece) {
    piece->y = 0;
    piece->x = static_cast<int8_t>((kTetrisColumns - piece->size) / 2);
}

void updateDropDistance(TetrisGame* game) {
    // Counts the free steps below the piece; the floor makes tetrisFits fail, so the loop ends.
    int d = 0;
    while (tetrisFits(game, &game->current, game->current.x, game->current.y + d + 1)) ++d;
    game->dropDistance = d;
    game->redraw = 1;
}

// Removes every full row (the rows above move down); returns how many.
int clearRows(TetrisGame* game) {
    int removed = 0;
    for (int row = kTetrisRows - 1; row >= 0;) {
        bool full = true;
        for (int c = 0; c < kTetrisColumns && full; ++c) full = game->board[c][row] != 0;
        if (!full) {
            --row;
            continue;
        }
        for (int c = 0; c < kTetrisColumns; ++c) {
            // Works from the bottom up, so each row is copied before it is overwritten.
            for (int r = row; r > 0; --r) game->board[c][r] = game->board[c][r - 1];
            game->board[c][0] = 0;
        }
        ++removed;  // the same row is looked at again: it holds the one above now
    }
    return removed;
}

void land(TetrisGame* game) {
    TetrisPiece& p = game->current;
    // A piece that comes to rest with its box at row 0 or 1 ends the game and is not written to
    // the board.
    if (p.y < 2) {
        game->gameOver = 1;
        return;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (p.cells[i][j] != 0) game->board[p.x + i][p.y + j] = p.cells[i][j];
    const int rows = clearRows(game);
    if (rows > 0) {
        game->lines += rows;
        // Scored at the level before any rise: four rows at level 0 give 12000. One landing raises
        // the level at most once, and the fall interval then goes from 1000 to 900, 810, 729.
        game->score += (game->level + 1) * kLineScores[rows];
        if (game->lines >= 10 * (game->level + 1)) {
            game->level += 1;
            game->timing.fallInterval = game->timing.fallInterval * 9 / 10;
        }
    }
    game->current = game->next;
    placeAtTop(&game->current);
    game->next = tetrisMakePiece(nextShape(game));
}
}  // namespace

uint32_t tetrisColour(int index) {
    return index >= 0 && index <= 8 ? kColours[index] : kColours[0];
}

void tetrisNewGame(TetrisGame* game, uint32_t now, uint32_t seed) {
    std::memset(game, 0, sizeof *game);
    game->timing.lastTime = game->timing.lastFall = now;
    game->timing.fallInterval = kFirstFallInterval;
    game->timing.repeatLeft = game->timing.repeatRight = game->timing.repeatDown = -1;
    game->seed = seed;
    game->current = tetrisMakePiece(nextShape(game));
    placeAtTop(&game->current);
    game->next = tetrisMakePiece(nextShape(game));
    updateDropDistance(game);
}

bool tetrisFits(const TetrisGame* game, const TetrisPiece* piece, int x, int y) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (piece->cells[i][j] == 0) continue;
            const int c = x + i, r = y + j;
            // Must precede the board read. Only filled cells are tested, so the empty part of a
            // box may hang over an edge.
            if (c < 0 || c >= kTetrisColumns || r < 0 || r >= kTetrisRows) return false;
            if (game->board[c][r] != 0) return false;
        }
    }
    return true;
}

// Only a blocked step of exactly one row down lands the piece; other blocked moves leave it where
// it is.
void tetrisMove(TetrisGame* game, int dx, int dy) {
    if (game->gameOver) return;
    TetrisPiece& p = game->current;
    if (tetrisFits(game, &p, p.x + dx, p.y + dy)) {
        p.x = static_cast<int8_t>(p.x + dx);
        p.y = static_cast<int8_t>(p.y + dy);
    } else if (dy == 1) {
        land(game);
    }
    updateDropDistance(game);
}

void tetrisRotate(TetrisGame* game, bool clockwise) {
    TetrisPiece& p = game->current;
    if (game->gameOver || p.type == kSquare) return;
    TetrisPiece turned = p;
    std::memset(turned.cells, 0, sizeof turned.cells);
    const int s = p.size;
    for (int i = 0; i < s; ++i) {
        for (int j = 0; j < s; ++j) {
            // Cells are (column, row) with rows growing downwards: in a box of 3, a clockwise turn
            // takes (0, 1) at the left to (1, 0) at the top.
            if (clockwise)
                turned.cells[s - 1 - j][i] = p.cells[i][j];
            else
                turned.cells[j][s - 1 - i] = p.cells[i][j];
        }
    }
    // A turn that does not fit is dropped; no neighbouring position is tried.
    if (tetrisFits(game, &turned, p.x, p.y)) p = turned;
    updateDropDistance(game);
}

void tetrisStep(TetrisGame* game, uint32_t now) {
    TetrisTiming& t = game->timing;
    if (game->gameOver) {
        // The seed is passed as the last game left it, so the new game continues the sequence of
        // pieces instead of repeating it.
        if (t.events & kTetrisRestart) tetrisNewGame(game, now, game->seed);
        return;
    }
    if (t.events & kTetrisPause) {
        game->paused ^= 1;
        // Clears every bit, so keys collected during a pause do not act when it ends.
        t.events = 0;
    }
    // With lastFall 1000, lastTime 1400 and now 1416, lastFall becomes 1016 and the 400 already
    // waited are kept.
    if (game->paused) {
        // The fall clock stands still while paused.
        t.lastFall += now - t.lastTime;
        t.lastTime = now;
        return;
    }
    const int32_t events = t.events;
    t.events = 0;
    if (events & kTetrisDrop) {
        // The first move reaches the resting place, the second is blocked there and lands the
        // piece. The events below then act on the new piece.
        tetrisMove(game, 0, game->dropDistance);
        tetrisMove(game, 0, 1);
        game->score += 10 * (game->level + 1);
    }
    if (events & kTetrisRotateCw)
        tetrisRotate(game, true);
    else if (events & kTetrisRotateCcw)
        tetrisRotate(game, false);
    if (events & kTetrisRight)
        tetrisMove(game, 1, 0);
    else if (events & kTetrisLeft)
        tetrisMove(game, -1, 0);
    if (events & kTetrisDown) {
        game->score += game->level + 1;
        tetrisMove(game, 0, 1);
    }
    // The unsigned difference stays right when the clock wraps round.
    if (now - t.lastFall >= t.fallInterval) {
        tetrisMove(game, 0, 1);
        t.lastFall = now;
    }
    t.lastTime = now;
}

bool tetrisKey(TetrisGame* game, int32_t character, bool* leave) {
    *leave = false;
    int32_t bit = 0;
    switch (character) {
        case 's':
        case 'S':
            bit = kTetrisDown;
            break;
        case 'a':
        case 'A':
            bit = kTetrisLeft;
            break;
        case 'd':
        case 'D':
            bit = kTetrisRight;
            break;
        case 'e':
        case 'E':
            bit = kTetrisRotateCw;
            break;
        case 'w':
        case 'W':
            bit = kTetrisRotateCcw;
            break;
        case ' ':
            bit = kTetrisDrop;
            break;
        case 'p':
        case 'P':
            bit = kTetrisPause;
            break;
        case 'r':
        case 'R':
            bit = kTetrisRestart;
            break;
        case '\r':
        case '\n':
        case 27:
        case 'q':
        case 'Q':
            *leave = true;
            return false;
        default:
            return false;
    }
    // Bits are combined, so a key repeated before the next step counts once.
    game->timing.events |= bit;
    return true;
}
