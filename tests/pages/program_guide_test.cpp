// The Program guide page and the programmes playlist with a fixed guide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "media/media_actions.h"
#include "media/stream_info.h"
#include "page_fixture.h"
#include "pages/program_guide_page.h"
#include "playlist/library.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"

namespace {

// Local time, so that the texts read the same in every time zone.
int64_t localTime(int year, int month, int day, int hour, int minute) {
    // The fields of tm are offsets: the year counts from 1900 and the month from 0, so March 2026
    // goes in as 126 and 2. Seconds stay 0 from the initialiser.
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // -1 lets mktime work out whether summer time applies on that date. The zero from the
    // initialiser would state that it does not, and the hour would shift in zones where it does.
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

// Name and text are heap copies owned by the event, so literals can be passed in and the finished
// list can still be handed to freeGuide.
GuideEvent event(int64_t start, int duration, const char* name, const char* text) {
    return GuideEvent{start, duration, strdup(name), strdup(text), nullptr};
}

// Two programmes as libvlc names them, with two events each.
void fillGuide(GuideState* guide) {
    guide->count = 2;
    // calloc leaves each programme's number at 0 and its current event null, the state before
    // anything is known to be on air.
    guide->list = static_cast<GuideProgramme*>(std::calloc(2, sizeof(GuideProgramme)));
    const char* names[] = {"News [Network 5]", "Films [Network 7]"};
    for (int p = 0; p < 2; ++p) {
        GuideProgramme& g = guide->list[p];
        g.name = strdup(names[p]);
        g.eventCount = 2;
        g.events = static_cast<GuideEvent*>(std::calloc(2, sizeof(GuideEvent)));
        // 5400 seconds from 20:00 end at 21:30, exactly where the second event starts. Only this
        // first event is named differently in the two programmes; "Weather" occurs in both, which
        // the selection test relies on.
        g.events[0] = event(localTime(2026, 3, 6, 20, 0), 5400, p == 0 ? "Evening news" : "Film",
                            "Headlines of the day");
        g.events[1] = event(localTime(2026, 3, 6, 21, 30), 1800, "Weather", "Tomorrow's weather");
    }
}

TEST(GuideSelect, NumbersComeFromTheNamesAndTheEventOnAirIsFoundByName) {
    GuideState guide{};
    fillGuide(&guide);
    char plain[] = "Plain";
    // The second name is swapped for one without a bracketed part. The new name must come from the
    // heap like the old one, because the list is freed as a whole at the end.
    char* kept = guide.list[1].name;
    guide.list[1].name = strdup(plain);
    std::free(kept);
    // Selecting also cuts each name at its bracket and takes the number from inside: "News
    // [Network 5]" becomes "News ", trailing space kept, with number 5. "Plain" has no bracket and
    // gets 0. Both programmes have "Weather" as event 1, and the first one wins.
    guideSelect(&guide, "Weather");
    EXPECT_STREQ(guide.list[0].name, "News ");
    EXPECT_EQ(guide.list[0].number, 5);
    EXPECT_STREQ(guide.list[1].name, "Plain");
    EXPECT_EQ(guide.list[1].number, 0);
    EXPECT_EQ(guide.selectedProgramme, 0);
    EXPECT_EQ(guide.selectedEvent, 1);

    // A programme whose event on air has another name is passed over.
    guide.list[0].current = static_cast<GuideEvent*>(std::calloc(1, sizeof(GuideEvent)));
    guide.list[0].current->name = strdup("Evening news");
    // Programme 0 now has "Evening news" on air, so its own "Weather" no longer counts. Programme
    // 1 has no current event and is still matched through its event list, giving programme 1,
    // event 1.
    guideSelect(&guide, "Weather");
    EXPECT_EQ(guide.selectedProgramme, 1);
    EXPECT_EQ(guide.selectedEvent, 1);

    // With two programmes of two events each, index 2 is the first one out of range in either
    // position, and each yields null.
    EXPECT_EQ(copyGuideEvent(guide.list, guide.count, 2, 0), nullptr);
    EXPECT_EQ(copyGuideEvent(guide.list, guide.count, 0, 2), nullptr);
    GuideEvent* copy = copyGuideEvent(guide.list, guide.count, 1, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "Film");
    // The copy is released separately from the list, so it must not share its strings with the
    // list's event.
    freeGuideEvent(copy);
    freeGuide(guide.list, guide.count);
}

TEST(GuideEventTimes, StartEndAndDurationInLocalTime) {
    // 5400 seconds are 1 h 30 m, which takes 20:00 to 21:30. The null name and text play no part
    // in the times.
    GuideEvent e{localTime(2026, 3, 6, 20, 0), 5400, nullptr, nullptr, nullptr};
    char text[256];
    guideEventTimes(&e, text, sizeof text);
    char day[64];
    const time_t t = static_cast<time_t>(e.start);
    struct tm local {};
    localtime_r(&t, &local);
    // Weekday and month names depend on the locale, so the expected day is formatted here and not
    // written out as a literal.
    std::strftime(day, sizeof day, "%a %d %b", &local);
    EXPECT_EQ(std::string(text), std::string(day) + " 20:00  -  21:30  (01h 30m)");
}

class GuidePage : public PageFixture {
protected:
    void beforeOpen() override {
        for (PageId id = 0; id < kPageCount; ++id) stubPage(state, id);
    }
    // A reference to the player's own guide, so that what a test fills in is what the page shows.
    GuideState& guide() { return state->player->info.guide; }
};

TEST_F(GuidePage, ShowsOneEventAndStepsThroughProgrammesAndEvents) {
    fillGuide(&guide());
    guideSelect(&guide(), "Evening news");
    // This page is shown first so that the tap outside the buttons at the end of the test has a
    // page to go back to.
    showPage(state, kPageAccess);
    showPage(state, kPageProgramGuide);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "program_guide_page"));
    const ControlList* list = controlListOf(&state->ui, kPageProgramGuide);
    EXPECT_TRUE(isControlEnabled(list, kGuideUp));
    EXPECT_TRUE(isControlEnabled(list, kGuidePlaylist));
    EXPECT_FALSE(isControlEnabled(list, kGuideSubtitles));

    ProgramGuideData* d = static_cast<ProgramGuideData*>(pageData(state, kPageProgramGuide));
    const Control& right = list->controls[kGuideRight];
    const Control& down = list->controls[kGuideDown];
    // From programme 0, event 0: right goes to event 1, right again wraps to event 0, down goes to
    // programme 1, and down again stays there. Events wrap around while programmes stop at the
    // end.
    const struct {
        const Control* arrow;
        int programme, event;
    } steps[] = {{&right, 0, 1}, {&right, 0, 0}, {&down, 1, 0}, {&down, 1, 0}};
    for (const auto& step : steps) {
        tap(controlX(step.arrow) + 3, controlY(step.arrow) + 3);
        renderTurn();  // the render clamps and wraps
        EXPECT_EQ(d->programmeIndex, step.programme);
        EXPECT_EQ(d->eventIndex, step.event);
    }
    tap(160, 120);  // outside the buttons: back
    EXPECT_EQ(currentPage(state), kPageAccess);
}

TEST_F(GuidePage, OneProgrammeHidesTheProgrammeArrowsAndThePlaylistButton) {
    fillGuide(&guide());
    guide().count = 1;
    showPage(state, kPageProgramGuide);
    renderTurn();
    const ControlList* list = controlListOf(&state->ui, kPageProgramGuide);
    for (int id : {kGuideUp, kGuideDown, kGuidePlaylist}) EXPECT_FALSE(isControlEnabled(list, id));
    // The list still holds two programmes, so the real count is put back before the guide is
    // released.
    guide().count = 2;
}

class GuidePlaylist : public GuidePage {
protected:
    void beforeOpen() override {
        // The base version must still run, or the pages would not be stubbed for this fixture.
        GuidePage::beforeOpen();
        state->library.playlists = playlistManagerNew();
        state->library.tagStore = tagStoreNew();
        libraryCreateRoot(state->library.playlists);
        state->library.playingPlaylist = 0;
    }
    void TearDown() override {
        // Both pointers are taken out of state before the base teardown and freed after it, so the
        // library outlives the pages that refer to it.
        PlaylistManager* manager = state->library.playlists;
        TrackTagStore* store = state->library.tagStore;
        PageFixture::TearDown();
        playlistManagerFree(manager);
        tagStoreFree(store);
    }
};

TEST_F(GuidePlaylist, ProgrammesBecomeAPlaylistNamedAfterThePublisher) {
    Playlist* root = playlistManagerGet(state->library.playlists, 0);
    const char* mux = "dvb-t://frequency=506000000";
    const int at = playlistAdd(root, mux);
    ASSERT_GE(at, 0);
    playlistSetOptions(root, at, "<dvb-bandwidth=8>", true);
    // Together with playingPlaylist 0 this makes the mux the playing entry, whose path and options
    // the new entries are built from.
    root->view->playing = at;
    tagAdd(state->library.tagStore, mux, kTagPublisher, "Network", true);
    fillGuide(&guide());
    // Needed for the numbers: "Films [Network 7]" gets its 7 here, which ends up as program=7 in
    // the path.
    guideSelect(&guide(), "");
    state->player->spuCurrent = 0;

    programsToPlaylist(state);
    Playlist* made = playlistManagerFind(state->library.playlists, "Network");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(state->library.displayedPlaylist,
              playlistManagerIndexOf(state->library.playlists, made));
    EXPECT_EQ(currentPage(state), kPagePlaylist);
    ASSERT_EQ(playlistGetCount(made), 2);
    char path[kTextMax], title[kTextMax], position[16];
    playlistGetPath(made, 1, path, sizeof path);
    // Entry 1 is the second programme. The mux's own option comes first and the added ones join it
    // inside the same pair of angle brackets.
    EXPECT_STREQ(path, "dvb-t://frequency=506000000 <dvb-bandwidth=8,no-spu,program=7>");
    playlistGetTitle(made, 1, title, sizeof title);
    EXPECT_STREQ(title, "Films ");
    // The tag is looked up by the full path, options included, which keeps programmes on the same
    // frequency apart. Positions count from 1, so entry 1 has "2".
    tagGetByPath(state->library.tagStore, path, kTagPosition, position, sizeof position);
    EXPECT_STREQ(position, "2");

    // Again: the same playlist, emptied first.
    programsToPlaylist(state);
    EXPECT_EQ(playlistGetCount(made), 2);
}

}  // namespace
