/*
 * Takes stored paths apart and classifies them. splitPathOptions cuts the option blocks out of a
 * path, and forEachBracketOption later walks that text and hands out single items; both use
 * opensBlock, so they agree on where a block starts. The remaining functions sort locations by
 * scheme text or file extension.
 */
#include "media/media_path.h"

#include <cstdlib>
#include <cstring>

#include "playlist/text.h"

// The empty last entry is required: endsWithExtension stops at the first entry that does not begin
// with a dot. Extensions listed under both audio and video do no harm to the search.
const char* const kMediaExtensions[] = {
    // audio
    ".mp3", ".ogg", ".wav", ".wma", ".aac", ".ac3", ".aiff", ".dts", ".flac", ".m4a", ".m4p",
    ".mid", ".mka", ".a52", ".ay", ".mlp", ".mod", ".mp1", ".mp2", ".mpc", ".oga", ".oma", ".rmi",
    ".s3m", ".spx", ".it", ".amr", ".aob", ".ape", ".tta", ".voc", ".vqf", ".w64", ".wv", ".xa",
    ".xm",
    // video
    ".avi", ".wmv", ".mkv", ".mpg", ".mp4", ".mpeg", ".vob", ".divx", ".dv", ".flv", ".m1v", ".m2v",
    ".m2t", ".m2ts", ".m4v", ".mov", ".mp2", ".ts", ".mpeg1", ".mpeg2", ".mpeg4", ".gxf", ".iso",
    ".3gp", ".amv", ".asf", ".mts", ".mxf", ".nsv", ".nuv", ".ogg", ".ogm", ".ogv", ".ogx", ".ps",
    ".rec", ".rm", ".rmvb", ".tod", ".vro", ".webm", ""};

namespace {
// A "<" opens a block unless the text ends there or a ">" follows at once.
bool opensBlock(const char* at) {
    return at[0] == '<' && at[1] != '\0' && at[1] != '>';
}
}  // namespace

// For "a.mp3 <x,y>" the result is "<x,y>" and the path becomes "a.mp3".
char* splitPathOptions(char* path) {
    if (path == nullptr) return nullptr;
    char* blocks = nullptr;
    for (char* at = path; *at != '\0';) {
        if (!opensBlock(at)) {
            ++at;
            continue;
        }
        // Copied before the blanking below destroys it, and only at the first block, because that
        // copy already holds all later ones.
        if (blocks == nullptr) blocks = textDup(at);
        while (*at != '\0' && *at != '>') *at++ = ' ';
        if (*at == '>') *at++ = ' ';
    }
    size_t length = std::strlen(path);
    while (length > 0 && path[length - 1] == ' ') path[--length] = '\0';
    return blocks;
}

// The text "<a,,b><c" yields a and b: the empty item is skipped, and c is lost because no comma or
// ">" closes it.
int forEachBracketOption(const char* text, void (*add)(const char* item, void* user), void* user) {
    if (text == nullptr) return 0;
    int added = 0;
    char item[kOptionItemMax];
    for (const char* at = text; *at != '\0';) {
        if (!opensBlock(at)) {
            ++at;
            continue;
        }
        ++at;
        size_t length = 0;
        bool overflow = false;
        for (; *at != '\0'; ++at) {
            if (*at == ',' || *at == '>') {
                // A cut option could mean something else: a too long one is
                // dropped whole.
                if (length > 0 && !overflow) {
                    item[length] = '\0';
                    add(item, user);
                    ++added;
                }
                // Both are reset for each item, so one that was too long does not affect the next.
                length = 0;
                overflow = false;
                if (*at == '>') {
                    ++at;
                    break;
                }
                continue;
            }
            // Keeps one byte free for the terminator written when the item ends.
            if (length + 1 < sizeof item)
                item[length++] = *at;
            else
                overflow = true;
        }
    }
    return added;
}

bool containsNoCase(const char* path, const char* needle) {
    if (path == nullptr || needle == nullptr) return false;
    const size_t n = std::strlen(needle);
    for (const char* at = path; *at != '\0'; ++at)
        if (textCompareFoldN(at, needle, n) == 0) return true;
    // Reached with n at 0 when the path is empty: an empty needle is found even there.
    return n == 0;
}

bool mediaIsKind(const char* path, MediaKind kind) {
    switch (kind) {
        case kKindFile:
            return containsNoCase(path, "file://");
        case kKindDvb:
            return containsNoCase(path, "dvb-t://") || containsNoCase(path, "dvb-s://") ||
                   containsNoCase(path, "dvb-c://");
        case kKindRtsp:
            return containsNoCase(path, "rtsp://");
        case kKindMms:
            return containsNoCase(path, "mms://");
        case kKindUdp:
            return containsNoCase(path, "udp://");
        case kKindHttp:
            return containsNoCase(path, "http://");
        case kKindDshow:
            return containsNoCase(path, "dshow://");
        case kKindDvd:
            return containsNoCase(path, "dvd://");
        case kKindScreen:
            return containsNoCase(path, "screen://");
    }
    return false;
}

bool isNetworkStream(const char* path) {
    return mediaIsKind(path, kKindHttp) || mediaIsKind(path, kKindUdp) ||
           mediaIsKind(path, kKindRtsp) || mediaIsKind(path, kKindMms);
}

bool endsWithExtension(const char* path, const char* const* list) {
    if (path == nullptr || list == nullptr) return false;
    const size_t length = std::strlen(path);
    for (; *list != nullptr && (*list)[0] == '.'; ++list) {
        const size_t n = std::strlen(*list);
        // The length test comes first, since path + length - n would otherwise point before the
        // text.
        if (length >= n && textCompareFold(path + length - n, *list) == 0) return true;
    }
    return false;
}

// Not the opposite of isNetworkStream: a network location that ends in ".mp3" passes both tests.
bool isLocalMedia(const char* path) {
    return endsWithExtension(path, kMediaExtensions) || mediaIsKind(path, kKindFile) ||
           mediaIsKind(path, kKindDvd) || mediaIsKind(path, kKindDvb) ||
           mediaIsKind(path, kKindScreen) || mediaIsKind(path, kKindDshow);
}
