// Start-up and shutdown of the program.
#pragma once

/** Exit code of a second launch whose item the running instance did not
 *  take, or that could not reach it. */
constexpr int kExitNotHandedOver = 3;
/** The exit code after a run in which a save at exit failed (the library,
 *  the settings or the resume record): the old file is kept, the reason was
 *  printed. */
constexpr int kExitSaveFailed = 4;

/** Runs the program: start-up, the main loop, shutdown. Returns the process
 *  exit code: 0 after a normal run or a hand-off to a running instance, 1
 *  when start-up failed (no state, no display library, no display, no
 *  memory for the skin, the player record or the library), 2 for an unknown
 *  option, kExitNotHandedOver for a hand-off that failed, kExitSaveFailed
 *  after a run whose save at exit failed; what was set up is undone in
 *  reverse order either way. */
int appMain(int argc, char** argv);
