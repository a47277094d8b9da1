// A program state with the locks and events the core needs, without a
// display: enough to drive navigation, actions and input dispatch.
#pragma once

#include <gtest/gtest.h>

#include "core/actions.h"
#include "core/app_state.h"
#include "core/pages.h"
#include "platform/platform.h"

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        state = appStateNew();
        ASSERT_NE(state, nullptr);
        state->tickEvent = eventCreate();
        state->frameReadyEvent = eventCreate();
        state->renderMutex = mutexCreate();
        state->overlayTimeMs = 6000;
        state->idleTimeoutMs = 120000;
        state->player = &state->session;
        playerSessionReset(state->player);
        resetHistory(state);
        actionsInstall(state);
        state->running.store(1);
    }
    void TearDown() override {
        killFrameTimer(state);
        for (PageRecord& rec : state->pages) {
            std::free(rec.data);
            std::free(rec.name);
        }
        eventFree(state->tickEvent);
        eventFree(state->frameReadyEvent);
        mutexFree(state->renderMutex);
        appStateFree(state);
    }
    AppState* state = nullptr;
};
