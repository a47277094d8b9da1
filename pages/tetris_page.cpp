/*
 * Runs the falling-block game as a page: opening allocates the game, each render steps it to the
 * current time and then draws it, and closing frees it. Typed characters reach the same game
 * object from outside the render path, so they are applied under the render lock and take effect
 * at the next step. A touch plays no part in the game; it only leaves the page, whether that is
 * the current page or an overlay.
 */
#include "pages/tetris_page.h"

#include <cstdio>
#include <new>

#include "core/main_loop.h"
#include "core/pages.h"
#include "platform/platform.h"

namespace {
constexpr int kMinInterval = 80;
constexpr int kBoardLeft = 50, kNextLeft = 232, kNextTop = 99;
// The cells span x 50 to 50 + 14 * 10 = 190 and y 0 to 11 * 22 = 242. The outline coordinates 49,
// 191 and 243 in tetrisPageDraw are written out, so they must change along with these sizes.
constexpr int kCellWidth = 14, kCellHeight = 11;
constexpr uint32_t kOutline = 0xFFFF0000;

TetrisPageData* tetrisData(AppState* state) {
    return static_cast<TetrisPageData*>(pageData(state, kPageTetris));
}

void cell(Frame* frame, int left, int top, int colour) {
    lDrawRectangleFilled(frame, left, top, left + kCellWidth, top + kCellHeight,
                         tetrisColour(colour));
}

// Cells are indexed [column][row], so i moves right and j moves down. Empty cells are skipped,
// which keeps the board's blocks visible through the gaps of a piece.
void drawPiece(Frame* frame, const TetrisPiece& piece, int left, int top) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (piece.cells[i][j] != 0)
                cell(frame, left + kCellWidth * i, top + kCellHeight * j, piece.cells[i][j]);
}
// The end of a game, across the middle of the board, with the key that
// starts the next.
void drawGameOver(PixLib* lib, Frame* frame) {
    // Between the board's outline lines (x 49 and 191).
    constexpr int kBandLeft = kBoardLeft - 1,
                  kBandRight = kBoardLeft + kCellWidth * kTetrisColumns + 1;
    constexpr int kBandTop = 100, kBandBottom = 146;
    lDrawRectangleFilled(frame, kBandLeft, kBandTop, kBandRight, kBandBottom, 0xFF000000u);
    lDrawRectangle(frame, kBandLeft, kBandTop, kBandRight, kBandBottom, kOutline);
    const struct {
        const char* text;
        int font, y;
        uint32_t colour;
    } lines[] = {{"GAME OVER", kPixFontHeading, kBandTop + 6, 0xFFFFFFFFu},
                 {"R: new game", kPixFontList, kBandTop + 28, 0xFFFFC45Cu}};
    for (const auto& line : lines) {
        int w = 0, h = 0;
        lGetTextMetrics(lib, line.font, 0, &w, &h, "%s", line.text);
        lSetForegroundColour(lib, line.colour);
        // Centres the text between the outline lines: a text 100 pixels wide starts at (49 + 191 +
        // 1 - 100) / 2 = 70.
        lPrintf(frame, (kBandLeft + kBandRight + 1 - w) / 2, line.y, line.font, 1, "%s", line.text);
    }
}
}  // namespace

int32_t tetrisPageOpen(AppState* state, Frame* frame, void* data) {
    (void)frame;
    TetrisPageData* page = static_cast<TetrisPageData*>(data);
    page->lastGesture = 0;
    page->game = new (std::nothrow) TetrisGame;
    if (page->game == nullptr) {
        std::printf("stc init failed: %i\n", -1);
        return 0;
    }
    const uint32_t now = nowMs(state);
    // The opening time is also the seed, so the piece sequence depends on when the page was
    // opened.
    tetrisNewGame(page->game, now, now);
    return 1;
}

int32_t tetrisPageClose(AppState* state, Frame* frame, void* data) {
    (void)state;
    (void)frame;
    TetrisPageData* page = static_cast<TetrisPageData*>(data);
    delete page->game;
    // Render and the character handler test this pointer before they touch the game.
    page->game = nullptr;
    return 1;
}

void tetrisPageDraw(AppState* state, Frame* frame, const TetrisGame* game) {
    for (int c = 0; c < kTetrisColumns; ++c)
        for (int r = 0; r < kTetrisRows; ++r)
            if (game->board[c][r] != 0)
                cell(frame, kBoardLeft + kCellWidth * c, kCellHeight * r, game->board[c][r]);
    const TetrisPiece& p = game->current;
    // A piece at x 3, y 2 has its cell (0, 0) at 50 + 14 * 3 = 92 and 11 * 2 = 22.
    drawPiece(frame, p, kBoardLeft + kCellWidth * p.x, kCellHeight * p.y);
    drawPiece(frame, game->next, kNextLeft, kNextTop);
    lDrawLine(frame, 49, 0, 49, 243, kOutline);
    lDrawLine(frame, 191, 0, 191, 243, kOutline);
    lDrawLine(frame, 49, 243, 191, 243, kOutline);
    PixLib* lib = state->display.handle;
    lSetForegroundColour(lib, 0xFFFFFFFF);
    lSetBackgroundColour(lib, 0);
    lPrintf(frame, 224, 10, kPixFontList, 1, "Score: %i", game->score);
    lPrintf(frame, 224, 30, kPixFontList, 1, "Lines: %i", game->lines);
    lPrintf(frame, 224, 50, kPixFontList, 1, "Level: %i", game->level);
    // Drawn last, so the band covers the blocks beneath it.
    if (game->gameOver) drawGameOver(lib, frame);
}

void tetrisPageRender(AppState* state, Frame* frame, void* data) {
    TetrisPageData* page = static_cast<TetrisPageData*>(data);
    if (page->game == nullptr) return;
    tetrisStep(page->game, nowMs(state));
    tetrisPageDraw(state, frame, page->game);
}

void tetrisPageCharacter(AppState* state, int32_t character, bool renderLockHeld) {
    TetrisPageData* page = tetrisData(state);
    if (page == nullptr || page->game == nullptr) return;
    bool leave = false;
    // The render lock keeps the frame's step from seeing half an update.
    if (!renderLockHeld && !lockRender(state)) return;
    tetrisKey(page->game, character, &leave);
    if (!renderLockHeld) unlockRender(state);
    // Leaving waits until the lock taken above is released. A caller that passed renderLockHeld
    // still holds its own lock during goBack.
    if (leave) goBack(state);
}

int32_t tetrisPageInput(InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    TetrisPageData* page = tetrisData(state);
    // These tests come before the gesture check, so an event rejected here never reaches
    // lastGesture.
    if (page == nullptr || kind != kEventPress || event->interval < kMinInterval) return 0;
    if (!gestureFirstPress(event, &page->lastGesture)) return 0;
    if (currentPage(state) == kPageTetris)
        goBack(state);
    else if (currentOverlay(state) == kPageTetris)
        setOverlay(state, kPageNone);
    return 0;
}
