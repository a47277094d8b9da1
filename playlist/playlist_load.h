// A top-level load: one playlist file or folder the user asked for, with
// everything its nested playlist files and folder lines name.
//
// Nesting alone cannot bound such a load: a few small files that each name
// the next one many times ask for millions of tracks, and a folder line "/"
// asks for the whole file system. So every top-level load carries one
// PlaylistLoad: limits on the playlist files read, the tracks added and the
// folders walked, the set of real files and folders (device and inode)
// already read, which are never read twice, and a cancel check that lets a
// long load give up when the program is asked to quit.
//
// Usage, for every load a user starts (command line, library restore,
// console, Browser):
//     PlaylistLoad load;
//     playlistLoadInit(&load, cancelled, user);      // the default limits
//     playlistLoadFile(&load, manager, playlist, store, path);
//     playlistLoadFolder(&load, browser, folder, playlist, true);
//     char text[256];
//     if (playlistLoadCutText(&load, text, sizeof text)) show(text);
// The program's own wiring (cancel on quit, the message as a status line)
// is appLoadBegin / appLoadFinish in core/app_load.h.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>

struct BrowserModel;
struct Playlist;
struct PlaylistManager;
struct TrackTagStore;

/** Default limits: far above any real library, far below what a hostile
 *  file can ask for. */
constexpr int kLoadMaxFiles = 1000;
constexpr int kLoadMaxTracks = 1000000;
constexpr int kLoadMaxFolders = 20000;

/** Why a load left something out (bits of PlaylistLoad::cut). */
enum : unsigned {
    kLoadCutFiles = 1u << 0,    // the playlist file limit was reached
    kLoadCutTracks = 1u << 1,   // the track limit was reached; nothing more is added
    kLoadCutFolders = 1u << 2,  // the folder limit was reached
    kLoadCutQuit = 1u << 3,     // the cancel check said stop; nothing more is done
    kLoadCutRepeats = 1u << 4,  // a file or folder named again was read only once
    kLoadCutRefused = 1u << 5,  // a track was refused (a path the system would refuse)
    kLoadCutFull = 1u << 6,     // the library holds its limit of tracks; nothing more is
                                // added (the library's full notice says so, not the cut text)
};

/** Asked between files, folders and runs of lines; true stops the load. */
using PlaylistLoadCancelFn = bool (*)(void* user);

struct PlaylistLoad {
    // Limits.
    int maxFiles;
    int maxTracks;
    int maxFolders;
    PlaylistLoadCancelFn cancelled;  // may be null
    void* cancelUser;
    // What the load did so far.
    int filesRead;
    int tracksAdded;
    int foldersWalked;
    int repeats;  // files and folders named again, left out
    int refused;  // tracks the playlist did not take
    std::string firstRefused;
    int readError;  // errno of the top-level file when it could not be read, 0 when it was
    unsigned cut;
    std::set<std::pair<dev_t, ino_t>> visited;  // every file and folder read
};

/** Resets the counts and sets the default limits and the cancel check. */
void playlistLoadInit(PlaylistLoad* load, PlaylistLoadCancelFn cancelled = nullptr,
                      void* user = nullptr);

/** Reads the playlist file at path into `current` (may be null) and the
 *  playlists it names, within the load's budget. Returns the tracks added,
 *  0 when it could not be read (or was already read in this load). */
int playlistLoadFile(PlaylistLoad* load, PlaylistManager* manager, Playlist* current,
                     TrackTagStore* store, const char* path);

/** Adds the folder's files that pass the model's filter (and, when
 *  recursive, those of its subfolders) as addDirectoryToPlaylist does,
 *  within the load's budget. Returns the smallest index added for path
 *  itself, -1 when none. */
int playlistLoadFolder(PlaylistLoad* load, BrowserModel* model, const char* path,
                       Playlist* playlist, bool recursive);

/** The one message saying what the load left out, e.g. "load cut short:
 *  1000000 tracks (the limit)". False (text empty) when nothing was cut. */
bool playlistLoadCutText(const PlaylistLoad* load, char* text, size_t size);

// For the readers themselves.

/** True when the load may go on at all (neither the track limit nor a
 *  cancel stopped it); asks the cancel check. */
bool playlistLoadGoesOn(PlaylistLoad* load);
/** Counts a playlist file or folder about to be read: false when the limit
 *  (kind kLoadCutFiles or kLoadCutFolders) is reached or it was read before
 *  in this load (it is then left out). */
bool playlistLoadEnter(PlaylistLoad* load, const char* path, unsigned kind);
/** Asks for room for one more track: false once the track limit is reached. */
bool playlistLoadTakeTrack(PlaylistLoad* load);
/** After an add into `playlist` failed: true (and the load stops) when it
 *  failed because the playlist's library is full. */
bool playlistLoadFull(PlaylistLoad* load, Playlist* playlist);
/** Notes a track left out because its path is longer than the system
 *  takes: counted, and the first one named in the message. */
void playlistLoadRefused(PlaylistLoad* load, const char* path);
