// The command line: quorbel [item [choice]]. The item is a playlist file, a
// folder, a media file or a stream or device address, optionally followed by
// media options in angle brackets; the choice picks the track to play.
#pragma once

#include "core/app_state.h"

struct BrowserModel;

/** Where the handler finds what start-up knows and it does not. */
struct CommandLineSources {
    /** The Browser's file system model: its filter selects what a folder
     *  contributes, and it is navigated to the played file. Null: a model of
     *  the handler's own serves the filter for this call, nothing is
     *  navigated. */
    BrowserModel* browser;
    /** The folder a relative item is taken from (the working directory the
     *  program was started in). Null or empty: the current one. */
    const char* startFolder;
};

/** Start-up, once, after the pages opened, the settings were applied and
 *  the saved library was restored: queues argv[1] into the library's first
 *  playlist, after what it holds, and plays it (argv[2] picks the track).
 *  An item the playlist already holds is played where it is. Returns
 *  nonzero when something was queued or played (start-up then shows the
 *  media controls), 0 when nothing was (no item, an empty or missing one).
 *  Start-up's load thread, while the main loop draws (app/startup_load.h). */
int commandLineHandle(AppState* state, int argc, char** argv,
                      const CommandLineSources* sources = nullptr);

/** The name the receiving playlist takes after a folder: its last component
 *  ("music" for "/home/u/music/"), or "/" for the root. */
void commandLineFolderName(const char* folder, char* name, int size);
