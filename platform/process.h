// Starting outside programs (the external player, the skin's converters).
#pragma once

/** Starts `file` with the argument vector `argv` (argv[0] first, null at the
 *  end) directly, never through a shell, so no argument is ever read as
 *  shell syntax. With searchPath the file is looked up on PATH. The child
 *  inherits no descriptor beyond standard input, output and error and starts
 *  with ordinary signal handling. Returns its process id, or 0 when it could
 *  not be started. */
int platProcessStart(const char* file, const char* const* argv, bool searchPath);

/** Reaps the child `pid` in the background once it ends, so that it leaves no
 *  zombie. Waits for that process only, never for children of others. */
void platProcessReapLater(int pid);
