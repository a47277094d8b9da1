// File-type filters of the browser and the media-name tests.
#include <cstring>
#include <string>

#include "playlist/fs_model.h"
#include "playlist/text.h"

namespace {

// Decides by extension which file names count as audio, video, playlist or image. A filter id
// picks a row of one table built at compile time, and matchesExtensions tests a name against that
// row. A null row means no filtering, so the id for all files needs no list. The data is constant
// and the functions keep no state, so calls may come in any order.
constexpr const char* kAudio[] = {".a52", ".aac",  ".ac3", ".aiff", ".amr", ".aob", ".ape", ".ay",
                                  ".dts", ".flac", ".it",  ".m4a",  ".m4p", ".mpa", ".mid", ".mka",
                                  ".mlp", ".mod",  ".mp1", ".mp2",  ".mp3", ".mpc", ".oga", ".ogg",
                                  ".oma", ".rmi",  ".s3m", ".spx",  ".tta", ".voc", ".vqf", ".w64",
                                  ".wav", ".wma",  ".wv",  ".xa",   ".xm"};
constexpr const char* kVideo[] = {".3gp",   ".amv",   ".asf", ".avi", ".divx", ".dv",   ".flv",
                                  ".gxf",   ".iso",   ".ifo", ".m1v", ".m2v",  ".m2t",  ".m2ts",
                                  ".m4v",   ".mkv",   ".mov", ".mp2", ".mp4",  ".mpeg", ".mpeg1",
                                  ".mpeg2", ".mpeg4", ".mpg", ".mts", ".mxf",  ".nsv",  ".nuv",
                                  ".ogg",   ".ogm",   ".ogv", ".ogx", ".ps",   ".rec",  ".rm",
                                  ".rmvb",  ".tod",   ".ts",  ".vob", ".vro",  ".webm", ".wmv"};
constexpr const char* kPlaylists[] = {".m3u8"};
constexpr const char* kImage[] = {".jpg", ".png", ".bmp", ".tga", ".jpeg"};

constexpr int kAudioCount = sizeof kAudio / sizeof kAudio[0];
constexpr int kVideoCount = sizeof kVideo / sizeof kVideo[0];
constexpr int kImageCount = sizeof kImage / sizeof kImage[0];
static_assert(kAudioCount == 37 && kVideoCount == 42 && kImageCount == 5, "extension lists");

// Joins three lists into 37 + 42 + 5 = 84 slots. ".mp2" and ".ogg" are in both the audio and the
// video list, so they appear twice here, which costs only a repeated comparison.
struct MediaList {
    const char* exts[kAudioCount + kVideoCount + kImageCount];
    constexpr MediaList() : exts() {
        int n = 0;
        for (const char* e : kAudio) exts[n++] = e;
        for (const char* e : kVideo) exts[n++] = e;
        for (const char* e : kImage) exts[n++] = e;
    }
};
constexpr MediaList kMedia;

// fsFilterTable indexes this array by filter id, so each row must sit at the position of its id.
constexpr FsExtTable kTables[] = {
    {kAudio, kAudioCount},
    {kVideo, kVideoCount},
    {kPlaylists, 1},
    {kImage, kImageCount},
    {kMedia.exts, kAudioCount + kVideoCount + kImageCount},
};

}  // namespace

const char* const kFsFilterWords[kFilterCount] = {"audio", "video", "playlists",
                                                  "image", "media", "all"};
const char* const kFsSortWords[kSortCount] = {"unsorted",  "namea",    "named",    "modifieda",
                                              "modifiedd", "createda", "createdd", "sizea",
                                              "sized",     "typea",    "typed"};

const FsExtTable* fsFilterTable(int filterId) {
    // An unknown id gets the same null as the "all" filter, so it lets every file through rather
    // than none.
    if (filterId < 0 || filterId >= kFilterAll) return nullptr;
    return &kTables[filterId];
}

int matchesExtensions(const char* name, const FsExtTable* table) {
    if (!table) return 1;
    if (!name) return 0;
    std::string text = name;
    // Blank out "<...>" groups (a programme suffix, or an unclosed one up to
    // the end) so the extension before them counts.
    bool blanked = false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '<') continue;
        // Starting two past the '<' means a group needs a character inside to be closed. In
        // "song.mp3 <program=3>" positions 9 to 19 are blanked, and the trim below leaves the 8
        // characters of "song.mp3".
        size_t close = text.find('>', i + 2);
        size_t end = close == std::string::npos ? text.size() : close + 1;
        for (size_t k = i; k < end; ++k) text[k] = ' ';
        blanked = true;
        i = end - 1;
    }
    const char* start = text.c_str();
    size_t len = text.size();
    // Only names that had a group are trimmed; a plain name ending in a space keeps it and matches
    // no extension.
    if (blanked) {
        while (len > 0 && text[len - 1] == ' ') --len;
        while (*start == ' ' && len > 0) {
            ++start;
            --len;
        }
    }
    for (int i = 0; i < table->count; ++i)
        if (textEndsWithFold(start, len, table->exts[i])) return 1;
    return 0;
}

bool isPlaylistFile(const char* name) {
    return matchesExtensions(name, &kTables[kFilterPlaylists]) == 1;
}

bool isVisualMedia(const char* name) {
    if (!name) return false;
    // Uses the video and image rows whatever filter the model has set. ".mp2" and ".ogg" names
    // pass too, as the video list holds them.
    return matchesExtensions(name, &kTables[kFilterVideo]) ||
           matchesExtensions(name, &kTables[kFilterImage]) || textFindFold(name, "video_ts") ||
           textFindFold(name, "video ts") || strstr(name, "://");
}
