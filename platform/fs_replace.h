// platform/fs_replace: replacing a file the user keeps (the library, the
// settings, the resume record) so that a crash at any moment leaves either
// the old file or the new one whole.
//
// The new text goes into a temporary file beside the target, named
// ".<target's name>.saving-XXXXXX" (six random letters and digits): a name no
// person picks, so that the clean-up after a killed save removes only files
// this program made. It is synced and renamed over the target. A new file
// gets the mode 0666 less the umask; a replaced file keeps its mode (and, for
// root, its owner).
#pragma once

#include <string>

/** What stands where a save would write. */
enum FsTargetKind {
    kFsTargetMissing,   // nothing: a save creates the file
    kFsTargetFile,      // a regular file (or a link to one) that may be replaced
    kFsTargetReadOnly,  // a regular file without write permission: the user froze it
    kFsTargetOther,     // a link to nothing, a folder, a device, a file out of
                        // reach...: never replaced
};

/** Looks at path (links followed). */
FsTargetKind fsTargetKind(const char* path);

/** The file a save of path replaces: a link's file, else path itself. */
std::string fsReplaceTarget(const char* path);

/** The temporary file a save of target writes into, for six given random
 *  characters. One place for the naming, wherever the files live. */
std::string fsTemporaryName(const std::string& target, const std::string& random);

/** One save in progress. */
struct FsReplace {
    int fd = -1;         // the temporary file, open for writing; the writer closes it
    std::string target;  // the file replaced
    std::string temp;    // the temporary file
    int error = 0;       // errno of the step that failed
};

/** Creates the temporary file of a save of path. False (error set, nothing
 *  left behind) when it cannot be created, or when path is read-only or
 *  not a file (EACCES, EEXIST): a save never replaces those. */
bool fsReplaceBegin(FsReplace* save, const char* path);

/** After the writer synced and closed fd: renames the temporary file over
 *  the target and syncs the folder. When `written` is false, or the rename
 *  fails, the temporary file is removed and the target stays as it was.
 *  Returns true when the new file is in place. */
bool fsReplaceFinish(FsReplace* save, bool written);

/** Writes all of text to fd (EINTR retried). False with errno on failure. */
bool fsWriteAll(int fd, const std::string& text);

/** Removes the temporary files saves of path left when they were killed
 *  before renaming: plain files of this user beside the target named as
 *  fsTemporaryName names them. Call only while no save of path runs.
 *  Returns the files removed. */
int fsRemoveTemporaries(const char* path);
