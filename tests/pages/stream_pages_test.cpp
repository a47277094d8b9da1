// The Chapter, Subtitle and Codec and ES info pages and the chapter marks of
// the media controls: their pictures with fixed stream information, and
// with a real film played by libvlc, the chapter jump, the audio switch and
// the subtitle switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "media/stream_info.h"
#include "page_fixture.h"
#include "pages/chapter_page.h"
#include "pages/codec_info_page.h"
#include "pages/launcher_page.h"
#include "pages/media_control_page.h"
#include "pages/subtitle_page.h"
#include "playing_fixture.h"
#include "support/chaptered_media.h"
#include "ui/controls.h"
#include "ui/notices.h"
#include "ui/text16.h"

namespace {

// A null name must stay null, because strdup may not be given one. The copies come from malloc,
// like the calloc arrays they are put into, so a whole list built here is heap memory throughout.
char* dup(const char* text) {
    return text != nullptr ? strdup(text) : nullptr;
}

// Stream information as a refresh of a two-title disc would leave it: the
// first title with `chapters` chapters (every 10 s), playing at 25 s of 60 s.
void fillChapters(PlayerSession* player, int chapters) {
    ChapterState& ch = player->info.chapters;
    ch.titleListCount = 2;
    ch.titles = static_cast<TitleInfo*>(std::calloc(2, sizeof(TitleInfo)));
    ch.titles[0].name = dup("Main feature");
    ch.titles[0].lengthUs = 60000000;
    ch.titles[0].chapterCount = chapters;
    ch.titles[0].chapters = static_cast<ChapterMark*>(std::calloc(chapters, sizeof(ChapterMark)));
    for (int i = 0; i < chapters; ++i) {
        char name[64];
        // Two entries are odd on purpose: index 2 gets a name too wide for a column, and index 4,
        // present only from 5 chapters on, gets no name at all.
        std::snprintf(name, sizeof name,
                      i == 2 ? "A chapter with a long long long name %i" : "Part %i", i + 1);
        ch.titles[0].chapters[i].name = i == 4 ? nullptr : dup(name);
        ch.titles[0].chapters[i].startUs = static_cast<int64_t>(i) * 10000000;
    }
    // The counts are stored only after the arrays they describe are filled, so a reader that goes
    // by a count finds its entries in place.
    ch.titleCount.store(2);
    ch.chapterCount.store(chapters);
    ch.currentTitle.store(0);
    // shownTitle counts from 1 while currentTitle and currentChapter count from 0, so 1 here is
    // titles[0], the title that is playing.
    ch.shownTitle.store(1);
    // Index 2 starts at 20 s and index 3 at 30 s, which puts 25 s in the third chapter. Callers
    // therefore have to ask for at least 3 chapters.
    ch.currentChapter.store(2);
    player->lengthSec.store(60);
    // The position is a fraction of the length, not a time: 25 / 60 of the 60 s stored above.
    player->position.store(25.0f / 60.0f);
}

StreamItem item(const char* name, const char* value) {
    return StreamItem{dup(name), dup(value)};
}

// Fills two streams and two audio tracks. The first stream has a name and as many items as asked
// for, of which there must be at least one; the second has a single item and keeps the null name
// calloc gave it.
void fillStreams(PlayerSession* player, int items) {
    CodecState& codec = player->info.codec;
    codec.streamCount = 2;
    codec.streams = static_cast<StreamCategory*>(std::calloc(2, sizeof(StreamCategory)));
    codec.streams[0].name = dup("Stream 0");
    codec.streams[0].items = static_cast<StreamItem*>(std::calloc(items, sizeof(StreamItem)));
    codec.streams[0].itemCount = items;
    for (int i = 0; i < items; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Item %i", i + 1);
        codec.streams[0].items[i] =
            i == 0 ? item("Codec", "MPEG-4 Video (mp4v)") : item(name, "value");
    }
    codec.streams[1].items = static_cast<StreamItem*>(std::calloc(1, sizeof(StreamItem)));
    codec.streams[1].itemCount = 1;
    codec.streams[1].items[0] = item("Language", "French");
    codec.audio = static_cast<AudioTrackList*>(std::calloc(1, sizeof(AudioTrackList)));
    codec.audio->count = 2;
    codec.audio->tracks = static_cast<AudioTrack*>(std::calloc(2, sizeof(AudioTrack)));
    codec.audio->tracks[0] = AudioTrack{dup("English"), 1};
    codec.audio->tracks[1] = AudioTrack{dup("French"), 2};
    // This is an index into tracks, not a track id: 0 means English, whose id is 1.
    codec.audioPosition.store(0);
}

// The pages with fixed stream information and no libvlc playing.
class StreamPages : public PageFixture {
protected:
    void beforeOpen() override {
        for (PageId id = 0; id < kPageCount; ++id) stubPage(state, id);
    }
    void TearDown() override {
        if (state != nullptr) {
            // The subtitle list is the test's own, not libvlc's.
            state->player->spuList = nullptr;
            state->player->spuCount = 0;
        }
        // The base teardown has to come after the list is detached. The nodes are a member array
        // and their names are string literals, so neither may reach a release function.
        PageFixture::TearDown();
    }
    // Builds the linked list libvlc would hand out, with its entry for no subtitles first. The
    // argument is a track id and not a row: 3 selects "Track 1", which is the second row, and -1
    // selects "Disable". spuCount has to agree with the length of the chain.
    void fillSubtitles(int current) {
        spu[0] = libvlc_track_description_t{-1, const_cast<char*>("Disable"), &spu[1]};
        spu[1] = libvlc_track_description_t{3, const_cast<char*>("Track 1 - [English]"), &spu[2]};
        spu[2] = libvlc_track_description_t{4, const_cast<char*>("Track 2 - [Deutsch]"), nullptr};
        state->player->spuList = spu;
        state->player->spuCount = 3;
        state->player->spuCurrent = current;
    }
    // The nodes point at one another and the player points at the first, so they live in the
    // fixture and outlast the call that fills them.
    libvlc_track_description_t spu[3] = {};
};

TEST_F(StreamPages, ChapterPageListsTheShownTitlesChaptersInColumns) {
    fillChapters(state->player, 12);
    showPage(state, kPageChapter);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "chapter_page"));

    // 12 chapters of 18-pixel rows in a 240-pixel frame: 10 rows per column,
    // two columns of 153 pixels.
    const ChapterData* d = static_cast<ChapterData*>(pageData(state, kPageChapter));
    int rows = 0, width = 0;
    chapterLayout(d, 12, &rows, &width);
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(width, 153);
    // With 10 rows to a column, index 10 is the first chapter of the second column: the page's
    // left edge, a margin of 3 and one column width of 153.
    EXPECT_EQ(d->rows[10].x1, d->x1 + 3 + 153);
    // The long name shows its end within its column.
    EXPECT_LE(d->rows[2].x2 - d->rows[2].x1 + 1, width - 4);
}

TEST_F(StreamPages, ChapterPageTitleArrowsStopAtTheEndsAndAStopBlanksIt) {
    fillChapters(state->player, 5);
    ChapterState& ch = state->player->info.chapters;
    // The launcher is shown first so that there is a page to go back to when the press below
    // leaves the chapter page.
    showPage(state, kPageAccess);
    showPage(state, kPageChapter);
    renderTurn();
    const ControlList* list = controlListOf(&state->ui, kPageChapter);
    ASSERT_TRUE(isControlEnabled(list, kChapterNextTitle));
    const Control& next = list->controls[kChapterNextTitle];
    const Control& previous = list->controls[kChapterPreviousTitle];
    // There are two titles and the page starts on title 1. The second press of each arrow is made
    // at an end already reached, and must leave the number as it is instead of wrapping.
    const struct {
        const Control* arrow;
        int shown;
    } steps[] = {{&next, 2}, {&next, 2}, {&previous, 1}, {&previous, 1}};
    for (const auto& step : steps) {
        tap(controlX(step.arrow) + 3, controlY(step.arrow) + 3);
        EXPECT_EQ(ch.shownTitle.load(), step.shown);
    }
    // Without a player a title has no chapters: the page goes blank.
    EXPECT_EQ(ch.chapterCount.load(), 0);

    // A press outside the list and the arrows goes back.
    ch.chapterCount.store(5);
    tap(2, 235);
    EXPECT_EQ(currentPage(state), kPageAccess);

    streamInfoStopped(&state->player->info);
    EXPECT_EQ(ch.titleCount.load(), 0);
}

TEST_F(StreamPages, MediaControlsMarkTheChaptersAndFillThePlayingOne) {
    fillChapters(state->player, 5);
    // Clears the index fillChapters set, so that the 2 expected below can only come from drawing
    // the page, which works it out from the position.
    state->player->info.chapters.currentChapter.store(-1);
    showPage(state, kPagePrimaryControl);
    renderTurn();  // the chapter buttons are shown for the next frame
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "media_control_chapters"));
    // At 25 s of chapters every 10 s the third one plays.
    EXPECT_EQ(state->player->info.chapters.currentChapter.load(), 2);
    const ControlList* list = controlListOf(&state->ui, kPagePrimaryControl);
    EXPECT_TRUE(isControlEnabled(list, kMcChapterNext));
    EXPECT_TRUE(isControlEnabled(list, kMcChapterPrevious));

    streamInfoStopped(&state->player->info);
    // The buttons follow the chapter count, and one turn with a count of 0 is enough to disable
    // them.
    state->player->info.chapters.chapterCount.store(0);
    renderTurn();
    EXPECT_FALSE(isControlEnabled(list, kMcChapterNext));
}

TEST_F(StreamPages, SubtitlePageMarksTheCurrentTrackAndTakesOnlyItsRows) {
    // Id 3 belongs to the second entry, so the mark is expected on row 1 and not on row 3.
    fillSubtitles(3);
    setOverlay(state, kPageSubtitle);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "subtitle_page"));
    const ControlList* list = controlListOf(&state->ui, kPageSubtitle);
    // The page has a fixed set of row controls. Just the first three have a list entry behind
    // them, and the others must not take a touch.
    for (int i = 0; i < kSubtitleRows; ++i) EXPECT_EQ(isControlEnabled(list, i), i < 3) << i;
    // The close button removes the overlay.
    const Control& close = list->controls[kSubtitleClose];
    tap(controlX(&close) + 5, controlY(&close) + 5);
    EXPECT_EQ(currentOverlay(state), kPageNone);
}

TEST_F(StreamPages, CodecPageShowsOneStreamWithAtMostTwelveItems) {
    fillStreams(state->player, 20);
    fillSubtitles(-1);
    showPage(state, kPageCodecInfo);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "codec_info_page"));
    const ControlList* list = controlListOf(&state->ui, kPageCodecInfo);
    EXPECT_TRUE(isControlEnabled(list, kCodecNext));
    EXPECT_TRUE(isControlEnabled(list, kCodecAudio));
    EXPECT_TRUE(isControlEnabled(list, kCodecSubtitles));

    char text[4096];
    codecInfoText(&state->player->info.codec.streams[0], 0, text, sizeof text);
    // The text starts with a heading line and puts a line break before each item, with none at the
    // end, so the breaks count the items. One item gives one break, as the second stream shows
    // below, and the 20 items here are cut to kCodecMaxItems.
    int lines = 0;
    for (const char* at = text; *at != '\0'; ++at) lines += *at == '\n';
    EXPECT_EQ(lines, kCodecMaxItems);
    codecInfoText(&state->player->info.codec.streams[1], 1, text, sizeof text);
    // The second stream has no name of its own. Its heading is made from the index passed in, 1,
    // counted from 1.
    EXPECT_STREQ(text, "[Stream 2]\nLanguage: French");

    // The arrows wrap around the two streams.
    const CodecInfoData* d = static_cast<CodecInfoData*>(pageData(state, kPageCodecInfo));
    const Control& previous = list->controls[kCodecPrevious];
    // Going back from stream 0 lands on 1, the last of the two, and going forward from there
    // returns to 0.
    tap(controlX(&previous) + 3, controlY(&previous) + 3);
    EXPECT_EQ(d->shownStream, 1);
    const Control& next = list->controls[kCodecNext];
    tap(controlX(&next) + 3, controlY(&next) + 3);
    EXPECT_EQ(d->shownStream, 0);
}

TEST_F(StreamPages, CodecPageWithOneStreamHasNoArrowsAndItsAudioSwitchSkipsNonTracks) {
    fillStreams(state->player, 3);
    CodecState& codec = state->player->info.codec;
    codec.streamCount = 1;  // the second stream is still freed with the list
    // An id of 0 marks an entry that cannot be played. The switch still steps onto it, since the
    // position moves through the entries one by one, but it announces nothing there.
    codec.audio->tracks[1].id = 0;
    showPage(state, kPageCodecInfo);
    renderTurn();
    const ControlList* list = controlListOf(&state->ui, kPageCodecInfo);
    EXPECT_FALSE(isControlEnabled(list, kCodecNext));
    EXPECT_FALSE(isControlEnabled(list, kCodecPrevious));
    // No subtitle list was filled in this test, so the button that leads to it stays off.
    EXPECT_FALSE(isControlEnabled(list, kCodecSubtitles));
    const CodecInfoData* d = static_cast<CodecInfoData*>(pageData(state, kPageCodecInfo));
    tap(3, 3);  // audio: to the entry with id 0, which is no track
    EXPECT_EQ(codec.audioPosition.load(), 1);
    EXPECT_FALSE(noticePending(d->notices));
    tap(3, 3);  // and round to English, with its name
    // From position 1 of two entries the next is (1 + 1) % 2 = 0. The notice is pending only now,
    // which shows that the first tap posted none.
    EXPECT_EQ(codec.audioPosition.load(), 0);
    EXPECT_TRUE(noticePending(d->notices));
    // Put back to the number allocated before the teardown, since a count of 1 would hide the
    // second stream's items from code that walks the list by it.
    codec.streamCount = 2;
}

TEST_F(StreamPages, LauncherShowsTheStreamPagesOnlyWhenTheyHaveSomething) {
    showPage(state, kPageAccess);
    renderTurn();
    const ControlList* list = controlListOf(&state->ui, kPageAccess);
    // The launcher's controls are indexed by the id of the page they open, so a page id serves
    // directly as a control index.
    for (PageId id : {kPageChapter, kPageSubtitle, kPageCodecInfo})
        EXPECT_FALSE(isControlEnabled(list, id)) << id;
    fillChapters(state->player, 3);
    // Having a list is what counts here, not having a track selected: the icon appears even with
    // subtitles set to "Disable".
    fillSubtitles(-1);
    fillStreams(state->player, 2);
    renderTurn();
    for (PageId id : {kPageChapter, kPageSubtitle, kPageCodecInfo})
        EXPECT_TRUE(isControlEnabled(list, id)) << id;
    // Chapter, Subtitle and Codec and ES info follow the Meta icon's place.
    EXPECT_EQ(controlY(&list->controls[kPageCodecInfo]), 124);
}

// The film played by libvlc, the pages reading what a refresh found.
class FilmPages : public PlayingFixture {
protected:
    // The base suite setup must run first, because it provides the media directory the film is
    // written to. The film is written once and shared by the tests of the suite.
    static void SetUpTestSuite() {
        PlayingFixture::SetUpTestSuite();
        film = writeChapteredFilm(media->path());
    }
    // Starts the film and returns once the stream information is complete. It returns nothing
    // because the ASSERT macros can only be used in a void function.
    void playFilm() {
        ASSERT_FALSE(film.empty()) << "ffmpeg is needed";
        ASSERT_GE(playlistAdd(root(), film.c_str()), 0);
        state->library.playingPlaylist = 0;
        ASSERT_EQ(playEntry(state, root(), 0), 1);
        StreamInfo* info = &state->player->info;
        // Waits for everything the tests go on to use: three chapters, two audio tracks, "Disable"
        // plus one subtitle track, and a known audio position. That position is below 0 until the
        // playing track is found, and would make a wrong index.
        ASSERT_TRUE(waitFor(
            [&] {
                return info->chapters.chapterCount.load() == 3 && info->codec.audio != nullptr &&
                       info->codec.audio->count == 2 && state->player->spuCount == 2 &&
                       info->codec.audioPosition.load() >= 0;
            },
            8000));
    }
    static std::string film;
};
std::string FilmPages::film;

TEST_F(FilmPages, ChapterPageJumpsToTheTouchedChapter) {
    playFilm();
    showPage(state, kPageChapter);
    renderTurn();
    const ChapterData* d = static_cast<ChapterData*>(pageData(state, kPageChapter));
    const ChapterRect& last = d->rows[2];
    // The rectangles are filled in by drawing. An empty one would mean the third chapter was never
    // laid out and the press would hit something else.
    ASSERT_GT(last.x2, last.x1);
    press(last.x1 + 2, last.y1 + 2);
    // The jump is carried out by libvlc in its own time, so the chapter is polled rather than read
    // once.
    EXPECT_TRUE(waitFor([&] { return vlcPlayerGetChapter(state->player) == 2; }));
    EXPECT_EQ(currentPage(state), kPageChapter);
}

TEST_F(FilmPages, TheChapterCommandMovesTheCurrentChapterAtOnce) {
    playFilm();
    ASSERT_EQ(consoleStart(state), 1);
    // The command counts chapters from 1, so 3 here is index 2 in the checks below.
    const std::u16string line = utf8ToText16("#chapter 3");
    testing::internal::CaptureStdout();
    submitConsoleLine(state->console.record, line.c_str(), static_cast<int>(line.size()), state);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Setting chapter 3 of 3\n");
    // Read without waiting: the command itself stores the new index, before libvlc has reached the
    // chapter.
    EXPECT_EQ(state->player->info.chapters.currentChapter.load(), 2);
    EXPECT_TRUE(waitFor([&] { return vlcPlayerGetChapter(state->player) == 2; }));
    EXPECT_EQ(state->player->info.chapters.currentChapter.load(), 2) << "the refresh agrees";
    consoleStop(state);
}

TEST_F(FilmPages, CodecPageSwitchesAudioAndSubtitlePageTurnsSubtitlesOff) {
    playFilm();
    showPage(state, kPageCodecInfo);
    renderTurn();
    const AudioTrackList* audio = state->player->info.codec.audio;
    const int position = state->player->info.codec.audioPosition.load();
    // The expected id is worked out before the press, since the switch moves the position. With
    // two tracks it is always the other one.
    const int wanted = audio->tracks[(position + 1) % 2].id;
    press(3, 3);  // the audio switch
    EXPECT_TRUE(
        waitFor([&] { return libvlc_audio_get_track(state->player->mediaPlayer) == wanted; }));

    // libvlc lists "Disable" first, then the film's subtitle track.
    setOverlay(state, kPageSubtitle);
    renderTurn();
    const ControlList* list = controlListOf(&state->ui, kPageSubtitle);
    const Control& row1 = list->controls[1];
    press(controlX(&row1) + 20, controlY(&row1) + 5);
    // Real tracks have positive ids here, while libvlc gives its "Disable" entry the id -1, which
    // row 0 must leave behind.
    EXPECT_GT(state->player->spuCurrent, 0);
    const Control& row0 = list->controls[0];
    press(controlX(&row0) + 20, controlY(&row0) + 5);
    EXPECT_EQ(state->player->spuCurrent, -1);
}

}  // namespace
