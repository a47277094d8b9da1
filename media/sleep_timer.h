// The sleep timer: after a chosen time the volume fades out over the last
// 30 seconds and playback pauses; the volume then goes back to where it was,
// so the next play is heard. Notices tell the time left when it is set and
// one minute before the end.
//
// The clock is the caller's: every operation takes `nowMs` (sleepTimerNowMs
// in the program), so tests drive it with times of their own. Any thread; the
// timer's own lock is never held while the player is driven.
#pragma once

#include <cstdint>

#include "core/app_state.h"

struct SleepTimer;

constexpr int64_t kSleepFadeMs = 30000;
constexpr int64_t kSleepWarnMs = 60000;
/** The longest time the console takes. */
constexpr int32_t kSleepMaxMinutes = 600;

/** The program's clock for the timer: monotonic milliseconds in 64 bits, so
 *  that a timer set shortly before the 32-bit millisecond tick wraps (every
 *  49.7 days of uptime) still ends. */
uint64_t sleepTimerNowMs();

/** A timer for `state`'s player, off. With `wake`, while the timer is set, a
 *  periodic wake of its own runs sleepTimerTick every second on the
 *  monotonic clock; without, the caller ticks it. Null when memory is short. */
SleepTimer* sleepTimerNew(AppState* state, bool wake);
/** Stops the wake and frees the timer; null is fine. */
void sleepTimerFree(SleepTimer* timer);

/** Sets the timer to end `minutes` from `nowMs` (0 or less: off, putting
 *  back a volume a fade had lowered) and posts the time left. */
void sleepTimerSet(SleepTimer* timer, int32_t minutes, uint64_t nowMs);
/** The minutes the running timer was set to; 0 while off (and once it
 *  paused playback). */
int32_t sleepTimerMinutes(SleepTimer* timer);
/** Milliseconds until the pause; -1 while off. */
int64_t sleepTimerLeftMs(SleepTimer* timer, uint64_t nowMs);
/** Advances the timer to `nowMs`: the one-minute notice, the fade, and at
 *  the end the pause. */
void sleepTimerTick(SleepTimer* timer, uint64_t nowMs);

/** "m:ss" of a duration, as the notices show it. */
void sleepTimerText(int64_t ms, char* text, int size);
