// Stream information read from a real film played by libvlc: titles and
// chapters, streams, audio and subtitle tracks, and the stop's reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/stream_info.h"
#include "media/vlc_ops.h"
#include "media_fixture.h"
#include "support/chaptered_media.h"
#include "support/temp_dir.h"

namespace {

class StreamInfoTest : public MediaFixture {
protected:
    static void SetUpTestSuite() {
        MediaFixture::SetUpTestSuite();
        folder = new TempDir();
        film = writeChapteredFilm(folder->path());
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    // Plays the film and waits until a refresh has seen its chapters and
    // both audio tracks (libvlc learns them over the first moments).
    void playFilm() {
        ASSERT_FALSE(film.empty()) << "ffmpeg is needed";
        ASSERT_EQ(open(film, 0), 1);
        StreamInfo* info = &state->player->info;
        ASSERT_TRUE(pumpUntil(
            [&] {
                refreshStreamInfo(state);
                return info->chapters.chapterCount.load() == 3 && info->codec.audio != nullptr &&
                       info->codec.audio->count == 2 && info->codec.audioPosition.load() >= 0 &&
                       state->player->spuCount > 0;
            },
            8000));
    }

    static TempDir* folder;
    static std::string film;
};
TempDir* StreamInfoTest::folder = nullptr;
std::string StreamInfoTest::film;

TEST_F(StreamInfoTest, FilmGivesChaptersStreamsAndTracks) {
    playFilm();
    StreamInfo* info = &state->player->info;
    const ChapterState& ch = info->chapters;
    EXPECT_GE(ch.titleCount.load(), 1);
    EXPECT_EQ(ch.shownTitle.load(), ch.currentTitle.load() + 1);
    ASSERT_GE(ch.titleListCount, 1);
    const TitleInfo& title = ch.titles[ch.currentTitle.load()];
    ASSERT_EQ(title.chapterCount, 3);
    const char* names[] = {"Opening", "Middle", "Ending"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(title.chapters[i].name, nullptr);
        // The name as the container stores it, leading blanks aside.
        EXPECT_STREQ(title.chapters[i].name + std::strspn(title.chapters[i].name, " "), names[i]);
        EXPECT_NEAR(static_cast<double>(title.chapters[i].startUs), i * 2000000.0, 1000.0);
    }

    // One category per stream: a video, two audio and a subtitle stream.
    ASSERT_EQ(info->codec.streamCount, 4);
    int video = 0, audio = 0, text = 0;
    for (int i = 0; i < info->codec.streamCount; ++i) {
        const StreamCategory& c = info->codec.streams[i];
        ASSERT_GT(c.itemCount, 1);
        EXPECT_STREQ(c.items[0].name, "Type");
        video += std::strcmp(c.items[0].value, "Video") == 0;
        audio += std::strcmp(c.items[0].value, "Audio") == 0;
        text += std::strcmp(c.items[0].value, "Subtitle") == 0;
        EXPECT_STREQ(c.items[1].name, "Codec");
    }
    EXPECT_EQ(video, 1);
    EXPECT_EQ(audio, 2);
    EXPECT_EQ(text, 1);

    // The audio list leaves out libvlc's "disable" entry and knows the
    // playing track.
    const AudioTrackList* tracks = info->codec.audio;
    for (int i = 0; i < tracks->count; ++i) EXPECT_GT(tracks->tracks[i].id, 0);
    EXPECT_NE(std::strstr(tracks->tracks[1].name, "French"), nullptr) << tracks->tracks[1].name;
}

TEST_F(StreamInfoTest, StopClearsTitlesAndRefreshWhileStoppedKeepsThem) {
    playFilm();
    playerStop(state->player);
    ASSERT_TRUE(
        pumpUntil([&] { return state->player->info.chapters.titleCount.load() == 0; }, 5000));
    // A refresh while stopped reads nothing, so the marks stay away.
    refreshStreamInfo(state);
    EXPECT_EQ(state->player->info.chapters.titleCount.load(), 0);
}

TEST(StreamInfoReaders, EmptySessionGivesEmptyLists) {
    PlayerSession* player = playerSessionNew();
    ASSERT_NE(player, nullptr);
    int32_t count = 7, current = 7;
    EXPECT_EQ(readTitles(player, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(readStreamInfo(player, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(readAudioTracks(player, &current), nullptr);
    EXPECT_EQ(current, -1);
    freeTitles(nullptr, 3);
    freeStreamInfo(nullptr, 3);
    freeAudioTracks(nullptr);
    playerSessionFree(player);
}

}  // namespace
