// The options before the item: quorbel [-h | --help | -v | --version]
// [--] [item [choice]]. Options come first; "--" ends them, so an item that
// starts with "-" still reaches the command-line handler.
#pragma once

#include <cstdio>

#include "platform/file_places.h"

enum CommandOptionsMode {
    kOptionsRun,      // start the player (or hand the item to the running one)
    kOptionsHelp,     // print the usage and exit 0
    kOptionsVersion,  // print the version and exit 0
    kOptionsBad,      // an unknown option: say so and exit 2
};

struct CommandOptions {
    CommandOptionsMode mode;
    /** Index of the item in argv (argc when there is none). */
    int item;
    /** The option that was not understood (kOptionsBad), else null. */
    const char* bad;
};

/** Reads the options of argv; never changes argv. */
CommandOptions commandOptionsRead(int argc, char** argv);

/** The usage: the command-line forms, the environment variables and where
 *  each file of `places` is. */
void commandOptionsPrintUsage(FILE* out, const FilePlaces& places);

/** "quorbel <version>". */
void commandOptionsPrintVersion(FILE* out);
