// The controls as the core drives them: the press highlight's end through
// the action table, and the press filter's test of drag controls.
#include "core/main_loop.h"
#include "page_fixture.h"
#include "ui/controls.h"

namespace {

// The browser page is a stub here, so what happens to an event is decided by the single control
// each test creates, not by the page's own buttons.
class ControlsWiring : public PageFixture {
protected:
    void beforeOpen() override { stubPage(state, kPageBrowser, true); }
    // Builds a fresh list with one 16 x 20 control at (10, 10); a repeat of 1 makes it a drag
    // control. The caller destroys the list, also before calling this a second time.
    Control* browserControl(int repeat) {
        createControlList(&state->ui, kPageBrowser, 1);
        Control* c = controlAt(&state->ui, kPageBrowser, 0);
        loadControlImages(&state->ui, c, "down.png", "downhl.png");  // 16 x 20
        setControl(c, 0, 1, repeat, 0,
                   [](InputEvent*, Control*, int32_t, int32_t, AppState*) { return 0; });
        moveControl(c, 10, 10);
        return c;
    }
    int32_t drag(int x, int y) {
        InputEvent ev{};
        ev.x = x;
        ev.y = y;
        ev.interval = 10;
        return dispatchInput(&ev, kEventDrag, state);
    }
};

TEST_F(ControlsWiring, TheHighlightEndsWhenItsActionRuns200MsLater) {
    Control* c = browserControl(0);
    ASSERT_NE(c->highlight, nullptr);
    InputEvent ev{};
    ev.x = 12;
    ev.y = 12;
    const uint32_t before = nowMs(state);
    ASSERT_EQ(
        dispatchToControls(controlListOf(&state->ui, kPageBrowser), &state->ui, &ev, kEventPress),
        1);
    EXPECT_EQ(c->image.load(), c->highlight);
    // The press came at or after the first reading, so its action cannot be due at before + 199.
    runDueActions(state, before + 199);
    EXPECT_EQ(c->image.load(), c->highlight);
    // Read again after the press, so adding 200 reaches the deadline however long the steps above
    // took.
    runDueActions(state, nowMs(state) + 200);
    EXPECT_EQ(c->image.load(), c->normal);
    destroyControlList(&state->ui, kPageBrowser);
}

TEST_F(ControlsWiring, DragsOnThePageReachItOnlyOverADragControl) {
    browserControl(1);
    showPage(state, kPageBrowser);
    InputEvent press{};
    press.x = 10;
    press.y = 10;
    press.interval = 1000;
    dispatchInput(&press, kEventPress, state);
    // The far edges count as inside: 10 + 16 = 26 and 10 + 20 = 30 still hit, while x = 27 misses.
    EXPECT_EQ(drag(26, 30), 1);  // the inclusive corner of the 16 x 20 image
    EXPECT_EQ(drag(27, 30), -2);
    destroyControlList(&state->ui, kPageBrowser);
    browserControl(0);
    EXPECT_EQ(drag(12, 12), -2);  // no Repeat: not a drag control
    destroyControlList(&state->ui, kPageBrowser);
}

}  // namespace
