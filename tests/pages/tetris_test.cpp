/*
 * Checks the rules of a falling-block game and the page that draws and controls it. The rule tests
 * build a game on a fixed seed, put event bits into its timing and call tetrisStep with invented
 * clock values, so no real time passes and the pieces are the same on every run. barOverFloor
 * gives the scoring, level and wall tests their starting position. The page tests work on the game
 * held in the page's data: they set it up directly and compare the drawing with a reference, or
 * send characters, soft keys and taps and look at the event bits or the page that results.
 */
#include <cstring>

#include "display/display.h"
#include "page_fixture.h"
#include "pages/tetris_game.h"
#include "pages/tetris_page.h"

namespace {

// A game on seed 42 whose falling piece is the long bar stood upright in
// column 0, four rows above the floor.
TetrisGame barOverFloor(int level, int filledRows) {
    TetrisGame g;
    tetrisNewGame(&g, 0, 42);
    // Only the level is set, and the fall interval stays that of a new game. A test that depends
    // on the interval has to set it as well.
    g.level = level;
    // Column 0 is left open in the filled rows, so the bar dropped into it completes all of them
    // at once.
    for (int r = kTetrisRows - filledRows; r < kTetrisRows; ++r)
        for (int c = 1; c < kTetrisColumns; ++c) g.board[c][r] = 3;
    g.current = tetrisMakePiece(0);
    g.current.x = 0;
    g.current.y = 5;
    tetrisRotate(&g, true);  // the bar now stands in its column 2
    // The piece's position is that of its own grid, which may lie partly outside the board: -2
    // plus the bar's column 2 is board column 0.
    g.current.x = -2;
    tetrisMove(&g, 0, 0);
    return g;
}

TEST(TetrisGame, ClearedRowsScoreByCountAndLevel) {
    const struct {
        int level, rows;
        int32_t score;  // the rows' score and the drop's
    } cases[] = {
        {0, 1, 400 + 10}, {0, 2, 1000 + 10}, {1, 3, 2 * 3000 + 20}, {2, 4, 3 * 12000 + 30}};
    for (const auto& c : cases) {
        TetrisGame g = barOverFloor(c.level, c.rows);
        g.timing.events = kTetrisDrop;
        tetrisStep(&g, 1);
        EXPECT_EQ(g.score, c.score) << c.rows << " rows at level " << c.level;
        EXPECT_EQ(g.lines, c.rows);
        int left = 0;  // cells still on the board: the bar's above the cleared rows
        for (int col = 0; col < kTetrisColumns; ++col)
            for (int r = 0; r < kTetrisRows; ++r) left += g.board[col][r] != 0;
        // Each cleared row takes one of the bar's four cells with it, so one row leaves 3 and four
        // rows leave an empty board.
        EXPECT_EQ(left, 4 - c.rows);
        EXPECT_FALSE(g.gameOver);
    }
}

TEST(TetrisGame, EveryTenLinesRaiseTheLevelAndSpeedTheFall) {
    TetrisGame g = barOverFloor(0, 1);
    // One row short of ten: the single row cleared by the drop makes 10 and raises the level.
    g.lines = 9;
    g.timing.events = kTetrisDrop;
    tetrisStep(&g, 1);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.timing.fallInterval, 900u);
    TetrisGame h = barOverFloor(1, 1);
    h.lines = 19;
    h.timing.fallInterval = 900;
    h.timing.events = kTetrisDrop;
    tetrisStep(&h, 1);
    EXPECT_EQ(h.level, 2);
    // Each level keeps nine tenths of the interval before it: 900 * 0.9 = 810.
    EXPECT_EQ(h.timing.fallInterval, 810u);
}

TEST(TetrisGame, APieceStuckAtTheTopEndsTheGameUntilRestart) {
    TetrisGame g;
    tetrisNewGame(&g, 0, 42);
    // The last column stays empty, as a full row could be cleared and would no longer hold the
    // square up.
    for (int c = 0; c < kTetrisColumns - 1; ++c) g.board[c][2] = 5;
    g.current = tetrisMakePiece(1);  // the square, rows 0 and 1
    g.current.x = 4;
    // The square already rests on row 2, so this move down is refused, and the piece comes to rest
    // at the top, which ends the game without a step.
    tetrisMove(&g, 0, 1);
    EXPECT_TRUE(g.gameOver);
    bool leave = false;
    EXPECT_TRUE(tetrisKey(&g, 's', &leave));
    tetrisStep(&g, 10);
    EXPECT_TRUE(g.gameOver) << "only R starts a new game";
    EXPECT_TRUE(tetrisKey(&g, 'R', &leave));
    // The key only sets an event. The new game, with its empty board and zero score, begins in the
    // step that follows.
    tetrisStep(&g, 20);
    EXPECT_FALSE(g.gameOver);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.board[0][2], 0);
}

TEST(TetrisGame, RotationKeepsTheSquareAndRefusesWallsAndBlocks) {
    TetrisGame g;
    tetrisNewGame(&g, 0, 42);
    g.current = tetrisMakePiece(1);
    g.current.x = 4;
    TetrisPiece before = g.current;
    tetrisRotate(&g, true);
    // Comparing the whole piece, shape and position together, shows that a refused turn leaves
    // nothing half changed.
    EXPECT_EQ(std::memcmp(&before, &g.current, sizeof before), 0);

    g = barOverFloor(0, 0);  // upright against the left wall
    before = g.current;
    tetrisRotate(&g, true);  // lying down would pass the wall
    EXPECT_EQ(std::memcmp(&before, &g.current, sizeof before), 0);

    g.current = tetrisMakePiece(2);
    g.current.x = 4;
    g.current.y = 5;
    // The board is indexed by column, then row. With the piece at x 4 and y 5, this is the cell at
    // column 1, row 2 of its grid.
    g.board[5][7] = 1;  // where the turned piece's bottom cell goes
    before = g.current;
    tetrisRotate(&g, true);
    EXPECT_EQ(std::memcmp(&before, &g.current, sizeof before), 0);
    // The same turn now succeeds, so it was the block that stopped it and not the position.
    g.board[5][7] = 0;
    tetrisRotate(&g, true);
    EXPECT_NE(std::memcmp(&before, &g.current, sizeof before), 0);
}

TEST(TetrisGame, PauseStopsTheFallAndResumesWithoutAnExtraStep) {
    TetrisGame g;
    tetrisNewGame(&g, 0, 42);
    const int y = g.current.y;
    g.timing.events = kTetrisPause;
    tetrisStep(&g, 100);
    tetrisStep(&g, 5000);
    EXPECT_EQ(g.current.y, y);
    // The same event ends the pause, at time 5000. By 5010 only 10 have passed since then and the
    // piece stays; by 6000 it is 1000, enough for a single row. Counting the time spent paused
    // would make it fall at 5010.
    g.timing.events = kTetrisPause;
    tetrisStep(&g, 5000);
    tetrisStep(&g, 5010);
    EXPECT_EQ(g.current.y, y) << "the fall clock stood still while paused";
    tetrisStep(&g, 6000);
    EXPECT_EQ(g.current.y, y + 1);
}

TEST(TetrisGame, TheSeedFixesThePiecesAndTheKeysSetTheirEvents) {
    TetrisGame a, b;
    tetrisNewGame(&a, 0, 7);
    tetrisNewGame(&b, 0, 7);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(a.current.type, b.current.type);
        // Hard drops bring on new pieces without the clock moving, so the two games can differ
        // only in what the seed gives them.
        a.timing.events = b.timing.events = kTetrisDrop;
        tetrisStep(&a, 1);
        tetrisStep(&b, 1);
    }
    tetrisNewGame(&a, 0, 7);
    a.timing.events = kTetrisDrop;
    tetrisStep(&a, 1);
    EXPECT_EQ(a.score, 10) << "a hard drop at level 0";

    const struct {
        int32_t character, bit;
    } keys[] = {{'s', kTetrisDown},     {'A', kTetrisLeft},      {'d', kTetrisRight},
                {'E', kTetrisRotateCw}, {'w', kTetrisRotateCcw}, {' ', kTetrisDrop},
                {'p', kTetrisPause},    {'R', kTetrisRestart}};
    for (const auto& k : keys) {
        a.timing.events = 0;
        // Starts out true, so the check below proves that tetrisKey clears it for a playing key.
        // The keys are taken in either case.
        bool leave = true;
        EXPECT_TRUE(tetrisKey(&a, k.character, &leave));
        EXPECT_EQ(a.timing.events, k.bit) << static_cast<char>(k.character);
        EXPECT_FALSE(leave);
    }
    for (const int32_t c : {int32_t{'\r'}, int32_t{27}, int32_t{'q'}, int32_t{'Q'}}) {
        bool leave = false;
        EXPECT_FALSE(tetrisKey(&a, c, &leave));
        EXPECT_TRUE(leave);
    }
    bool leave = false;
    a.timing.events = 0;
    // An unknown key also returns false, so the return value alone does not mean that the player
    // wants to leave; the flag has to be read too.
    EXPECT_FALSE(tetrisKey(&a, 'x', &leave));
    EXPECT_EQ(a.timing.events, 0);
}

class TetrisPage : public PageFixture {
protected:
    // Gives the page's own game and not a copy, so what a test changes is what the page plays.
    TetrisGame* game() { return static_cast<TetrisPageData*>(pageData(state, kPageTetris))->game; }
};

TEST_F(TetrisPage, DrawsTheBoardThePiecesAndTheFigures) {
    TetrisGame* g = game();
    ASSERT_NE(g, nullptr);
    tetrisNewGame(g, 0, 42);
    for (int c = 0; c < kTetrisColumns - 1; ++c) g->board[c][21] = 1 + c % 7;
    g->score = 1234;
    g->lines = 5;
    clearFrame();
    // Drawn directly instead of through a turn, so no step can move the piece before the
    // comparison.
    tetrisPageDraw(state, state->display.mainFrame, g);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "tetris"));
}

TEST_F(TetrisPage, AnEndedGameSaysSoAndWhichKeyStartsTheNext) {
    TetrisGame* g = game();
    ASSERT_NE(g, nullptr);
    tetrisNewGame(g, 0, 42);
    for (int c = 0; c < kTetrisColumns - 1; ++c)
        for (int r = 2; r < kTetrisRows; ++r) g->board[c][r] = 1 + (c + r) % 7;
    g->score = 5600;
    g->lines = 12;
    g->level = 1;
    // Only rows 0 and 1 are free, so two moves down are enough for this seed's first piece to get
    // stuck.
    tetrisMove(g, 0, 1);
    tetrisMove(g, 0, 1);
    ASSERT_TRUE(g->gameOver);
    clearFrame();
    tetrisPageDraw(state, state->display.mainFrame, g);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "tetris_over"));
}

TEST_F(TetrisPage, TypedCharactersAndSoftKeysPlayAndATouchLeaves) {
    showPage(state, kPageAccess);
    showPage(state, kPageTetris);
    TetrisGame* g = game();
    tetrisPageCharacter(state, 'd');
    EXPECT_EQ(g->timing.events, kTetrisRight);
    g->timing.events = 0;
    PixKeyCallbackRecord record{nullptr, state};
    const struct {
        int key;
        int32_t bit;
    } cells[] = {
        {256, kTetrisLeft}, {512, kTetrisRight}, {4096, kTetrisRotateCcw}, {8192, kTetrisDrop}};
    for (const auto& c : cells) {
        // Cleared before each key, so that the value compared is the bit of that key alone.
        g->timing.events = 0;
        displaySoftKey(c.key, &record);
        EXPECT_EQ(g->timing.events, c.bit) << c.key;
    }
    tap(100, 100);
    EXPECT_EQ(currentPage(state), kPageAccess);
    showPage(state, kPageTetris);
    tetrisPageCharacter(state, 'q');
    EXPECT_EQ(currentPage(state), kPageAccess);
}

}  // namespace
