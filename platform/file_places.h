// Where the program's files are. Two layouts:
//
// - A portable tree: the program beside a writable qrbskin/data/ (the build
//   tree that `make run` uses, a copied folder, or QUORBEL_HOME). Everything
//   stays in that folder, under the relative names the program always used.
// - An installed program: the skins and the ride track are read from the
//   read-only share folder, and what the program writes follows the XDG base
//   directories: the settings in $XDG_CONFIG_HOME/quorbel/, the library,
//   playlist saves and snapshots in $XDG_DATA_HOME/quorbel/ (the working
//   directory), the resume record in $XDG_STATE_HOME/quorbel/. A skin folder
//   of the same name in $XDG_DATA_HOME/quorbel/qrbskin/ wins over the shared
//   one.
//
// Every path the program opens of its own comes from here, so that a change
// of layout is made in this one place.
#pragma once

#include <string>

enum FileLayout {
    kLayoutPortable,   // files beside the program
    kLayoutInstalled,  // XDG folders, skins from the share folder
};

enum FileKind {
    kFileSettings,  // the settings file
    kFileLibrary,   // the library, restored at start, saved at exit
    kFileResume,    // the place in the track kept at exit
    kFileTrack,     // the ride scene's track (read only)
    kFileKindCount,
};

constexpr int kSkinRootCount = 2;

struct FilePlaces {
    FileLayout layout = kLayoutPortable;
    /** The working directory while the program runs: relative names (dated
     *  playlist saves, snapshots) land here. */
    std::string workFolder;
    /** Absolute in the installed layout, relative to workFolder in a
     *  portable tree (the names it always had). */
    std::string files[kFileKindCount];
    /** Folders holding skin folders, searched in order; empty: unused. */
    std::string skinRoots[kSkinRootCount];
    /** Read-only data beside the skins (the display library's folder). */
    std::string dataFolder;
    /** Where fetched cover art is kept (libvlc's cache; shown by --help). */
    std::string artCache;
    /** Folders the program writes into, made at start when missing. */
    std::string writeFolders[3];
};

/** What the layout is worked out from: the environment and the folder of
 *  the executable. Null or empty strings mean unset. */
struct FilePlacesInput {
    const char* quorbelHome = nullptr;  // QUORBEL_HOME: a portable tree chosen by hand
    const char* home = nullptr;         // HOME
    const char* configHome = nullptr;   // XDG_CONFIG_HOME
    const char* dataHome = nullptr;     // XDG_DATA_HOME
    const char* stateHome = nullptr;    // XDG_STATE_HOME
    const char* cacheHome = nullptr;    // XDG_CACHE_HOME
    std::string executableFolder;
    /** The share folder relative to executableFolder ("../share/quorbel"). */
    const char* shareFromExecutable = nullptr;
};

/** The running program's input: its environment and /proc/self/exe. */
FilePlacesInput filePlacesInputRead();

/** Works out the layout. Looks at the disk (which qrbskin/ folders exist and
 *  whether a portable tree's data folder is writable) but changes nothing. */
FilePlaces filePlacesFind(const FilePlacesInput& input);

/** The name a file has in a portable tree ("qrbskin/data/config.cfg", ...). */
const char* filePlacesPortableName(FileKind kind);

/** Makes the folders the program writes into (mode 0700, parents too) and
 *  enters workFolder. Returns 1, or 0 with a message on standard error for
 *  each folder that could not be made or entered; the program goes on, and
 *  what cannot be saved says so when it is saved. */
int filePlacesEnter(const FilePlaces& places);

/** The layout as --help shows it: one line per file, "  <what>  <path>". */
std::string filePlacesDescribe(const FilePlaces& places);
