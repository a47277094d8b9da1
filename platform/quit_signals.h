// Turning the terminal's quit signals into the program's own quit path.
#pragma once

struct QuitSignals;

/** Blocks SIGINT, SIGTERM, SIGHUP and SIGPIPE in the calling thread; threads
 *  started afterwards inherit the mask. Call first thing in main. */
void quitSignalsBlock();

/** Starts a thread that calls onQuit(user) for each SIGINT, SIGTERM or SIGHUP
 *  sent to the process. Returns null when no thread could be started. */
QuitSignals* quitSignalsWatch(void (*onQuit)(void* user), void* user);
/** Stops the watcher thread and frees it; null is ignored. */
void quitSignalsStop(QuitSignals* watcher);
