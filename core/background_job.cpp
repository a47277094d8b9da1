/*
 * Runs long work on separate threads, at most one job of each kind at a time. backgroundJobStart
 * claims the kind's slot under the lock, starts runJob and stores the thread handle; runJob does
 * the work, clears the running mark and wakes the main loop. A finished job's handle stays in its
 * slot until the next start of that kind or backgroundJobsStop takes it out to join it.
 */
#include "core/background_job.h"

#include <new>

#include "platform/platform.h"

static_assert(kJobKinds <= kBackgroundJobSlots, "a slot for every kind of job");

namespace {
struct Job {
    AppState* state;
    BackgroundJobKind kind;
    BackgroundJobFn fn;
    BackgroundJobArgs args;
};

const char* const kThreadNames[kJobKinds] = {"qrb-lengths", "qrb-plload"};

void runJob(void* arg) {
    Job* job = static_cast<Job*>(arg);
    job->fn(job->state, job->args);
    BackgroundJobSlots& jobs = job->state->jobs;
    {
        std::lock_guard<std::mutex> g(jobs.lock);
        jobs.running[job->kind] = false;
    }
    // The main loop shows what the job left.
    eventSet(job->state->loop.tickEvent);
    delete job;
}
}  // namespace

bool backgroundJobStart(AppState* state, BackgroundJobKind kind, BackgroundJobFn fn,
                        const BackgroundJobArgs& args) {
    if (kind < 0 || kind >= kJobKinds || fn == nullptr) return false;
    Job* job = new (std::nothrow) Job{state, kind, fn, args};
    if (job == nullptr) return false;
    BackgroundJobSlots& jobs = state->jobs;
    std::unique_lock<std::mutex> g(jobs.lock);
    if (jobs.closed || jobs.running[kind]) {
        g.unlock();
        delete job;
        return false;
    }
    jobs.running[kind] = true;
    // The last job of this kind has ended (or is about to): its thread goes.
    PlatThread* ended = jobs.threads[kind];
    jobs.threads[kind] = nullptr;
    g.unlock();
    // Joined with the lock released, so that the other kind's job and backgroundJobRunning need
    // not wait; the running mark set above keeps a second start of this kind out meanwhile.
    threadJoin(ended);
    PlatThread* thread = threadStart(runJob, job, kThreadNames[kind]);
    if (thread == nullptr) {
        // Without a thread the work is done before this returns, and runJob itself clears the mark
        // and frees the job.
        runJob(job);
        return true;
    }
    g.lock();
    jobs.threads[kind] = thread;
    return true;
}

bool backgroundJobRunning(AppState* state, BackgroundJobKind kind) {
    if (kind < 0 || kind >= kJobKinds) return false;
    std::lock_guard<std::mutex> g(state->jobs.lock);
    return state->jobs.running[kind];
}

void backgroundJobsStop(AppState* state) {
    BackgroundJobSlots& jobs = state->jobs;
    for (int kind = 0; kind < kJobKinds; ++kind) {
        PlatThread* thread = nullptr;
        for (;;) {
            {
                std::lock_guard<std::mutex> g(jobs.lock);
                jobs.closed = true;
                // A job that is starting has no thread handle yet.
                if (!jobs.running[kind] || jobs.threads[kind] != nullptr) {
                    thread = jobs.threads[kind];
                    jobs.threads[kind] = nullptr;
                    break;
                }
            }
            // The lock is free during the sleep, so that backgroundJobStart can store the handle
            // or runJob can clear the mark.
            platSleepMs(1);
        }
        threadJoin(thread);
    }
}
