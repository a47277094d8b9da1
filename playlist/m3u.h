// Extended M3U8 files: the library file, single playlists, split and dated
// saves.
//
// Writers never truncate the file they replace: a PlaylistFile opened for
// writing writes into a temporary file beside the target, and closing it
// flushes, fsyncs and renames it over the target, so a crash during a save
// leaves the old file whole.
//
// Relative folder, playlist-file and track lines of a file are taken
// relative to that file's own folder, which is handed down the parse; the
// process's working directory is never changed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct Playlist;
struct TrackEntry;
struct PlaylistLoad;
struct PlaylistManager;
struct TrackTagStore;

constexpr int kM3uRead = 1;
constexpr int kM3uWrite = 2;
/** Nesting limit of playlist files that name other playlist files. */
constexpr int kM3uMaxDepth = 8;

struct PlaylistFile {
    int mode;  // 0 closed, kM3uRead, kM3uWrite
    // Reading: the file's bytes with line ends replaced by NULs, and the
    // non-empty lines pointing into them.
    char* bytes;
    size_t size;  // of the bytes; read in batches, of the whole file
    char** lines;
    int lineCount;
    std::string folder;  // folder relative lines are resolved against ("" = as given)
    bool expandLocal;    // folder and nested playlist lines are followed (default true)
    int depth;
    PlaylistLoad* load;  // the top-level load this file belongs to (null: one of its own)
    // Reading in batches (m3uOpenBatches): the open file, the buffer's size,
    // the unfinished line kept for the next batch and the lines' room.
    int fd = -1;
    size_t capacity = 0;
    size_t carryFrom = 0, carryLength = 0;
    int lineCapacity = 0;
    bool started = false;  // a batch was read (the byte order mark is behind)
    // Writing.
    FILE* stream;
    std::string path, tempPath;
    int error;  // errno of the open or commit that failed, 0 when none
};

/** Status line sink (the program's postStatus). */
using M3uStatusFn = void (*)(void* user, const char* text);

/** A zeroed handle (expandLocal on), or null. */
PlaylistFile* playlistFileNew();
/** Closes (as playlistFileClose) and frees the handle. */
void playlistFileFree(PlaylistFile* file);
/** Mode 1: reads the whole file (m3uReadLines); 1 on success, 0 when it
 *  cannot be read. Mode 2: creates the temporary file beside path and writes
 *  the 12-byte header; 1 when it opened, 0 otherwise. Other modes: -1. */
int playlistFileOpen(PlaylistFile* file, const char* path, int mode);
/** Frees the lines (mode 1), or commits the written file (mode 2): flush,
 *  fsync, rename over the target. Returns false when a write failed or the
 *  file could not be put in place (the old file then stays as it was). */
bool playlistFileClose(PlaylistFile* file);

/** Removes the temporary files a save of path left when it was killed
 *  before committing. Only while nothing writes path (start-up, under the
 *  instance lock). Returns the files removed. */
int m3uRemoveStaleTemporaries(const char* path);

/** Reads the file at path into file's buffer and splits it into lines.
 *  False when it is not a readable regular file or memory runs out. */
bool m3uReadLines(PlaylistFile* file, const char* path);
/** Opens the file at path to be read a batch of lines at a time, so that
 *  a big library never sits in memory whole. False when it is not a
 *  readable regular file. */
bool m3uOpenBatches(PlaylistFile* file, const char* path);
/** Reads the next batch: file->lines then hold the complete lines of about
 *  a megabyte of the file (a longer line whole), split as m3uReadLines
 *  splits them; they stay valid until the next call. False once the file is
 *  done or a read failed (what came before stays read). */
bool m3uReadBatch(PlaylistFile* file);
/** As m3uReadLines with bytes from memory (copied). */
bool m3uSetText(PlaylistFile* file, const char* bytes, size_t size);

/** Interprets the lines of a file opened for reading, adding to `current`
 *  (may be null) and to playlists named by #EXTPYL lines, within the budget
 *  of file->load (a default one when null). Returns the tracks added,
 *  including those of folders and nested files. */
int m3uParse(PlaylistFile* file, PlaylistManager* manager, Playlist* current, TrackTagStore* store);
/** Reads and parses the file at path; its relative lines resolve against its
 *  own folder. A load of its own with the default budget and no cancel
 *  check: loads a user starts go through playlistLoadFile instead. Returns
 *  the tracks added, 0 when it could not be read. */
int m3uLoad(PlaylistManager* manager, Playlist* current, TrackTagStore* store, const char* path);

/** Writes the playlist's tracks (artwork, album, #EXTINF and path lines).
 *  Holds the playlist lock, then the store lock. Returns the tracks written. */
int m3uWriteTracks(PlaylistFile* file, Playlist* playlist, TrackTagStore* store);
/** Appends the playlist's #EXTPYL line and the lines of the given entries
 *  of it to out. Holds the playlist lock, then the store lock. Returns the
 *  tracks appended. */
int m3uAppendSection(std::string* out, Playlist* playlist, TrackTagStore* store,
                     const std::vector<const TrackEntry*>& entries);
/** Holds the manager lock and writes every playlist in slot order, each
 *  preceded by its #EXTPYL line (empty playlists too). Returns the tracks. */
int m3uWriteAll(PlaylistFile* file, PlaylistManager* manager, TrackTagStore* store);
/** Writes one playlist without #EXTPYL to path. Returns the tracks written,
 *  -1 when the file could not be written (errno tells why). */
int m3uSave(TrackTagStore* store, Playlist* playlist, const char* path);
/** Split save: a root file "<folder>/<name>.m3u8" naming one sub-file
 *  "<name>-<slot + 1>.m3u8" per non-empty playlist, each preceded by an
 *  #EXTALB line with the playlist's name; the sub-files go beside the root
 *  file. Posts "creating root playlist '%s'" and "adding playlist '%s'", and
 *  "could not save '%s': <reason>" for a file that could not be written.
 *  Returns 0. */
int m3uSaveSplit(PlaylistManager* manager, TrackTagStore* store, const char* path,
                 M3uStatusFn status, void* user);
/** Writes the whole library to "qrb-<ddmmyy-HHMMSS>.m3u8" in folder (the
 *  working directory when folder is null or empty) when it holds a playlist,
 *  and posts "%i tracks written to '%s'". Returns the tracks written. */
int m3uSaveTimestamped(PlaylistManager* manager, TrackTagStore* store, const char* folder,
                       M3uStatusFn status, void* user);
