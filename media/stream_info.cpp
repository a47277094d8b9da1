/*
 * Copies what libvlc knows of the playing medium into plain heap records, so pages can read them
 * without calling libvlc. refreshStreamInfo drives it: under mediaMutex it builds new lists of
 * titles, streams, audio tracks and guide programmes, swaps them in under the record's own lock,
 * and frees the old ones once that lock is released. It then picks the guide event on air and
 * writes guide and libvlc metadata into the playing track's tags. Each list travels with its
 * count, and the matching free function needs both, so the two are always swapped together.
 */
#include "media/stream_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "core/app_state.h"
#include "media/media_library.h"
#include "media/media_path.h"
#include "media/player_session.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"
#include "playlist/tag_store.h"
#include "playlist/text.h"

namespace {
// Limit in bytes, without the terminator, for the texts streamTextCopy makes and for the name
// comparisons in guideSelect.
constexpr size_t kTextCut = 2081;

// Frees the texts but not the record, because the events of a programme lie side by side in one
// block; freeGuideEvent adds the free for an event allocated by itself.
void freeEventTexts(GuideEvent* event) {
    std::free(event->name);
    std::free(event->shortDescription);
    std::free(event->description);
}

// --- streams ------------------------------------------------------------------

struct ItemBuilder {
    // Room for 12 entries; describeTrack adds at most 7 (type, codec, language, description, two
    // for video or audio, bitrate). An entry past the twelfth would be dropped silently.
    StreamItem items[12];
    int count = 0;
    // Null or empty values are skipped, so callers pass optional libvlc fields unchecked and the
    // page gets no blank rows. The builder has no destructor: the copied strings must be handed on
    // or freed by whoever uses it.
    void add(const char* name, const char* value) {
        if (value == nullptr || value[0] == '\0' || count >= 12) return;
        items[count].name = streamTextCopy(name);
        items[count].value = streamTextCopy(value);
        ++count;
    }
    // A format with a single %u leaves `b` unused, which snprintf permits, so one function serves
    // both "%ux%u" and "%u Hz".
    void addf(const char* name, const char* format, unsigned a, unsigned b = 0) {
        char text[64];
        std::snprintf(text, sizeof text, format, a, b);
        add(name, text);
    }
};

const char* trackTypeName(libvlc_track_type_t type) {
    switch (type) {
        case libvlc_track_audio:
            return "Audio";
        case libvlc_track_video:
            return "Video";
        case libvlc_track_text:
            return "Subtitle";
        default:
            return "Unknown";
    }
}

// Fills a zeroed category. Whatever fails for lack of memory stays null or 0, and freeStreamInfo
// copes with that.
void describeTrack(const libvlc_media_track_t* track, StreamCategory* out) {
    char name[32];
    std::snprintf(name, sizeof name, "Stream %d", track->i_id);
    out->name = streamTextCopy(name);
    ItemBuilder b;
    b.add("Type", trackTypeName(track->i_type));
    // The codec id is four characters packed into an integer, copied here in memory order; the
    // fifth byte stays 0 and ends the string. Bytes outside printable ASCII become '?', while a
    // zero byte is kept and simply shortens the text.
    char fourcc[5] = {};
    std::memcpy(fourcc, &track->i_codec, 4);
    for (char& c : fourcc) {
        if (c != '\0' && (c < ' ' || c > '~')) c = '?';
    }
    char codec[160];
    const char* described = libvlc_media_get_codec_description(track->i_type, track->i_codec);
    if (described != nullptr && described[0] != '\0')
        std::snprintf(codec, sizeof codec, "%s (%s)", described, fourcc);
    else
        std::snprintf(codec, sizeof codec, "%s", fourcc);
    b.add("Codec", codec);
    b.add("Language", track->psz_language);
    b.add("Description", track->psz_description);
    if (track->i_type == libvlc_track_video && track->video != nullptr) {
        b.addf("Video resolution", "%ux%u", track->video->i_width, track->video->i_height);
        // The rate is a fraction, so 30000/1001 shows as "29.970". A denominator of 0 means no
        // known rate, and the row is left out instead of dividing by it.
        if (track->video->i_frame_rate_den != 0) {
            char rate[32];
            std::snprintf(rate, sizeof rate, "%.3f",
                          static_cast<double>(track->video->i_frame_rate_num) /
                              track->video->i_frame_rate_den);
            b.add("Frame rate", rate);
        }
    } else if (track->i_type == libvlc_track_audio && track->audio != nullptr) {
        b.addf("Channels", "%u", track->audio->i_channels);
        b.addf("Sample rate", "%u Hz", track->audio->i_rate);
    } else if (track->i_type == libvlc_track_text && track->subtitle != nullptr) {
        b.add("Encoding", track->subtitle->psz_encoding);
    }
    // Whole kilobits, rounded down: 128500 bit/s shows as "128 kb/s". A bitrate of 0 counts as
    // unknown and gets no row.
    if (track->i_bitrate != 0) b.addf("Bitrate", "%u kb/s", track->i_bitrate / 1000);
    out->items =
        static_cast<StreamItem*>(std::calloc(static_cast<size_t>(b.count) + 1, sizeof(StreamItem)));
    // The builder still owns its strings at this point, so they are freed here; itemCount stays 0
    // and the category keeps only its name.
    if (out->items == nullptr) {
        for (int i = 0; i < b.count; ++i) {
            std::free(b.items[i].name);
            std::free(b.items[i].value);
        }
        return;
    }
    // Copying the structs moves the string pointers to the category, which owns them from now on;
    // the builder's copies must not be freed as well.
    std::memcpy(out->items, b.items, sizeof(StreamItem) * static_cast<size_t>(b.count));
    out->itemCount = b.count;
}

// Replaces the session's subtitle list with `list` (owned from now on).
void setSpuList(PlayerSession* player, libvlc_track_description_t* list) {
    // The session owns exactly one libvlc list, so the old one is released before its pointer is
    // overwritten. A null `list` just leaves the session without one.
    if (player->spuList != nullptr) libvlc_track_description_list_release(player->spuList);
    player->spuList = list;
}

// Turns libvlc's answers into the ranges the pages rely on. Negative counts become 0, and with no
// current title (-1) shownTitle becomes 0, one below its first valid value.
void chapterCounts(PlayerSession* player, ChapterState* chapters) {
    int titles = vlcPlayerGetTitleCount(player);
    chapters->titleCount.store(titles < 0 ? 0 : titles);
    const int current = vlcPlayerGetTitle(player);
    chapters->currentTitle.store(current);
    chapters->shownTitle.store(current + 1);
    const int count = vlcPlayerGetChapterCountForTitle(player, current);
    // More than kMaxChapters counts as no chapters: a title with 100 keeps them all, one with 101
    // gets 0. The list in `titles` is not cut by this.
    chapters->chapterCount.store(count > kMaxChapters || count < 0 ? 0 : count);
    const int chapter = vlcPlayerGetChapter(player);
    // Capped at the last index, so chapter 120 is stored as 99; -1 for none passes through
    // unchanged.
    chapters->currentChapter.store(chapter >= kMaxChapters ? kMaxChapters - 1 : chapter);
}
}  // namespace

// strnlen bounds the read as well as the copy, so at most kTextCut bytes of `text` are looked at.
char* streamTextCopy(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t length = strnlen(text, kTextCut);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Sets only the fields whose "none" is -1, as 0 is a valid position. The list pointers must
// already be null and the counts 0, since the first refresh frees whatever they hold.
int streamInfoInit(StreamInfo* info) {
    info->lock = mutexCreate();
    info->chapters.currentChapter.store(-1);
    info->codec.audioPosition.store(-1);
    return info->lock != nullptr ? 1 : 0;
}

// Takes no lock and destroys it at the end, so no other thread may still be using the record.
// Pointers and counts are cleared together, which leaves every list empty.
void streamInfoFree(StreamInfo* info) {
    freeTitles(info->chapters.titles, info->chapters.titleListCount);
    info->chapters.titles = nullptr;
    info->chapters.titleListCount = 0;
    freeStreamInfo(info->codec.streams, info->codec.streamCount);
    info->codec.streams = nullptr;
    info->codec.streamCount = 0;
    freeAudioTracks(info->codec.audio);
    info->codec.audio = nullptr;
    freeGuide(info->guide.list, info->guide.count);
    info->guide.list = nullptr;
    info->guide.count = 0;
    mutexFree(info->lock);
    info->lock = nullptr;
}

// Touches a single atomic and therefore needs no lock. The title list itself stays allocated until
// the next refresh swaps it out or streamInfoFree runs.
void streamInfoStopped(StreamInfo* info) {
    info->chapters.titleCount.store(0);
}

TitleInfo* readTitles(PlayerSession* player, int32_t* count) {
    *count = 0;
    PlayerLock lock(player);
    // Gives up on a callback thread before asking libvlc for anything; the caller then gets null
    // and a count of 0, the same as for a medium without titles.
    if (player->mediaPlayer == nullptr || mediaOnCallbackThread()) return nullptr;
    libvlc_title_description_t** titles = nullptr;
    const int n = libvlc_media_player_get_full_title_descriptions(player->mediaPlayer, &titles);
    if (n <= 0 || titles == nullptr) {
        if (titles != nullptr) libvlc_title_descriptions_release(titles, 0);
        return nullptr;
    }
    TitleInfo* list =
        static_cast<TitleInfo*>(std::calloc(static_cast<size_t>(n), sizeof(TitleInfo)));
    if (list != nullptr) {
        for (int t = 0; t < n; ++t) {
            TitleInfo& title = list[t];
            title.name = streamTextCopy(titles[t]->psz_name);
            // libvlc gives milliseconds and the records hold microseconds: 5000 becomes 5000000.
            // Chapter offsets below are converted the same way.
            title.lengthUs = titles[t]->i_duration * 1000;
            libvlc_chapter_description_t** chapters = nullptr;
            const int c = libvlc_media_player_get_full_chapter_descriptions(player->mediaPlayer, t,
                                                                            &chapters);
            if (c > 0 && chapters != nullptr) {
                title.chapters = static_cast<ChapterMark*>(
                    std::calloc(static_cast<size_t>(c), sizeof(ChapterMark)));
                if (title.chapters != nullptr) {
                    // Set only once the array exists, so after a failed allocation the count stays
                    // 0 and freeTitles never indexes a null array.
                    title.chapterCount = c;
                    for (int i = 0; i < c; ++i) {
                        title.chapters[i].name = streamTextCopy(chapters[i]->psz_name);
                        title.chapters[i].startUs = chapters[i]->i_time_offset * 1000;
                    }
                }
            }
            // The count may be negative on failure, and the release call takes an unsigned one, so
            // it is passed as 0.
            if (chapters != nullptr) libvlc_chapter_descriptions_release(chapters, c > 0 ? c : 0);
        }
        *count = n;
    }
    // Reached also when our own list could not be allocated: libvlc's array has to be released
    // either way.
    libvlc_title_descriptions_release(titles, n);
    return list;
}

void freeTitles(TitleInfo* list, int32_t count) {
    if (list == nullptr) return;
    for (int t = 0; t < count; ++t) {
        std::free(list[t].name);
        for (int i = 0; i < list[t].chapterCount; ++i) std::free(list[t].chapters[i].name);
        std::free(list[t].chapters);
    }
    std::free(list);
}

// The count is set only along with a list, so null always comes with 0. libvlc's tracks are
// released before returning, as describeTrack has copied every text it keeps.
StreamCategory* readStreamInfo(PlayerSession* player, int32_t* count) {
    *count = 0;
    PlayerLock lock(player);
    if (player->media == nullptr) return nullptr;
    libvlc_media_track_t** tracks = nullptr;
    const unsigned n = libvlc_media_tracks_get(player->media, &tracks);
    if (n == 0 || tracks == nullptr) return nullptr;
    StreamCategory* list = static_cast<StreamCategory*>(std::calloc(n, sizeof(StreamCategory)));
    if (list != nullptr) {
        for (unsigned i = 0; i < n; ++i) describeTrack(tracks[i], &list[i]);
        *count = static_cast<int32_t>(n);
    }
    libvlc_media_tracks_release(tracks, n);
    return list;
}

void freeStreamInfo(StreamCategory* list, int32_t count) {
    if (list == nullptr) return;
    for (int c = 0; c < count; ++c) {
        std::free(list[c].name);
        for (int i = 0; i < list[c].itemCount; ++i) {
            std::free(list[c].items[i].name);
            std::free(list[c].items[i].value);
        }
        std::free(list[c].items);
    }
    std::free(list);
}

// `*current` is a position in the returned list, not a libvlc id. With descriptions -1, 1, 2 and
// track 2 playing, the list holds ids 1 and 2 and `*current` is 1.
AudioTrackList* readAudioTracks(PlayerSession* player, int32_t* current) {
    *current = -1;
    PlayerLock lock(player);
    if (player->media == nullptr || player->mediaPlayer == nullptr) return nullptr;
    const int n = libvlc_audio_get_track_count(player->mediaPlayer);
    if (n <= 0) return nullptr;
    AudioTrackList* list = static_cast<AudioTrackList*>(std::calloc(1, sizeof(AudioTrackList)));
    if (list == nullptr) return nullptr;
    list->tracks =
        static_cast<AudioTrack*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(AudioTrack)));
    if (list->tracks == nullptr) {
        std::free(list);
        return nullptr;
    }
    const int playing = libvlc_audio_get_track(player->mediaPlayer);
    libvlc_track_description_t* descriptions =
        libvlc_audio_get_track_description(player->mediaPlayer);
    // Entries then keep a null name and id 0 from calloc, and `*current` stays -1, because without
    // ids the playing track cannot be matched.
    if (descriptions == nullptr) {
        // Without names the list still counts the tracks.
        list->count = n;
        return list;
    }
    int taken = 0;
    // The count and the descriptions come from separate calls, so `taken < n` keeps a longer
    // description list from overrunning the array.
    for (libvlc_track_description_t* d = descriptions; d != nullptr && taken < n; d = d->p_next) {
        if (d->i_id == -1) continue;  // libvlc's "disable" entry
        list->tracks[taken].name = streamTextCopy(d->psz_name);
        list->tracks[taken].id = d->i_id;
        if (d->i_id == playing) *current = taken;
        ++taken;
    }
    libvlc_track_description_list_release(descriptions);
    // Only the entries filled in, which can be fewer than the n allocated.
    list->count = taken;
    return list;
}

void freeAudioTracks(AudioTrackList* list) {
    if (list == nullptr) return;
    for (int i = 0; i < list->count; ++i) std::free(list->tracks[i].name);
    std::free(list->tracks);
    std::free(list);
}

void freeGuideEvent(GuideEvent* event) {
    if (event == nullptr) return;
    freeEventTexts(event);
    std::free(event);
}

void freeGuide(GuideProgramme* list, int32_t count) {
    if (list == nullptr) return;
    for (int p = 0; p < count; ++p) {
        std::free(list[p].name);
        // The event on air is a separate allocation, freed record and all; those in `events` share
        // one block, so only their texts are freed one by one.
        freeGuideEvent(list[p].current);
        for (int e = 0; e < list[p].eventCount; ++e) freeEventTexts(&list[p].events[e]);
        std::free(list[p].events);
    }
    std::free(list);
}

// A deep copy that stays valid after the guide list is replaced; the caller releases it with
// freeGuideEvent. The range checks also cover an empty guide, where the default selection 0/0
// points at nothing.
GuideEvent* copyGuideEvent(const GuideProgramme* list, int32_t count, int programme, int event) {
    if (list == nullptr || programme < 0 || programme >= count) return nullptr;
    const GuideProgramme& p = list[programme];
    if (event < 0 || event >= p.eventCount || p.events == nullptr) return nullptr;
    const GuideEvent& from = p.events[event];
    GuideEvent* copy = static_cast<GuideEvent*>(std::calloc(1, sizeof(GuideEvent)));
    if (copy == nullptr) return nullptr;
    copy->start = from.start;
    copy->duration = from.duration;
    copy->name = streamTextCopy(from.name);
    copy->shortDescription = streamTextCopy(from.shortDescription);
    copy->description = streamTextCopy(from.description);
    return copy;
}

// Rewrites the names in place, so it may run only once per freshly read list: a second pass over
// "Name " would find nothing after the space and reset the number to 0.
void guideSelect(GuideState* guide, const char* nowPlaying) {
    guide->selectedProgramme = 0;
    guide->selectedEvent = 0;
    for (int p = 0; p < guide->count; ++p) {
        GuideProgramme& programme = guide->list[p];
        char* name = programme.name;
        // In "Name [Provider 5]" the last space stands before "5]"; strtol stops at the bracket
        // and gives 5, then the name is cut at '[' to "Name ". A name without a space is left
        // whole and its number untouched.
        const char* space = name != nullptr ? std::strrchr(name, ' ') : nullptr;
        if (space == nullptr) continue;
        const long number = std::strtol(space + 1, nullptr, 10);
        programme.number = number < 0 ? 0 : static_cast<int32_t>(number);
        char* bracket = std::strrchr(name, '[');
        if (bracket != nullptr) *bracket = '\0';
    }
    if (nowPlaying == nullptr || nowPlaying[0] == '\0') return;
    for (int p = 0; p < guide->count; ++p) {
        const GuideProgramme& programme = guide->list[p];
        // A known event on air with another name, or with none, rules the programme out, so an
        // event of the same title elsewhere in its schedule is not picked by mistake.
        if (programme.current != nullptr &&
            (programme.current->name == nullptr ||
             std::strncmp(programme.current->name, nowPlaying, kTextCut) != 0))
            continue;
        for (int e = 0; e < programme.eventCount; ++e) {
            const char* name = programme.events[e].name;
            if (name != nullptr && std::strncmp(name, nowPlaying, kTextCut) == 0) {
                guide->selectedProgramme = p;
                guide->selectedEvent = e;
                return;
            }
        }
    }
}

void guideToTags(AppState* state, const GuideState* guide) {
    // Works on a copy of the selected event; null, for an empty guide or an index out of range,
    // ends the function before any tag is written.
    GuideEvent* event =
        copyGuideEvent(guide->list, guide->count, guide->selectedProgramme, guide->selectedEvent);
    if (event == nullptr) return;
    char path[kTextMax];
    int index = -1;
    TrackTagStore* store = mediaTagStore(state);
    if (event->shortDescription != nullptr && store != nullptr &&
        mediaPlayingTrack(state, path, sizeof path, &index)) {
        char start[128], end[128], span[512], size[64];
        guideTimeText(event->start, "%a %d %b %H:%M", start, sizeof start);
        // The duration is in seconds like the start: an event at 20:00 lasting 5400 ends at 21:30.
        guideTimeText(event->start + event->duration, "%a %d %b %H:%M", end, sizeof end);
        std::snprintf(span, sizeof span, "%s  -  %s", start, end);
        std::snprintf(size, sizeof size, "%ix%i", state->player->sourceWidth.load(),
                      state->player->sourceHeight.load());
        // The index is in range here, because copyGuideEvent has already accepted it.
        const GuideProgramme& programme = guide->list[guide->selectedProgramme];
        if (programme.name != nullptr) tagAdd(store, path, kTagTitle, programme.name, true);
        // Playlist positions count from 0 and the tag from 1, so the first entry is written as
        // "1".
        if (index != -1) {
            char position[16];
            std::snprintf(position, sizeof position, "%i", index + 1);
            tagAdd(store, path, kTagPosition, position, true);
        }
        tagAdd(store, path, kTagDescription, event->shortDescription, true);
        tagAdd(store, path, kTagDate, span, true);
        tagAdd(store, path, kTagSetting, size, true);
        tagAdd(store, path, kTagPath, path, true);
    }
    freeGuideEvent(event);
}

// strftime returns 0 when the text does not fit and leaves the buffer undefined, hence the
// explicit empty string. `size` must be at least 1.
void guideTimeText(int64_t seconds, const char* format, char* text, size_t size) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr || std::strftime(text, size, format, &local) == 0)
        text[0] = '\0';
}

// Replaces list, count and current track under one hold of the session's lock, so they change
// together for others that take it. Without tracks the current one is -1.
void readSubtitles(PlayerSession* player) {
    PlayerLock lock(player);
    const int count = vlcVideoGetSpuCount(player);
    player->spuCount = count < 0 ? 0 : count;
    setSpuList(player, vlcVideoGetSpuDescription(player));
    player->spuCurrent = player->spuCount > 0 ? vlcVideoGetSpu(player) : -1;
}

namespace {
// libvlc's metadata of the playing medium as tags of its path, each meta
// into the tag of the same number. A stream gives all of it (a radio's name,
// genre and what plays now); for local media the title and the artwork
// location are the metadata worker's, which reads them from the file.
void metaToTags(AppState* state, PlayerSession* player) {
    TrackTagStore* store = mediaTagStore(state);
    char path[kPathMax];
    int index = 0;
    if (store == nullptr || !mediaPlayingTrack(state, path, sizeof path, &index)) return;
    auto copy = [&](int id) {
        char value[kTextMax];
        // Empty values are not written, so a field libvlc leaves blank does not replace a tag
        // already stored.
        if (vlcMediaGetMeta(player, static_cast<libvlc_meta_t>(id), value, sizeof value) &&
            value[0] != '\0')
            tagAdd(store, path, id, value, true);
    };
    if (isNetworkStream(path)) {
        for (int id = kTagTitle; id <= kTagTrackId; ++id) copy(id);
    }
    if (path[0] != '\0' && isLocalMedia(path)) {
        // Stops before the artwork location and picks up the track id separately, as that one lies
        // beyond it in libvlc's numbering.
        for (int id = kTagArtist; id <= kTagEncodedBy; ++id) copy(id);
        copy(kTagTrackId);
    }
}
}  // namespace

void refreshStreamInfo(AppState* state) {
    PlayerSession* player = state->player;
    if (!state->loop.running.load() || player->playState.load() == kPlayStopped) return;
    // A null mutex means going on unlocked, but a failed lock skips the whole refresh.
    if (state->mediaMutex != nullptr && !mutexLock(state->mediaMutex)) return;
    // The parse is not waited for, so what it finds may only show up in a later refresh.
    vlcMediaParseAsync(player);
    unsigned width = 0, height = 0;
    vlcVideoGetSize(player, &width, &height);
    player->sourceWidth.store(static_cast<int32_t>(width));
    player->sourceHeight.store(static_cast<int32_t>(height));

    StreamInfo* info = &player->info;
    int32_t titleCount = 0, streamCount = 0, audioPosition = -1;
    // The slow reading from libvlc happens before info->lock is taken, so readers wait only for
    // the swap.
    TitleInfo* titles = readTitles(player, &titleCount);
    StreamCategory* streams = readStreamInfo(player, &streamCount);
    AudioTrackList* audio = readAudioTracks(player, &audioPosition);
    int32_t guideCount = 0;
    GuideProgramme* guide = readGuide(player, &guideCount);

    // The swap is short; readers on other threads see the old or the new lists.
    mutexLock(info->lock);
    // Takes the session's lock while info->lock is held. Code holding the session's lock must
    // therefore not go on to take info->lock, or the two threads could block each other.
    readSubtitles(player);
    chapterCounts(player, &info->chapters);
    // After the swaps the locals hold the previous lists and counts. A reader that returned null
    // leaves its list empty here instead of keeping that of an earlier medium.
    std::swap(info->chapters.titles, titles);
    std::swap(info->chapters.titleListCount, titleCount);
    std::swap(info->codec.streams, streams);
    std::swap(info->codec.streamCount, streamCount);
    std::swap(info->codec.audio, audio);
    info->codec.audioPosition.store(audioPosition);
    std::swap(info->guide.list, guide);
    std::swap(info->guide.count, guideCount);
    char nowPlaying[kTextMax] = "";
    char path[kTextMax];
    int index = 0;
    if (mediaTagStore(state) != nullptr && mediaPlayingTrack(state, path, sizeof path, &index))
        tagGetByPath(mediaTagStore(state), path, kTagNowPlaying, nowPlaying, sizeof nowPlaying);
    // Stays under the lock because it shortens names in the list just published. `nowPlaying` is
    // what the tag store held before this refresh, since metaToTags runs later.
    guideSelect(&info->guide, nowPlaying);
    mutexUnlock(info->lock);
    // Reads the guide without info->lock, which works because only this thread replaces the list.
    guideToTags(state, &info->guide);
    metaToTags(state, player);

    // The old lists go only after the swap is over: a reader that held the lock has finished with
    // them, and later ones find the new lists.
    freeTitles(titles, titleCount);
    freeStreamInfo(streams, streamCount);
    freeAudioTracks(audio);
    freeGuide(guide, guideCount);
    if (state->mediaMutex != nullptr) mutexUnlock(state->mediaMutex);
}
