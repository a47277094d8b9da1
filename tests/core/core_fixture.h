// A program state with the locks and events the core needs, without a
// display: enough to drive navigation, actions and input dispatch.
#pragma once

#include <gtest/gtest.h>

#include "app/handlers.h"
#include "core/actions.h"
#include "core/app_state.h"
#include "core/pages.h"
#include "core/settings_apply.h"
#include "input/input_queue.h"
#include "media/player_session.h"
#include "platform/platform.h"

// Derived fixtures call this SetUp before their own and this TearDown after it, because state
// exists only between the two.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        state = appStateNew();
        // Asserted, as everything below writes through state.
        ASSERT_NE(state, nullptr);
        state->loop.tickEvent = eventCreate();
        state->video.frameReadyEvent = eventCreate();
        state->renderMutex = mutexCreate();
        settingsSetDefaults(state);
        state->player = playerSessionNew();
        playerSessionReset(state->player);
        resetHistory(state);
        appInstallHandlers(state);
        state->loop.running.store(1);
    }
    void TearDown() override {
        // The timer goes first, so that it cannot signal the tick event after that has been freed.
        killFrameTimer(state);
        for (PageRecord& rec : state->pages) {
            // Registered pages hold their data and name as plain allocations. Entries never used
            // hold null, which free accepts.
            std::free(rec.data);
            std::free(rec.name);
        }
        eventFree(state->loop.tickEvent);
        eventFree(state->video.frameReadyEvent);
        mutexFree(state->renderMutex);
        playerSessionFree(state->player);
        inputQueueFree(state->threads.queue);
        // Last, because the calls above still read their handles from state.
        appStateFree(state);
    }
    AppState* state = nullptr;
};
