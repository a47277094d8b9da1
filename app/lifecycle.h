// Start-up and shutdown of the program.
#pragma once

/** Runs the program: start-up, the main loop, shutdown. Returns the process
 *  exit code: 0 after a normal run or a hand-off to a running instance, 1
 *  when no display or state could be set up. */
int appMain(int argc, char** argv);
