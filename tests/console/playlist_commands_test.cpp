// `pl` and `plm`: editing the displayed playlist and the set of playlists
// by text.
#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "core/pages.h"
#include "playlist/m3u.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

// Each test types `#pl` or `#plm` lines through run() and then compares the library, the displayed
// playlist or the status lines with what is expected. The steps inside a test share one library
// and build on each other, so their order matters. `#pl` edits mostly act on whichever playlist is
// displayed, and creating or extracting a playlist changes that, which is why `#plm #1` recurs
// between steps. Numbers typed after "#" count from 1, while the C++ calls used for checking count
// from 0.
class PlaylistCommands : public ConsoleFixture {
protected:
    // Titles start again at t1 on every call and are appended, so a title shows a track's original
    // place only after a single fill of an empty playlist.
    void fill(Playlist* playlist, int n) {
        for (int i = 1; i <= n; ++i) addTrack(playlist, "t" + std::to_string(i));
    }
    Names playlistNames() {
        Names out;
        char name[kTextMax];
        for (int slot = playlistManagerFirst(state->library.playlists); slot >= 0;
             slot = playlistManagerNext(state->library.playlists, slot))
            out.push_back(playlistGetName(playlistAt(slot), name, sizeof name));
        return out;
    }
    // Needs a displayed playlist: the index is used unchecked, so a test that empties the library
    // compares displayedPlaylist with -1 instead.
    std::string displayedName() {
        char name[kTextMax];
        return playlistGetName(playlistAt(state->library.displayedPlaylist), name, sizeof name);
    }
};

TEST_F(PlaylistCommands, MakeRenameAndShowAPlaylist) {
    run("#plm new Road trip");
    run("#plm new road TRIP");  // the same name: the same playlist
    EXPECT_EQ(playlistNames(), (Names{"qrbplaylist", "Road trip"}));
    EXPECT_EQ(displayedName(), "Road trip");
    // Spaces around the name are dropped and the one inside is kept, as the status line shows.
    run("#pl setname  Night drive ");
    EXPECT_EQ(lastStatus(), "'Road trip' renamed to 'Night drive'");
    run("#pl setname   ");  // an empty name is refused
    EXPECT_EQ(displayedName(), "Night drive");
    run("#plm new");
    EXPECT_EQ(displayedName(), "untitled");
    run("#plm #2");
    EXPECT_EQ(displayedName(), "Night drive");
    EXPECT_EQ(currentPage(state), kPagePlaylist);
    run("#plm #9");
    EXPECT_EQ(displayedName(), "Night drive");
}

TEST_F(PlaylistCommands, MoveAndDeleteTracks) {
    fill(root(), 5);
    struct Case {
        const char* line;
        Names after;
        // Null means the command must add no status line.
        const char* message;
    } cases[] = {
        {"#pl move #1 #1", {"t1", "t2", "t3", "t4", "t5"}, "Moved track 1 to position 1"},
        {"#pl mv #1 #3", {"t2", "t3", "t1", "t4", "t5"}, "Moved track 1 to position 3"},
        {"#pl move #3-#1", {"t1", "t2", "t3", "t4", "t5"}, "Moved track 3 to position 1"},
        {"#pl move #2 9", {"t1", "t2", "t3", "t4", "t5"}, "Move failed - invalid input"},
        {"#pl move #2", {"t1", "t2", "t3", "t4", "t5"}, "Move failed - invalid input"},
        {"#pl move #0 #2", {"t1", "t2", "t3", "t4", "t5"}, "Move failed - invalid input"},
        {"#pl move #2 #9", {"t1", "t2", "t3", "t4", "t5"}, "Move 2 to 9 failed"},
        {"#pl del #2-4", {"t1", "t5"}, nullptr},
        {"#pl del #3", {"t1", "t5"}, nullptr},
        {"#pl delete #2", {"t1"}, nullptr},
    };
    // The cases run in order on one playlist, so each `after` is the next case's starting point.
    // "#1 #3" takes t1 out and puts it back as third, giving t2 t3 t1 t4 t5; "#3-#1" then undoes
    // that.
    for (const Case& c : cases) {
        // A silent command leaves the previous message as the last one, so silence can only be
        // seen by the count staying the same.
        const size_t before = status().size();
        run(c.line);
        EXPECT_EQ(titles(root()), c.after) << c.line;
        if (c.message != nullptr)
            EXPECT_EQ(lastStatus(), c.message) << c.line;
        else
            EXPECT_EQ(status().size(), before) << c.line;
    }
    fill(root(), 3);
    run("#pl del *");
    EXPECT_EQ(playlistGetCount(root()), 0);
}

TEST_F(PlaylistCommands, TitlesArtistsAndOptions) {
    fill(root(), 3);
    // Index 1 is t2, the track that settitle and setartist change without being given a number.
    root()->view->selected = 1;
    run("#pl settitle   A new title  ");
    EXPECT_EQ(titles(root())[1], "A new title");
    char value[kTextMax];
    // The new title must also reach the tag store, which is keyed by the file path; the path still
    // carries the old name t2.
    EXPECT_STREQ(
        tagGetByPath(state->library.tagStore, "/nowhere/t2.mp3", kTagTitle, value, sizeof value),
        "A new title");
    run("#pl setartist  Someone ");
    EXPECT_STREQ(
        tagGetByPath(state->library.tagStore, "/nowhere/t2.mp3", kTagArtist, value, sizeof value),
        "Someone");

    run("#pl opt set #3 <:start-time=5>");
    ASSERT_TRUE(playlistGetOptions(root(), 2, value, sizeof value));
    EXPECT_STREQ(value, "<:start-time=5>");
    run("#pl opt set #3");   // no value
    run("#pl opt set 3 x");  // no "#"
    run("#pl opt set #9 x");
    EXPECT_TRUE(playlistGetOptions(root(), 2, value, sizeof value));
    EXPECT_STREQ(value, "<:start-time=5>");
    // The answer goes into the edit line, not the status, and the long word "option" comes back as
    // "opt".
    run("#pl option get #3");
    EXPECT_EQ(editLine(), "#pl opt get #3 <:start-time=5>") << "ready to be edited into a set";
}

TEST_F(PlaylistCommands, CopyTracksToAnotherPlaylist) {
    fill(root(), 4);
    run("#plm new other");
    // Creating "other" also displayed it, and copy takes its tracks from the displayed playlist,
    // so the first one is selected again.
    run("#plm #1");
    run("#pl copy #2-3 #2");
    run("#pl cp #4 #2");
    run("#pl cp #3-2 #2");  // a range backwards copies nothing
    run("#pl cp #5 #2");    // no such track
    run("#pl cp #1 #3");    // no such playlist
    EXPECT_EQ(titles(named("other")), (Names{"t2", "t3", "t4"}));
}

TEST_F(PlaylistCommands, RemoveExtractAndExclude) {
    addTrack(root(), "one", "Miles Davis", "Kind of Blue");
    addTrack(root(), "two", "Bill Evans", "Waltz");
    addTrack(root(), "three", "miles davis", "Tutu");
    addTrack(root(), "four");
    // The match ignores case and accepts part of the field: "miles" finds both "Miles Davis" and
    // "miles davis". The result is named after the search text and becomes the displayed playlist.
    run("#pl extract artist miles");
    EXPECT_EQ(lastStatus(), "2 tracks extracted to 'miles' from 'qrbplaylist'");
    EXPECT_EQ(titles(named("miles")), (Names{"one", "three"}));
    EXPECT_EQ(displayedName(), "miles");
    EXPECT_EQ(currentPage(state), kPagePlaylist);

    run("#plm #1");
    // The target has the same name as before, so "two" is appended to the existing "miles"
    // playlist. "four" has no artist and is left out.
    run("#pl exclude artist miles");  // has an artist, not Miles
    EXPECT_EQ(titles(named("miles")), (Names{"one", "three", "two"}));
    run("#plm #1");
    run("#pl extract album nothing like it");
    EXPECT_EQ(named("nothing like it"), nullptr) << "an empty result is deleted";

    run("#plm #1");
    run("#pl remove path /nowhere/t");
    EXPECT_EQ(lastStatus(), "2 tracks removed from 'qrbplaylist'");
    // "/nowhere/t" fits the paths of "two" and "three" only. That all four were still here shows
    // that extract and exclude copy tracks and leave the source whole.
    EXPECT_EQ(titles(root()), (Names{"one", "four"}));
    run("#pl remove bogus x");
    EXPECT_EQ(lastStatus(), "0 tracks removed from 'qrbplaylist'");
}

TEST_F(PlaylistCommands, DecomposeByAField) {
    addTrack(root(), "one", "Miles");
    addTrack(root(), "two", " miles ");
    addTrack(root(), "three", "Bill");
    addTrack(root(), "four");
    // Values are grouped without regard to case or outer spaces, so "Miles" and " miles " share a
    // playlist named after the first. The count of 3 includes "_unfiltered_".
    run("#pl split artist");
    EXPECT_EQ(lastStatus(), "3 playlists created from 'artist'");
    EXPECT_EQ(titles(named("Miles")), (Names{"one", "two"}));
    EXPECT_EQ(titles(named("Bill")), (Names{"three"}));
    EXPECT_EQ(titles(named("_unfiltered_")), (Names{"four"}));

    // No track has the field: everything lands in "_unfiltered_".
    run("#plm del #2-5");
    // Only four playlists exist, so #2-5 is cut to #2-4. Later checks rely on the earlier
    // "_unfiltered_" being gone.
    ASSERT_EQ(playlistNames(), (Names{"qrbplaylist"}));
    run("#pl decom genre");
    EXPECT_EQ(lastStatus(), "1 playlist created from 'genre'");
    EXPECT_EQ(playlistGetCount(named("_unfiltered_")), 4);
}

TEST_F(PlaylistCommands, SaveAndLoadOnePlaylist) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fill(root(), 3);
    const std::string file = dir.file("three.m3u8");
    run("#pl save #1 " + file);
    EXPECT_EQ(lastStatus(), "3 tracks saved to '" + file + "'");
    run("#plm new copy");
    run("#pl ld #2 " + file);
    EXPECT_EQ(lastStatus(), " 3 tracks loaded from '" + file + "'");
    EXPECT_EQ(playlistGetCount(named("copy")), 3);
    run("#pl wr #7 " + file);  // no such playlist
    // The refused save adds no message, so the load's is still the last one.
    EXPECT_EQ(lastStatus(), " 3 tracks loaded from '" + file + "'");
}

TEST_F(PlaylistCommands, ManagerMovesCopiesAndMerges) {
    fill(root(), 2);
    run("#plm new b");
    addTrack(named("b"), "t2");
    addTrack(named("b"), "x");
    run("#plm new c");
    run("#plm swap #1 #3");
    EXPECT_EQ(playlistNames(), (Names{"c", "b", "qrbplaylist"}));
    // Move shifts the others along instead of exchanging two places: c b qrbplaylist becomes
    // qrbplaylist c b.
    run("#plm move #3 #1");
    EXPECT_EQ(playlistNames(), (Names{"qrbplaylist", "c", "b"}));
    run("#plm copy #1 #2");
    EXPECT_EQ(titles(named("c")), (Names{"t1", "t2"}));
    // Merging with "nodup" copies only what the target lacks, then the
    // source goes.
    run("#plm merge #1 #3 nodup");
    EXPECT_EQ(playlistNames(), (Names{"c", "b"}));
    // The source holds t1 and t2 and the target t2 and x, so only t1 is added, at the end.
    EXPECT_EQ(titles(named("b")), (Names{"t2", "x", "t1"}));
    run("#plm merge #1 #1");  // the same playlist: nothing
    EXPECT_EQ(playlistNames(), (Names{"c", "b"}));

    run("#plm dump");
    const std::vector<std::string> lines = status();
    ASSERT_GE(lines.size(), 2u);
    // Dump prints the position counted from 0, the track count in brackets, then the name.
    EXPECT_EQ(lines[lines.size() - 2], "0 (2) 'c'");
    EXPECT_EQ(lines.back(), "1 (3) 'b'");
}

TEST_F(PlaylistCommands, ManagerStepsThroughPlaylists) {
    run("#plm new b");
    run("#plm new c");
    struct Case {
        const char* line;
        const char* displayed;
    } cases[] = {{"#plm first", "qrbplaylist"}, {"#plm next", "b"},          {"#plm forward", "c"},
                 {"#plm next", "qrbplaylist"},  {"#plm last", "c"},          {"#plm back", "b"},
                 {"#plm prev", "qrbplaylist"},  {"#plm prev", "qrbplaylist"}};
    // Creating c left it displayed, so "first" has to move. Stepping forward from the last
    // playlist wraps to the first, but stepping back from the first stays there.
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_EQ(displayedName(), c.displayed) << c.line;
    }
}

TEST_F(PlaylistCommands, ManagerDeletesAndPrunes) {
    run("#plm new b");
    run("#plm new c");
    run("#plm new d");
    run("#plm #2");
    run("#plm del #2");
    EXPECT_EQ(playlistNames(), (Names{"qrbplaylist", "c", "d"}));
    EXPECT_EQ(displayedName(), "c") << "the next playlist is shown";
    run("#plm delete #2-3");
    EXPECT_EQ(playlistNames(), (Names{"qrbplaylist"}));
    addTrack(root(), "gone");
    // The track's file does not exist, so prune drops it and reports one line for the playlist,
    // then a total.
    run("#plm prune");
    const std::vector<std::string> lines = status();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "1 item removed from playlist 'qrbplaylist'");
    EXPECT_EQ(lines.back(), "1 item removed from 1 playlist");
    run("#plm del *");
    EXPECT_TRUE(playlistNames().empty());
    EXPECT_EQ(state->library.displayedPlaylist, -1);
    run("#pl prune");  // nothing displayed: nothing happens
}

TEST_F(PlaylistCommands, SplitSaveWritesARootAndOneFilePerPlaylist) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fill(root(), 2);
    run("#plm new b");
    addTrack(named("b"), "x");
    run("#plm save  " + dir.file("lib.m3u8") + " ");
    EXPECT_EQ(access(dir.file("lib.m3u8").c_str(), F_OK), 0);
    // The second playlist's file takes the given name with "-2" before the extension. Only the
    // presence of the files is checked, not their content.
    EXPECT_EQ(access(dir.file("lib-2.m3u8").c_str(), F_OK), 0);
}

}  // namespace
