// The metadata and artwork worker against real libvlc and real files: mp3s
// with embedded tags and covers made by ffmpeg, a folder cover, files that
// are not media and files that are missing.
#include "media/meta_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "media/meta_internal.h"
#include "media/player_session.h"
#include "platform/platform.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"

namespace {

// Drives the worker from request to result: a test adds paths to a playlist, asks for a range,
// polls until titles, tags or artwork turn up, and compares them with what was put into the files.
// The media is generated once per suite in the folder gMedia points to, while each worker test
// gets a fresh state, playlist, tag store and started worker. Queued results arrive later from
// another thread, so the helpers read the stores anew on each call. Two plain tests check the
// fitting arithmetic and the location decoding without a worker.
TempDir* gMedia = nullptr;

std::string media(const std::string& name) {
    return gMedia->file(name);
}

// Polls every 5 ms. The condition is tested before the deadline, so one that already holds
// succeeds whatever the timeout; the milliseconds are scaled by 1000000 to match the nanosecond
// clock.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const uint64_t end = platMonotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000u;
    while (!done()) {
        if (platMonotonicNs() > end) return false;
        platSleepMs(5);
    }
    return true;
}

// A clock the test moves by hand, in milliseconds. The static read has the plain function form
// metaWorkerSetClock takes and finds its instance through the user pointer, so the instance must
// stay alive while the worker may ask for the time.
struct FakeClock {
    uint64_t now = 1000;
    static uint64_t read(void* user) { return static_cast<FakeClock*>(user)->now; }
};

class MetaWorkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder lives on the heap so that it spans all tests of the suite and is deleted in
        // TearDownTestSuite, not at some point during process exit.
        gMedia = new TempDir();
        ASSERT_TRUE(gMedia->ok());
        // libvlc keeps the artwork it extracts under the cache folder.
        setenv("XDG_CACHE_HOME", gMedia->file("cache").c_str(), 1);
        // Both variables are set before the first libvlc instance of this suite is created below.
        setenv(kVlcArgsVariable, "--aout=adummy", 1);
        static libvlc_instance_t* const keeper = libvlc_new(0, nullptr);  // keeps plugins loaded
        (void)keeper;
        // With set -e any failing tool fails the whole script and so the suite. tone takes a
        // frequency and hands the remaining arguments to ffmpeg, the output file last. The cover
        // sizes are picked so that one is limited by height and the other by width when fitted.
        // The folder lone holds no image, so its tracks have no cover beside them, and
        // untagged.mp3, bare.mp3 and probe.mp3 are identical files without a title.
        const std::string script =
            "set -e; cd '" + gMedia->path() +
            "'; mkdir -p 'my dir' lone;"
            " convert -size 500x500 gradient:red-blue square.png;"
            " convert -size 496x200 gradient:green-yellow wide.png;"
            " convert -size 40x30 xc:orange 'my dir/cover.png';"
            " tone() { f=$1; shift; ffmpeg -loglevel error -y -f lavfi -i "
            "sine=frequency=$f:duration=1 \"$@\"; };"
            " tone 440 -i square.png -map 0 -map 1 -c:a libmp3lame -b:a 32k -c:v png"
            "  -id3v2_version 3 -disposition:v attached_pic -metadata title='Square Song'"
            "  -metadata artist='Ann Artist' -metadata album='Square Album' square.mp3;"
            " tone 550 -i wide.png -map 0 -map 1 -c:a libmp3lame -b:a 32k -c:v png"
            "  -id3v2_version 3 -disposition:v attached_pic -metadata title='Wide Song'"
            "  -metadata artist='Wes Artist' -metadata album='Wide Album' wide.mp3;"
            " tone 660 -c:a libvorbis -metadata title='Lone Song' lone/plain.ogg;"
            " tone 770 -c:a libmp3lame -b:a 32k lone/untagged.mp3; cp lone/untagged.mp3 "
            "lone/bare.mp3;"
            " cp lone/untagged.mp3 lone/probe.mp3;"
            " echo notes > lone/notes.txt";
        ASSERT_EQ(std::system(script.c_str()), 0) << "ffmpeg and ImageMagick make the test media";
    }
    static void TearDownTestSuite() {
        delete gMedia;
        gMedia = nullptr;
    }

    void SetUp() override {
        state = appStateNew();
        ASSERT_NE(state, nullptr);
        state->display.handle = lOpen("qrbskin/data/", "qrbskin/data/");
        state->player = playerSessionNew();
        ASSERT_EQ(playerStart(state->player), 1);
        state->library.playlists = playlistManagerNew();
        state->library.tagStore = tagStoreNew();
        ASSERT_TRUE(state->library.playlists != nullptr && state->library.tagStore != nullptr);
        playlist = playlistManagerCreate(state->library.playlists, "tracks");
        // The one playlist has index 0; -1 means that none is playing, which a test changes when
        // it needs a playing track.
        state->library.displayedPlaylist = 0;
        state->library.playingPlaylist = -1;
        // Requests are refused while this flag is 0, so it is raised before the worker starts.
        state->loop.running.store(1);
        worker = metaWorkerNew(state);
        ASSERT_NE(worker, nullptr);
        ASSERT_EQ(metaWorkerStart(worker), 1);
    }
    void TearDown() override {
        // The counter lives in the worker, so it is read before the worker is freed. The worker
        // goes first because it was built on this state and uses its player, playlists and tag
        // store, which are released after it.
        const uint32_t foreign = worker->foreignWork.load();
        metaWorkerFree(worker);
        EXPECT_EQ(foreign, 0u) << "the worker did slow work on the thread that asked";
        state->loop.running.store(0);
        playerShutdown(state->player);
        playlistManagerFree(state->library.playlists);
        tagStoreFree(state->library.tagStore);
        lClose(state->display.handle);
        playerSessionFree(state->player);
        appStateFree(state);
    }

    int add(const std::string& path) { return playlistAdd(playlist, path.c_str()); }
    // Requests that occupy a slot, whether still parsing or finished but not yet given back.
    int inUse() {
        int parsing = 0, done = 0;
        metaWorkerCounts(worker, &parsing, &done);
        return parsing + done;
    }
    int done() {
        int d = 0;
        metaWorkerCounts(worker, nullptr, &d);
        return d;
    }
    std::string title(int index) {
        char buf[kTextMax];
        return playlistGetTitle(playlist, index, buf, sizeof buf);
    }
    std::string tag(const std::string& path, int id) {
        char buf[kTextMax];
        return tagGetByPath(state->library.tagStore, path.c_str(), id, buf, sizeof buf);
    }
    // Size of the track's loaded artwork; 0 x 0 when it has none.
    std::pair<int, int> artSize(const std::string& path) {
        std::pair<int, int> size{0, 0};
        // The lock is held from the lookup until the size has been copied out, because the
        // worker's thread may change the slot or its image meanwhile.
        tagStoreLock(state->library.tagStore);
        const ArtSlot* slot = tagGetArt(state->library.tagStore, pathHash(path.c_str()));
        // A slot can exist without an image; both cases give 0 x 0.
        if (slot != nullptr && slot->image != nullptr) {
            const Frame* f = static_cast<const Frame*>(slot->image);
            size = {f->width, f->height};
        }
        tagStoreUnlock(state->library.tagStore);
        return size;
    }
    bool hasArt(const std::string& path) { return artSize(path).first > 0; }

    AppState* state = nullptr;
    Playlist* playlist = nullptr;
    MetaWorker* worker = nullptr;
};

TEST_F(MetaWorkerTest, FillsTitlesTagsAndFittedArtworkFromTheFiles) {
    const std::string square = media("square.mp3"), wide = media("wide.mp3");
    add(square);
    add(wide);
    // The end of the range lies past the last entry, index 1, and is clipped: two requests result,
    // not six.
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 0, 5), 2);
    // Finished requests and playlist titles are waited for separately, since a request can count
    // as done before its title has reached the playlist.
    ASSERT_TRUE(waitUntil([&] { return done() == 2 && !title(0).empty() && !title(1).empty(); }))
        << "artwork or titles never came";

    EXPECT_EQ(title(0), "Square Song");
    EXPECT_EQ(title(1), "Wide Song");
    EXPECT_EQ(tag(square, kTagArtist), "Ann Artist");
    EXPECT_EQ(tag(wide, kTagAlbum), "Wide Album");
    EXPECT_EQ(tag(square, kTagFileName), "square.mp3");
    // Positions count from 1, so the entry at index 1 reads "2".
    EXPECT_EQ(tag(wide, kTagPosition), "2");
    EXPECT_EQ(tag(square, kTagLength), "0");  // the real length comes when it plays
    EXPECT_EQ(tag(square, kTagArtworkUrl).rfind("file://", 0), 0u);
    EXPECT_TRUE(tagIsRetrieved(state->library.tagStore, pathHash(square.c_str())));
    // The box is 248 by 219. For 500x500 the height limits: 500 * 219 / 500 gives 219 both ways.
    // For 496x200 the width limits: the factor 248 / 496 is one half, giving 248x100.
    EXPECT_EQ(artSize(square), std::make_pair(219, 219));
    EXPECT_EQ(artSize(wide), std::make_pair(248, 100));
}

TEST_F(MetaWorkerTest, AskingTwiceQueuesEachTrackOnceAndKnownTracksNeverAgain) {
    const std::string square = media("square.mp3");
    add(square);
    add(media("lone/plain.ogg"));
    add(square);  // the same file twice in the list
    // Three entries but two different files, so two requests. Asking again adds none: the range
    // call returns 0 and the single call -1 for a track that is already queued.
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 0, 2), 2);
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 0, 2), 0);
    EXPECT_EQ(requestMeta(state, worker, playlist, square.c_str(), 0), -1);
    EXPECT_EQ(inUse(), 2);

    ASSERT_TRUE(waitUntil([&] {
        return hasArt(square) && tagIsRetrieved(state->library.tagStore, pathHash(square.c_str()));
    }));
    // A track whose metadata and artwork are known is done with for good,
    // even once its finished request is given back.
    cancelMetaRequests(worker, kMetaMaskAll, false);
    // The cancel call frees the slot of the other track too, whatever state it has reached, so the
    // count is 0 without waiting for it.
    EXPECT_EQ(inUse(), 0);
    // A result of 1 does not prove that something was queued: for a track already known in full it
    // is returned with no slot taken, as the count below shows.
    EXPECT_EQ(requestMeta(state, worker, playlist, square.c_str(), 0), 1);
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 0, 0), 0);
    EXPECT_EQ(inUse(), 0);
}

TEST_F(MetaWorkerTest, APlaylistFilledAgainGetsTheTitlesItsTracksHad) {
    // As the Browser plays a folder again: the playlist is emptied and
    // filled with the same paths, whose metadata the store knows already.
    const std::string square = media("square.mp3"), bare = media("lone/bare.mp3");
    add(square);
    add(bare);
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 0, 1), 2);
    ASSERT_TRUE(waitUntil(
        [&] { return hasArt(square) && title(0) == "Square Song" && title(1) == "bare.mp3"; }));
    // Giving back the old requests first means that the titles after the refill cannot depend on
    // slots left over from the first round.
    cancelMetaRequests(worker, kMetaMaskAll, false);
    playlistClear(playlist);
    // The order is reversed on purpose: titles matched by index instead of by path would land on
    // the wrong entries.
    add(bare);
    add(square);
    requestMetaRange(state, worker, playlist, 0, 1);
    EXPECT_TRUE(waitUntil([&] { return title(0) == "bare.mp3" && title(1) == "Square Song"; }))
        << title(0) << " / " << title(1);
}

TEST_F(MetaWorkerTest, PathsThatAreNotMediaGetTheirFileNameAsTitle) {
    add(media("lone/notes.txt"));
    add("http://radio.example/stream");
    add(media("lone/plain.ogg"));
    ASSERT_TRUE(playlistSetTitle(playlist, 2, "Kept", true));
    // The negative start is clipped to 0. Neither entry is queued, and their titles are there as
    // soon as the call returns, so no waiting is needed. For the address the title is the part
    // after the last slash.
    EXPECT_EQ(requestMetaRange(state, worker, playlist, -3, 1), 0);
    EXPECT_EQ(inUse(), 0);
    EXPECT_EQ(title(0), "notes.txt");
    EXPECT_EQ(title(1), "stream");
    // A media file is asked for; the title libvlc reads replaces ours.
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 2, 99), 1);
    EXPECT_TRUE(waitUntil([&] { return title(2) == "Lone Song"; }));
}

TEST_F(MetaWorkerTest, AFileWithoutATitleTagKeepsTheTitleItWasQueuedWith) {
    // libvlc reports the file name as the title of a file without a title
    // tag: it must not replace a title from the playlist file.
    const std::string untagged = media("lone/untagged.mp3"), bare = media("lone/bare.mp3");
    add(untagged);
    add(bare);
    ASSERT_TRUE(playlistSetTitle(playlist, 0, "Some Title", true));
    // Both files are queued although the first already has a title; an existing title does not
    // stop the parse.
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 0, 1), 2);
    ASSERT_TRUE(waitUntil([&] {
        return tagIsRetrieved(state->library.tagStore, pathHash(untagged.c_str())) &&
               tagIsRetrieved(state->library.tagStore, pathHash(bare.c_str()));
    })) << "the parses never ended";
    // The worker hands titles on in request order: once a later request has
    // its title, the two before have theirs too.
    const std::string probe = media("lone/probe.mp3");
    add(probe);
    // Only the probe at index 2 is asked for, which makes it the latest request and its title the
    // sign that the earlier ones were handled.
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 2, 2), 1);
    ASSERT_TRUE(waitUntil([&] { return title(2) == "probe.mp3"; })) << title(2);
    EXPECT_EQ(title(0), "Some Title");
    EXPECT_EQ(title(1), "bare.mp3") << "an entry without a title gets the file name";
}

TEST_F(MetaWorkerTest, AStreamThatDoesNotAnswerKeepsTheTitleItWasQueuedWith) {
    // Nothing listens on the discard port: the parse fails, and libvlc's
    // stand-in title (the file name) must not replace the address.
    const char* address = "http://127.0.0.1:9/radio.mp3";
    add(address);
    ASSERT_TRUE(playlistSetTitle(playlist, 0, address, true));
    // The address ends in .mp3 and is queued, unlike the stream address without an extension in
    // the test above.
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 0, 0), 1);
    // A failed parse marks the track as retrieved as well, so this wait ends for an address that
    // never answers.
    ASSERT_TRUE(waitUntil([&] {
        return tagIsRetrieved(state->library.tagStore, pathHash(address));
    })) << "the parse never ended";
    EXPECT_EQ(title(0), address);
}

TEST_F(MetaWorkerTest, EmptyPathsAndAnInactiveWorkerQueueNothing) {
    EXPECT_EQ(requestMeta(state, worker, playlist, "", 0), -1);
    EXPECT_EQ(requestMeta(state, worker, playlist, nullptr, 0), -1);
    // A cleared running flag turns down even a valid media path with -1. It is set again before
    // the slots are counted.
    state->loop.running.store(0);
    EXPECT_EQ(requestMeta(state, worker, playlist, media("square.mp3").c_str(), 0), -1);
    state->loop.running.store(1);
    EXPECT_EQ(inUse(), 0);
}

TEST_F(MetaWorkerTest, ParsesOlderThanFiveMinutesAreGivenUp) {
    FakeClock clock;
    // The clock is replaced before the first request, so that both requests are stamped with test
    // time: the first at 1000, the second at 61000.
    metaWorkerSetClock(worker, FakeClock::read, &clock);
    // A missing file parses as failed and finds no artwork: it stays parsing.
    mkdir(media("empty").c_str(), 0700);
    const std::string ghost = media("empty/ghost.mp3");
    ASSERT_EQ(requestMeta(state, worker, playlist, ghost.c_str(), 0), 1);
    clock.now += 60000;
    ASSERT_EQ(requestMeta(state, worker, playlist, media("lone/other.mp3").c_str(), 1), 1);

    // The first request is now exactly as old as the limit, which is still allowed; one
    // millisecond more and it is given up. The second is 60000 ms younger and stays. The state
    // mask is 0 in both calls, so age alone selects.
    clock.now = 1000 + kMetaRequestMaxAgeMs;
    EXPECT_EQ(cancelMetaRequests(worker, 0, true), 0);
    clock.now += 1;
    EXPECT_EQ(cancelMetaRequests(worker, 0, true), 1);
    EXPECT_EQ(inUse(), 1);
    // Without the age check only the state mask counts.
    clock.now += 10 * kMetaRequestMaxAgeMs;
    // The remaining request is far past the limit but still parsing, so the mask for finished ones
    // leaves it and the mask for parsing ones takes it.
    EXPECT_EQ(cancelMetaRequests(worker, kMetaMaskDone, false), 0);
    EXPECT_EQ(cancelMetaRequests(worker, kMetaMaskParsing, false), 1);
    EXPECT_EQ(requestMeta(state, worker, playlist, ghost.c_str(), 0), 1)
        << "the slot is free again";
}

TEST(MetaArt, FitsArtworkInto248By219) {
    // Fractions are cut off, not rounded: 100x400 is limited by height, and 100 * 219 / 400 =
    // 54.75 becomes 54. For 1000x1 the height would be 0.248, cut to 0, which is then replaced by
    // the full 219. An image of 0 by 0 gets the whole box.
    struct Case {
        int w, h, fitW, fitH;
    } cases[] = {
        {500, 500, 219, 219}, {496, 200, 248, 100}, {248, 219, 248, 219},
        {100, 400, 54, 219},  {1000, 1, 248, 219},  // 0 high counts as the box's height
        {0, 0, 248, 219},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        artFitSize(c.w, c.h, &w, &h);
        EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
    }
}

TEST(MetaArt, DecodesFileLocations) {
    // Hex digits count in either case, and a decoded percent sign is not decoded again:
    // "100%25/x%zz" gives "100%/x%zz". An escape with wrong digits or cut off by the end of the
    // text is copied as it stands.
    struct Case {
        const char* location;
        const char* path;  // null: no path
    } cases[] = {
        {"file:///music/My%20Album/cover%2Ejpg", "/music/My Album/cover.jpg"},
        {"file:///a/%c3%a9t%C3%A9.png", "/a/\xc3\xa9t\xc3\xa9.png"},
        {"file:///a/100%25/x%zz", "/a/100%/x%zz"},
        {"file:///a/b/end%2", "/a/b/end%2"},
        {"file:///a/b/end%", "/a/b/end%"},
        {"file:///x", nullptr},  // below 10 characters
    };
    for (const Case& c : cases) {
        char* path = decodeFileUrl(c.location, std::strlen(c.location));
        if (c.path == nullptr) {
            EXPECT_EQ(path, nullptr) << c.location;
        } else {
            ASSERT_NE(path, nullptr) << c.location;
            EXPECT_STREQ(path, c.path) << c.location;
        }
        // The decoded path belongs to the caller and is released with free, which also accepts the
        // null result.
        std::free(path);
    }
}

TEST_F(MetaWorkerTest, LoadsArtworkFromALocationWithAnEscapedSpace) {
    const std::string track = media("lone/plain.ogg");
    const std::string location = "file://" + gMedia->path() + "/my%20dir/cover.png";
    // The check decodes the location before looking for the file: on disk the folder is named with
    // a real space. A missing file and an http address both give false.
    EXPECT_TRUE(isExistingFileUrl(location.c_str()));
    EXPECT_FALSE(isExistingFileUrl(("file://" + gMedia->path() + "/my dir/none.png").c_str()));
    EXPECT_FALSE(isExistingFileUrl("http://example.com/cover.png"));

    EXPECT_TRUE(loadArtForTrack(state, pathHash(track.c_str()), track.c_str(), location.c_str()));
    // Small images are enlarged to the box as well: 40x30 is limited by width, the factor is 248 /
    // 40 = 6.2, and 30 * 6.2 = 186.
    EXPECT_EQ(artSize(track), std::make_pair(248, 186));
    // A file that is not an image leaves the track without artwork.
    const std::string notes = media("lone/notes.txt");
    EXPECT_FALSE(loadArtForTrack(state, pathHash(notes.c_str()), notes.c_str(),
                                 ("file://" + notes).c_str()));
    EXPECT_FALSE(hasArt(notes));
}

TEST_F(MetaWorkerTest, ArtworkThePlayerReportsGoesToThePlayingTrack) {
    const std::string track = media("lone/plain.ogg");
    add(media("lone/notes.txt"));
    add(track);
    state->library.playingPlaylist = 0;
    // Entry 1 of playlist 0 is the track whose path is passed below, so the player's report
    // matches what is playing.
    playlist->view->playing = 1;
    const std::string location = "file://" + gMedia->path() + "/my%20dir/cover.png";
    // A cover that does not exist and a null track path both give 0; only the last call, with the
    // playing track and an existing cover, is accepted.
    EXPECT_EQ(artFromPlayer(state, track.c_str(), ("file://" + media("none.png")).c_str()), 0);
    EXPECT_EQ(artFromPlayer(state, nullptr, location.c_str()), 0);
    EXPECT_EQ(artFromPlayer(state, track.c_str(), location.c_str()), 1);
    // No wait is needed: the artwork is loaded by the time artFromPlayer returns. The stored
    // address keeps its escaped form.
    EXPECT_TRUE(hasArt(track));
    EXPECT_EQ(tag(track, kTagArtworkUrl), location);
}

// A GIF cover is decoded in this process: a program planted as
// "qrbskin/data/gif2png" in the current folder is never run, and nothing is
// written beside the cover.
TEST_F(MetaWorkerTest, GifArtworkIsDecodedInProcessAndNoProgramRuns) {
    // The track gets a folder of its own, in which cover.gif is the only image.
    ASSERT_EQ(std::system(("mkdir -p '" + media("gif") + "' && convert -size 60x30 xc:orange '" +
                           media("gif/cover.gif") + "' && cp '" + media("lone/plain.ogg") + "' '" +
                           media("gif/g.ogg") + "'")
                              .c_str()),
              0);
    // A relative program path is looked up from the current folder, so the test moves into an
    // empty one and plants the script there. If it ran, it would leave a file named "ran".
    TempDir cwd;
    ASSERT_TRUE(cwd.ok());
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    ASSERT_EQ(mkdir("qrbskin", 0700), 0);
    ASSERT_EQ(mkdir("qrbskin/data", 0700), 0);
    {
        // The inner scope closes the stream, so the script is completely written before it is made
        // executable.
        std::ofstream script("qrbskin/data/gif2png");
        script << "#!/bin/sh\ntouch '" << cwd.path() << "/ran'\n";
    }
    ASSERT_EQ(chmod("qrbskin/data/gif2png", 0700), 0);

    const std::string track = media("gif/g.ogg");
    add(track);
    EXPECT_EQ(requestMetaRange(state, worker, playlist, 0, 0), 1);
    // The result is kept instead of asserted at once: a fatal failure leaves the test immediately,
    // and the current folder, which the whole process shares, has to be restored first.
    const bool loaded = waitUntil([&] { return hasArt(track); });
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_TRUE(loaded);
    // 60x30 is limited by width: 30 * 248 / 60 = 124.
    EXPECT_EQ(artSize(track), std::make_pair(248, 124));
    EXPECT_NE(tag(track, kTagArtworkUrl).find("cover.gif"), std::string::npos);
    // access returns non-zero for a file that does not exist, which is the wanted outcome in both
    // checks.
    EXPECT_NE(access((cwd.path() + "/ran").c_str(), F_OK), 0) << "the planted program ran";
    EXPECT_NE(access(media("gif/cover.png").c_str(), F_OK), 0) << "something wrote beside the GIF";
}

}  // namespace
