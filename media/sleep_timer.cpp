#include "media/sleep_timer.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "core/play_state.h"
#include "media/player_session.h"
#include "platform/platform.h"
#include "ui/notices.h"

namespace {
constexpr uint32_t kWakePeriodMs = 1000;
}  // namespace

struct SleepTimer {
    AppState* state;
    std::mutex lock;         // guards the fields below
    uint64_t endMs = 0;      // nowMs of the pause; 0 while off
    int32_t minutes = 0;     // what it was set to, while endMs is set
    bool warned = false;     // the one-minute notice was posted
    bool fading = false;     // the fade began: fullVolume holds the volume before it
    int32_t fullVolume = 0;  // -1 when it was muted
    bool wakes = false;      // ticks itself (sleepTimerNew's `wake`)
    uint32_t wake = 0;       // periodic timer id, while set and waking
};

namespace {
void onWake(void* user) {
    sleepTimerTick(static_cast<SleepTimer*>(user), sleepTimerNowMs());
}

// Under the timer's lock: the periodic wake runs only while the timer is
// set, so that an idle player has no thread waking every second for
// nothing. Returns a wake to kill once the lock is released (its callback
// takes the lock), or 0.
uint32_t matchWake(SleepTimer* timer) {
    if (!timer->wakes) return 0;
    if (timer->endMs != 0 && timer->wake == 0) {
        timer->wake = timerStartPeriodic(kWakePeriodMs, onWake, timer);
        if (timer->wake == 0)
            std::fprintf(stderr, "quorbel: the sleep timer cannot start its clock\n");
        return 0;
    }
    if (timer->endMs == 0) {
        const uint32_t stop = timer->wake;
        timer->wake = 0;
        return stop;
    }
    return 0;
}

void postLeft(AppState* state, int64_t ms) {
    char left[32];
    sleepTimerText(ms, left, sizeof left);
    postStatus(&state->ui, "sleep timer: pause in %s", left);
}
}  // namespace

uint64_t sleepTimerNowMs() {
    return platMonotonicNs() / 1000000u;
}

// Rounds up to whole seconds, so time still left never shows as zero: 1 ms gives "0:01", 59001 ms
// gives "1:00", and 0 gives "0:00".
void sleepTimerText(int64_t ms, char* text, int size) {
    const long long seconds = (ms + 999) / 1000;
    std::snprintf(text, static_cast<size_t>(size), "%lld:%02lld", seconds / 60, seconds % 60);
}

SleepTimer* sleepTimerNew(AppState* state, bool wake) {
    SleepTimer* timer = new (std::nothrow) SleepTimer();
    if (timer == nullptr) return nullptr;
    timer->state = state;
    timer->wakes = wake;
    return timer;
}

void sleepTimerFree(SleepTimer* timer) {
    if (timer == nullptr) return;
    uint32_t wake = 0;
    {
        std::lock_guard<std::mutex> hold(timer->lock);
        wake = timer->wake;
        timer->wake = 0;
    }
    if (wake != 0) timerKill(wake);
    delete timer;
}

void sleepTimerSet(SleepTimer* timer, int32_t minutes, uint64_t nowMs) {
    if (timer == nullptr) return;
    int32_t restore = -1;
    uint32_t stop = 0;
    {
        std::lock_guard<std::mutex> hold(timer->lock);
        if (timer->fading) restore = timer->fullVolume;
        timer->fading = false;
        // A timer of a minute or less is told its time when set: the
        // one-minute notice would only repeat it.
        timer->warned = static_cast<int64_t>(minutes) * 60000 <= kSleepWarnMs;
        timer->endMs = minutes > 0 ? nowMs + static_cast<uint64_t>(minutes) * 60000u : 0;
        timer->minutes = minutes > 0 ? minutes : 0;
        stop = matchWake(timer);
    }
    if (stop != 0) timerKill(stop);
    PlayerSession* player = timer->state->player;
    if (restore > 0 && player != nullptr) playerSetVolume(player, restore);
    if (minutes > 0)
        postLeft(timer->state, static_cast<int64_t>(minutes) * 60000);
    else
        postStatus(&timer->state->ui, "sleep timer off");
}

int32_t sleepTimerMinutes(SleepTimer* timer) {
    if (timer == nullptr) return 0;
    std::lock_guard<std::mutex> hold(timer->lock);
    return timer->endMs != 0 ? timer->minutes : 0;
}

int64_t sleepTimerLeftMs(SleepTimer* timer, uint64_t nowMs) {
    if (timer == nullptr) return -1;
    std::lock_guard<std::mutex> hold(timer->lock);
    if (timer->endMs == 0) return -1;
    // The comparison comes first because the unsigned difference would wrap once the end has
    // passed.
    return timer->endMs > nowMs ? static_cast<int64_t>(timer->endMs - nowMs) : 0;
}

void sleepTimerTick(SleepTimer* timer, uint64_t nowMs) {
    if (timer == nullptr) return;
    AppState* state = timer->state;
    PlayerSession* player = state->player;
    if (player == nullptr) return;
    enum { kNothing, kWarn, kFade, kPause } step = kNothing;
    int64_t left = 0;
    int32_t full = 0;
    uint32_t stop = 0;
    {
        std::lock_guard<std::mutex> hold(timer->lock);
        if (timer->endMs != 0) {
            left = timer->endMs > nowMs ? static_cast<int64_t>(timer->endMs - nowMs) : 0;
            if (left == 0) {
                step = kPause;
                full = timer->fading ? timer->fullVolume : 0;
                timer->endMs = 0;
                timer->fading = false;
            } else if (left <= kSleepFadeMs) {
                step = kFade;
                if (!timer->fading) timer->fullVolume = player->volume.load();
                timer->fading = true;
                full = timer->fullVolume;
            } else if (left <= kSleepWarnMs && !timer->warned) {
                step = kWarn;
                timer->warned = true;
            }
        }
        stop = matchWake(timer);  // off, or the pause just came
    }
    if (stop != 0) timerKill(stop);
    switch (step) {
        case kNothing:
            break;
        case kWarn:
            postLeft(state, left);
            break;
        case kFade:
            // Muted (-1) stays muted; else the volume falls in step with the time left.
            if (full > 0 && player->playState.load() == kPlayPlaying)
                playerSetVolume(player, static_cast<int>(full * left / kSleepFadeMs));
            break;
        case kPause:
            if (player->playState.load() == kPlayPlaying) playerTogglePause(player);
            // Paused, the old volume is silent; the next play is heard again.
            if (full > 0) playerSetVolume(player, full);
            postStatus(&state->ui, "sleep timer: paused");
            break;
    }
}
