// The console: the command table, the handling of a typed line (commands,
// track and playlist numbers, free-text search) and the searches.
//
// Lines are handled on the hotkey thread, which owns the message window,
// with the keyboard hook switched off meanwhile. Handlers reach shared state
// only through the locked operations of the player, the library and the
// pages, and the render lock.
#pragma once

#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "ui/edit_box.h"

struct PlaylistManager;

constexpr int kCommandSlots = 64;  // registrations up to the 63rd are kept
constexpr int kCommandNameUnits = 16;

/** A command: the argument text after the command word (UTF-16, null when
 *  none) and its length, the state and the two registered integers. */
using CommandHandler = void (*)(const char16_t* args, int length, AppState* state, int32_t arg1,
                                int32_t arg2);

struct CommandEntry {
    int32_t inUse;
    CommandHandler handler;
    char16_t name[kCommandNameUnits];   // at most 15 characters
    char16_t alias[kCommandNameUnits];  // empty when none
    AppState* state;
    int32_t arg1, arg2;
};

struct Console {
    EditBox edit;
    CommandEntry commands[kCommandSlots];
    int32_t commandCount;  // registration attempts so far
    // Set by a command that closes the console itself (exit, quit), so that
    // the message window does not open it again after the line.
    int32_t leaveRequested;
};

/** The field names of search and sorting, indexed by TagId. */
extern const char* const kTagNames[21];
constexpr int kTagNameCount = 21;
/** The TagId of a field name (ASCII case ignored), -1 when unknown. */
int tagNameToId(const std::string& word);

/** A zero console (empty line and history, no commands), or null. */
Console* consoleNew();
void consoleFree(Console* console);

/** Start-up: makes the console with the program's commands and sets the
 *  console's painter for the main loop. Returns 1, 0 without memory. */
int consoleStart(AppState* state);
/** Shutdown: frees the console. */
void consoleStop(AppState* state);

/** Draws the edit line, the count badges and the library caption over the
 *  frame (the main loop's console painter). Main thread, under renderMutex. */
int consoleDraw(AppState* state, Frame* frame);

/** Queues a path a second launch handed over at the end of the playing
 *  playlist (else the displayed one), selects it, points the Playlist page
 *  at it and posts "Queued track #%i: %s". Neither plays it nor changes the
 *  page. Returns the index, -1 when it could not be queued. */
int consoleQueuePath(AppState* state, const char* path);

/** Registers "name" or "name,alias" (each cut at 15 characters). The
 *  attempt is counted first; false when the count reaches 64. */
bool registerCommand(Console* console, const char* text, CommandHandler handler, AppState* state,
                     int32_t arg1, int32_t arg2);
/** Registers the program's command table in its order. */
void registerCommands(Console* console, AppState* state);

/** Runs a completed line. Returns nonzero when the console stays open
 *  (the message window switches the keyboard hook on again), 0 when the
 *  line leaves console mode. */
int submitConsoleLine(Console* console, const char16_t* line, int length, AppState* state);
/** Runs the text after "#": a track or playlist number, or a command. */
void dispatchCommand(Console* console, AppState* state, const char16_t* text, int length);

/** Searches the displayed playlist from the track after the selected one
 *  (field -1: the free-text search). On a match it becomes selected, the
 *  playlist page scrolls to it, and it is played on pages 0 and 1 (else its
 *  metadata is asked for). Returns the index, -1 when none. */
int searchDisplayed(AppState* state, int field, const std::string& text);
/** Searches the playlists from the displayed one upwards; the first match
 *  is displayed and selected. Returns the track index, -1 when none. */
int searchAllPlaylists(AppState* state, PlaylistManager* manager, int field,
                       const std::string& text);
