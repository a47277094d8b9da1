// What libvlc learns of a playing medium's metadata lands in the tags of the
// playing track: an internet radio's name, genre and the title playing now
// (from a small ICY server of the test's own), and a local file's tags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/media_library.h"
#include "media/stream_info.h"
#include "media_fixture.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/icy_server.h"
#include "support/temp_dir.h"

namespace {

// Plays two short tones made by ffmpeg, one from a tagged file and one from a local radio server,
// and checks which texts reach the tag store. Each test gets its own playlist manager and tag
// store on the shared state, and play() adds the path, marks it as playing and starts it. Tags are
// looked up by that same path or URL, and refreshedTo() repeats the refresh until the wanted one
// arrives.
class StreamMeta : public MediaFixture {
protected:
    static void SetUpTestSuite() {
        MediaFixture::SetUpTestSuite();
        folder = new TempDir();
        // Four seconds of tone: once with tags in a file, once bare as the
        // radio's audio.
        const std::string make =
            "cd '" + folder->path() +
            "' && ffmpeg -loglevel error -y -f lavfi -i sine=f=440:d=4:sample_rate=22050"
            " -c:a libmp3lame -b:a 32k -metadata title='Tagged Tone' -metadata artist='The Testers'"
            " -metadata album='Sine Waves' -metadata genre='Test Tones' tagged.mp3"
            " && ffmpeg -loglevel error -y -f lavfi -i sine=f=660:d=4:sample_rate=22050"
            " -c:a libmp3lame -b:a 32k -map_metadata -1 -id3v2_version 0 -write_xing 0 bare.mp3";
        // The two commands are joined by &&, so a zero status means that both files were written;
        // a failure is kept for the tests to report.
        made = std::system(make.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        MediaFixture::SetUp();
        state->library.playlists = playlistManagerNew();
        state->library.tagStore = tagStoreNew();
        ASSERT_TRUE(state->library.playlists != nullptr && state->library.tagStore != nullptr);
        playlist = playlistManagerCreate(state->library.playlists, "tracks");
        state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, playlist);
        state->library.displayedPlaylist = state->library.playingPlaylist;
    }
    void TearDown() override {
        // The player is stopped and released before the lists and tags it plays from are freed,
        // and the nulled pointers keep the base teardown from reaching freed memory.
        if (state->player->playState.load() != kPlayStopped) playerStop(state->player);
        playerRelease(state->player);
        playlistManagerFree(state->library.playlists);
        tagStoreFree(state->library.tagStore);
        state->library.playlists = nullptr;
        state->library.tagStore = nullptr;
        MediaFixture::TearDown();
    }
    void play(const std::string& path) {
        const int index = playlistAdd(playlist, path.c_str());
        ASSERT_GE(index, 0);
        mediaSetPlayingIndex(playlist, index);
        ASSERT_EQ(playEntry(state, playlist, index), 1);
    }
    std::string tag(const std::string& path, int id) {
        // The buffer starts empty, so a lookup that writes nothing reads as an empty string.
        char value[kTextMax] = "";
        tagGetByPath(state->library.tagStore, path.c_str(), id, value, sizeof value);
        return value;
    }
    // Refreshes as the player's events would until the tag reads `value`.
    bool refreshedTo(const std::string& path, int id, const std::string& value) {
        return pumpUntil(
            [&] {
                refreshStreamInfo(state);
                return tag(path, id) == value;
            },
            10000);
    }

    static TempDir* folder;
    static bool made;
    Playlist* playlist = nullptr;
};
TempDir* StreamMeta::folder = nullptr;
bool StreamMeta::made = false;

TEST_F(StreamMeta, ARadioStreamGivesItsNameGenreAndTheTitlePlayingNow) {
    ASSERT_TRUE(made) << "ffmpeg with libmp3lame is needed";
    std::ifstream in(folder->file("bare.mp3"), std::ios::binary);
    // bare.mp3 was made without metadata, so the name, genre and title can come only from the
    // server.
    IcyServer radio(std::vector<char>(std::istreambuf_iterator<char>(in), {}), "Quorbel Test Radio",
                    "Sine Jazz", "The Testers - Long Tone");
    ASSERT_TRUE(radio.start());
    const std::string url = radio.url("live");
    play(url);
    EXPECT_TRUE(refreshedTo(url, kTagNowPlaying, "The Testers - Long Tone"));
    EXPECT_TRUE(radio.metadataAsked());
    EXPECT_EQ(tag(url, kTagTitle), "Quorbel Test Radio");
    EXPECT_EQ(tag(url, kTagGenre), "Sine Jazz");
    // The player goes first, so that it is not left reading from a server that has stopped.
    playerStop(state->player);
    radio.stop();
}

TEST_F(StreamMeta, ALocalFileGivesItsTagsButLeavesTheTitleToTheMetadataWorker) {
    ASSERT_TRUE(made) << "ffmpeg with libmp3lame is needed";
    const std::string file = folder->file("tagged.mp3");
    play(file);
    // Only the artist is waited for; the album and genre are expected to be in the store by the
    // same refresh.
    ASSERT_TRUE(refreshedTo(file, kTagArtist, "The Testers"));
    EXPECT_EQ(tag(file, kTagAlbum), "Sine Waves");
    EXPECT_EQ(tag(file, kTagGenre), "Test Tones");
    // The file does carry the title 'Tagged Tone', so an empty tag shows that the refresh left it
    // out and not that there was none.
    EXPECT_EQ(tag(file, kTagTitle), "");
}

}  // namespace
