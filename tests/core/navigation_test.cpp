/*
 * Checks the page history, overlays, the page registry and notifications. Showing a page adds an
 * entry that carries its own overlay, and going back returns to the entry before it with that
 * overlay intact. The media control page also arms a timed action, which runDueActions later
 * carries out to leave the page. Notification callbacks add to one file-level counter, which its
 * test clears before subscribing.
 */
#include <vector>

#include "app/page_table.h"
#include "core_fixture.h"

namespace {

using Navigation = CoreFixture;

TEST_F(Navigation, StartsOnVideoWithNoOverlay) {
    EXPECT_EQ(currentPage(state), kPageVideo);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    // With a single entry in the history, the previous page is the current one.
    EXPECT_EQ(previousPage(state), kPageVideo);
}

TEST_F(Navigation, ShowPageAndGoBackWalkTheHistory) {
    showPage(state, kPageAccess);
    showPage(state, kPageBrowser);
    EXPECT_EQ(currentPage(state), kPageBrowser);
    EXPECT_EQ(previousPage(state), kPageAccess);
    goBack(state);
    EXPECT_EQ(currentPage(state), kPageAccess);
    goBack(state);
    EXPECT_EQ(currentPage(state), kPageVideo);
    goBack(state);  // past the start: stays on the oldest entry
    EXPECT_EQ(currentPage(state), kPageVideo);
}

TEST_F(Navigation, SixteenPagesThenSixteenBacksEndOnTheOldestSurvivor) {
    // Pages 2..17: the first one shown falls out once sixteen more arrive.
    for (PageId p = 2; p < 2 + 16; ++p) showPage(state, p);
    // seen[i] is the page after i + 1 steps back from 17, so seen[0] is 16 and seen[14], the
    // fifteenth step, is 2.
    std::vector<PageId> seen;
    for (int i = 0; i < 16; ++i) {
        goBack(state);
        seen.push_back(currentPage(state));
    }
    // Going back shows 16, 15, ..., 2 and then keeps repeating the oldest.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(seen[i], 16 - i) << i;
    EXPECT_EQ(seen[14], 2);
    // The sixteenth step finds nothing older than 2, because the sixteen pages shown have pushed
    // the starting page out.
    EXPECT_EQ(seen[15], 2);
}

TEST_F(Navigation, OverlayBelongsToTheCurrentEntry) {
    showPage(state, kPageAccess);
    setOverlay(state, kPageExit);
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageExit);
    // Closing the overlay is a change to the current entry, so the page under it stays.
    setOverlay(state, kPageNone);
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    // A new page comes without an overlay; going back restores the old pair.
    setOverlay(state, kPageExit);
    showPage(state, kPageBrowser);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    goBack(state);
    EXPECT_EQ(currentOverlay(state), kPageExit);
}

TEST_F(Navigation, ShowingTheMediaControlAgainOnlyRenewsItsTimeout) {
    showPage(state, kPagePrimaryControl);
    // Held by reference, so the checks after the second show read the slot as it was rearmed.
    ActionSlot& timeout = state->actions[kActionOverlayTimeout];
    EXPECT_EQ(timeout.pendingCount.load(), 1);
    const uint64_t firstDue = timeout.dueTime.load();
    EXPECT_GE(firstDue, 6000u);
    showPage(state, kPagePrimaryControl);
    EXPECT_EQ(timeout.pendingCount.load(), 1) << "arming sets the count, it does not add";
    // Equality is allowed because both shows can fall within the same clock tick.
    EXPECT_GE(timeout.dueTime.load(), firstDue);
    EXPECT_EQ(currentPage(state), kPagePrimaryControl);
    EXPECT_EQ(previousPage(state), kPageVideo) << "history unchanged by the second show";
    EXPECT_EQ(eventWait(state->loop.tickEvent, 0), 1) << "showing the controls wakes the loop";
}

TEST_F(Navigation, GoingBackOntoTheMediaControlRearmsItsTimeout) {
    showPage(state, kPagePrimaryControl);
    showPage(state, kPageAccess);
    // Clears what the first show armed, so the count of 1 below can only come from goBack.
    state->actions[kActionOverlayTimeout].pendingCount.store(0);
    // With no delay the action is due as soon as it is armed, and the test can run it without
    // sleeping.
    state->timing.overlayTimeMs = 0;
    goBack(state);
    EXPECT_EQ(currentPage(state), kPagePrimaryControl);
    EXPECT_EQ(state->actions[kActionOverlayTimeout].pendingCount.load(), 1);
    EXPECT_EQ(eventWait(state->video.frameReadyEvent, 0), 1) << "a zero timeout is due at once";
    // The timeout then drops the panel back to the video.
    runDueActions(state, nowMs(state));
    EXPECT_EQ(currentPage(state), kPageVideo);
}

TEST_F(Navigation, RegistryLooksUpByIdNotPosition) {
    ASSERT_EQ(registerPage(state, "Video", kPageVideo, nullptr, nullptr, nullptr, nullptr, 0,
                           nullptr, state),
              1);
    ASSERT_EQ(registerPage(state, "Browser", kPageBrowser, nullptr, nullptr, nullptr, nullptr, 64,
                           nullptr, state),
              1);
    EXPECT_EQ(pageData(state, kPageVideo), nullptr) << "the video page has no private block";
    ASSERT_NE(pageData(state, kPageBrowser), nullptr);
    // Byte 63 is the last of the 64 requested at registration, and it starts out as zero.
    EXPECT_EQ(static_cast<unsigned char*>(pageData(state, kPageBrowser))[63], 0);
    // A page not yet registered gives null too, so null alone does not tell it from a page without
    // a private block.
    EXPECT_EQ(pageData(state, kPageClock), nullptr);
    // A page without a name is refused and takes no slot: the loop below still fits in all the
    // remaining ones.
    EXPECT_EQ(registerPage(state, nullptr, kPageClock, nullptr, nullptr, nullptr, nullptr, 0,
                           nullptr, state),
              0);
    // Starts at 2 because two slots are already taken, and fills the table to exactly kPageCount
    // entries.
    for (int i = 2; i < kPageCount; ++i)
        EXPECT_EQ(
            registerPage(state, "x", i, nullptr, nullptr, nullptr, nullptr, 0, nullptr, state), 1);
    EXPECT_EQ(registerPage(state, "one too many", 5, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                           state),
              0);
}

TEST_F(Navigation, AllPagesRegisterInTableOrder) {
    ASSERT_EQ(pagesRegisterAll(state, nullptr), kPageCount);
    // Ids by table position. Positions 4 to 12 are shuffled, so pages[4] holds id 11 and pages[12]
    // holds id 5; elsewhere position and id agree.
    const PageId order[kPageCount] = {0,  1, 2,  3,  11, 12, 4,  7,  8,  9,  6,
                                      10, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    for (int i = 0; i < kPageCount; ++i) EXPECT_EQ(state->pages[i].id, order[i]) << i;
    EXPECT_STREQ(state->pages[4].name, "Playlist");
    EXPECT_STREQ(state->pages[9].name, "Exit ctrl");
    EXPECT_STREQ(state->pages[17].name, "Codec and ES info");
}

}  // namespace

namespace {

int gHeard = 0;
// A subscription with a context counts tenfold, so the total shows who was called: index 2 adds 2
// without a context and 20 with one.
void hear(AppState*, const Notification& note, void* context) {
    gHeard += note.index * (context != nullptr ? 10 : 1);
}

// Subscribers hear the notes of their kind until they leave; the list has
// room for kNotifySubscriberCount; navigation requests are carried out by
// the core before anyone hears of them.
TEST_F(Navigation, NotesReachTheirSubscribersAndNavigationRequestsAreCarriedOut) {
    gHeard = 0;
    int marker = 0;
    ASSERT_TRUE(notifySubscribe(state, kNotifyPlayingTrack, hear, nullptr));
    ASSERT_TRUE(notifySubscribe(state, kNotifyPlayingTrack, hear, &marker));
    ASSERT_TRUE(notifySubscribe(state, kNotifyTrackDetails, hear, nullptr));
    notifyPlayingTrack(state, nullptr, 2);
    EXPECT_EQ(gHeard, 2 + 20);
    // The context is part of the match: only the subscription with the marker leaves, and the next
    // note adds 1, not 11.
    notifyUnsubscribe(state, kNotifyPlayingTrack, hear, &marker);
    notifyPlayingTrack(state, nullptr, 1);
    EXPECT_EQ(gHeard, 22 + 1);
    notifyUnsubscribe(state, kNotifyPlayingTrack, hear, nullptr);
    notifyUnsubscribe(state, kNotifyTrackDetails, hear, nullptr);
    notifyPlayingTrack(state, nullptr, 5);
    EXPECT_EQ(gHeard, 23);

    // Identical subscriptions are accepted and each takes a slot, so the same callback can fill
    // the list.
    for (int i = 0; i < kNotifySubscriberCount; ++i)
        EXPECT_TRUE(notifySubscribe(state, kNotifyTrackDetails, hear, nullptr)) << i;
    EXPECT_FALSE(notifySubscribe(state, kNotifyTrackDetails, hear, nullptr));
    for (int i = 0; i < kNotifySubscriberCount; ++i)
        notifyUnsubscribe(state, kNotifyTrackDetails, hear, nullptr);

    // The page changes within the call itself; no loop turn is needed.
    notifyShowPage(state, kPageClock);
    EXPECT_EQ(currentPage(state), kPageClock);
    setOverlay(state, kPageMeta);
    notifyCloseOverlay(state);
    EXPECT_EQ(currentOverlay(state), kPageNone);
}

}  // namespace
