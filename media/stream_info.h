// Stream information: what libvlc learns of the playing medium once it plays
// (titles and chapters, the elementary streams and their codecs, the audio
// and subtitle tracks), copied out of libvlc into records of our own. The
// player session holds the copies; the Chapter, Subtitle and Codec pages and
// the media controls read them.
//
// Threads: refreshStreamInfo runs on the main thread between frames and is
// the only writer; pages draw on the same thread. Readers on other threads
// (page buttons on the input thread) take `lock` around the lists; the
// counts and indices are atomic words.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct AppState;
struct PlatMutex;
struct PlayerSession;

struct ChapterMark {
    char* name;       // or null
    int64_t startUs;  // offset from the title's start
};

struct TitleInfo {
    char* name;  // or null
    int64_t lengthUs;
    int32_t chapterCount;
    ChapterMark* chapters;
};

struct StreamItem {
    char* name;
    char* value;
};

// One elementary stream as the Codec page shows it.
struct StreamCategory {
    char* name;  // or null
    int32_t itemCount;
    StreamItem* items;
};

struct AudioTrack {
    char* name;  // or null
    int32_t id;  // libvlc's track id
};

struct AudioTrackList {
    AudioTrack* tracks;
    int32_t count;
};

// One event of a programme guide.
struct GuideEvent {
    int64_t start;     // seconds since 1970
    int32_t duration;  // seconds
    char* name;
    char* shortDescription;
    char* description;
};

// One programme (channel) of a multiplex with its events.
struct GuideProgramme {
    char* name;           // cut before its "[...]" part
    GuideEvent* current;  // the event on air, or null
    int32_t eventCount;
    GuideEvent* events;
    int32_t number;  // programme number, from the name's last word
};

/** The most chapters one title shows. */
constexpr int kMaxChapters = 100;

// Titles and chapters of the playing medium.
struct ChapterState {
    std::atomic<int32_t> titleCount;      // 0 after a stop
    std::atomic<int32_t> chapterCount;    // chapters of the shown title, 0..100
    std::atomic<int32_t> shownTitle;      // 1-based title the Chapter page shows
    std::atomic<int32_t> currentChapter;  // of the playing title, -1 none
    std::atomic<int32_t> currentTitle;    // 0-based playing title
    int32_t titleListCount;
    TitleInfo* titles;
};

// The elementary streams and the audio tracks.
struct CodecState {
    int32_t streamCount;
    StreamCategory* streams;
    AudioTrackList* audio;
    std::atomic<int32_t> audioPosition;  // of the current track in `audio`, -1 none
};

// The programme guide of a multiplex and the event found on air.
struct GuideState {
    int32_t count;
    GuideProgramme* list;
    int32_t selectedProgramme;
    int32_t selectedEvent;
};

struct StreamInfo {
    ChapterState chapters;
    CodecState codec;
    GuideState guide;
    PlatMutex* lock;  // guards replacing the lists against other threads' readers
};

/** Makes the record's lock; the lists start empty. Returns 0 without memory. */
int streamInfoInit(StreamInfo* info);
/** Frees every list and the lock. */
void streamInfoFree(StreamInfo* info);

/** Deferred actions kActionStreamInfo1..3: reads the picture size, the
 *  subtitle tracks, titles and chapters, the streams and the audio tracks of
 *  the playing medium and replaces the session's copies. Nothing while
 *  stopped. Main thread; takes mediaMutex. */
void refreshStreamInfo(AppState* state);

/** The stop event's reset: no titles, so no chapter marks. Any thread. */
void streamInfoStopped(StreamInfo* info);

/** A private copy of `text` cut at 2081 bytes; null for null or without
 *  memory. Freed with free. */
char* streamTextCopy(const char* text);

// The readers, each returning a new copy (or null) that the caller frees.
/** Titles with their chapters; `*count` gets the number of titles. */
TitleInfo* readTitles(PlayerSession* player, int32_t* count);
void freeTitles(TitleInfo* list, int32_t count);
/** One category per elementary stream of the medium. */
StreamCategory* readStreamInfo(PlayerSession* player, int32_t* count);
void freeStreamInfo(StreamCategory* list, int32_t count);
/** The audio tracks without libvlc's "disable" entry; `*current` gets the
 *  position of the playing track (-1 none). */
AudioTrackList* readAudioTracks(PlayerSession* player, int32_t* current);
void freeAudioTracks(AudioTrackList* list);

/** The programme guide of the playing medium (libvlccore, media/input_item.cpp). */
GuideProgramme* readGuide(PlayerSession* player, int32_t* count);
void freeGuide(GuideProgramme* list, int32_t count);
/** A copy of one event, or null when either index is out of range. */
GuideEvent* copyGuideEvent(const GuideProgramme* list, int32_t count, int programme, int event);
void freeGuideEvent(GuideEvent* event);
/** Takes programme numbers out of the names ("Name [Provider 5]" gives 5 and
 *  "Name "), then selects the first event named `nowPlaying` of a
 *  programme whose event on air is unknown or has that name. */
void guideSelect(GuideState* guide, const char* nowPlaying);
/** Copies the selected event into the playing track's tags (title, position,
 *  description, date, setting, path). */
void guideToTags(AppState* state, const GuideState* guide);
/** Formats `seconds` (since 1970) in local time with strftime's format;
 *  empty when it cannot. */
void guideTimeText(int64_t seconds, const char* format, char* text, size_t size);

/** Copies what libvlc lists of the subtitle tracks into the session
 *  (spuList, spuCount, spuCurrent). */
void readSubtitles(PlayerSession* player);
