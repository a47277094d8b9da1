// Paths as the program stores them: a media location optionally followed by
// option blocks "<item,item,...>", each item one media option of that medium
// alone. Also the kind tests on locations and the media extension table.
#pragma once

#include <cstddef>

#include "playlist/text.h"

constexpr size_t kMediaPathMax = kPathMax;  // paths and option texts, with the terminator
constexpr size_t kOptionItemMax = 1036;     // one option item, with the terminator

/** Removes the option blocks from `path` (a writable text of at most
 *  kMediaPathMax bytes): every block, "<" through ">" (an unterminated one to
 *  the end), becomes spaces, then trailing spaces go. Returns a malloc'd copy
 *  of the text from the first block on (the caller frees it), or null when
 *  the path has no block. A "<" followed by the end or by ">" starts none. */
char* splitPathOptions(char* path);

/** Calls `add` with every non-empty item of every block of `text`, in order.
 *  An item the text ends inside of, or one longer than kOptionItemMax - 1
 *  bytes, is dropped. Returns the number of items given to `add`. */
int forEachBracketOption(const char* text, void (*add)(const char* item, void* user), void* user);

/** Location kinds; every test is a case-insensitive substring search. */
enum MediaKind : int {
    kKindFile,    // "file://"
    kKindDvb,     // "dvb-t://", "dvb-s://", "dvb-c://"
    kKindRtsp,    // "rtsp://"
    kKindMms,     // "mms://"
    kKindUdp,     // "udp://"
    kKindHttp,    // "http://"
    kKindDshow,   // "dshow://"
    kKindDvd,     // "dvd://"
    kKindScreen,  // "screen://"
};

/** True when `path` contains `needle`, ignoring ASCII case. */
bool containsNoCase(const char* path, const char* needle);
/** True when the path is of that kind. */
bool mediaIsKind(const char* path, MediaKind kind);
/** "http://", "udp://", "rtsp://" or "mms://" anywhere in the path. */
bool isNetworkStream(const char* path);
/** True when the path is at least as long as one of the extensions of
 *  `list` and ends with it, ignoring case. The list ends at its first entry
 *  that does not begin with "." (or at a null entry). */
bool endsWithExtension(const char* path, const char* const* list);
/** A media extension of mediaExtensions, or a file, disc, DVB, screen or
 *  capture location. */
bool isLocalMedia(const char* path);

/** The 77 media extensions, audio then video, ended by an empty entry. */
extern const char* const kMediaExtensions[];
