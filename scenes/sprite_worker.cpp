#include "scenes/sprite_worker.h"

#include <atomic>
#include <new>

#include "platform/platform.h"

namespace {
constexpr int kMaxThreads = 4;
constexpr int kBands = 16;  // small enough for uneven bands to even out
}  // namespace

struct SpriteWorker;
struct ThreadStart {
    SpriteWorker* worker;
    int index;
};

struct SpriteWorker {
    int threadCount;
    ThreadStart starts[kMaxThreads];  // what each thread is given
    PlatThread* threads[kMaxThreads];
    PlatEvent* go[kMaxThreads];    // a job is waiting, or the thread is to end
    PlatEvent* done[kMaxThreads];  // the thread has no band left
    SpriteJob job;
    bool busy;                  // a job was begun and not yet finished (the caller's side)
    std::atomic<int> nextBand;  // the first band nobody has taken
    std::atomic<bool> quit;
};

namespace {
int bandLow(const SpriteJob& job, int band) {
    return job.frame->height * band / kBands;
}

// Adds bands until none is left. Each band passes over every sprite, which
// spares the caller sorting them into bands before the threads can start.
void takeBands(SpriteWorker* worker) {
    const SpriteJob& job = worker->job;
    for (int band = worker->nextBand.fetch_add(1); band < kBands;
         band = worker->nextBand.fetch_add(1)) {
        spritesAddRows(job.sprites, job.count, &job.texture, &job.depths, job.frame,
                       bandLow(job, band), bandLow(job, band + 1));
    }
}

void threadMain(void* arg) {
    const ThreadStart* start = static_cast<ThreadStart*>(arg);
    SpriteWorker* worker = start->worker;
    for (;;) {
        eventWait(worker->go[start->index], -1);
        if (worker->quit.load()) return;
        // The caller wakes the first thread alone; waking a thread takes a
        // while here, so each wakes the next and the caller goes on.
        if (start->index + 1 < worker->threadCount) eventSet(worker->go[start->index + 1]);
        takeBands(worker);
        eventSet(worker->done[start->index]);
    }
}

void workerFree(SpriteWorker* worker) {
    for (int i = 0; i < kMaxThreads; ++i) {
        eventFree(worker->go[i]);
        eventFree(worker->done[i]);
    }
    delete worker;
}
}  // namespace

SpriteWorker* spriteWorkerStart(int threads) {
    SpriteWorker* worker = new (std::nothrow) SpriteWorker();
    if (worker == nullptr) return nullptr;
    worker->nextBand.store(kBands);
    const int wanted = threads < kMaxThreads ? threads : kMaxThreads;
    for (int i = 0; i < wanted; ++i) {
        worker->go[i] = eventCreate();
        worker->done[i] = eventCreate();
        if (worker->go[i] == nullptr || worker->done[i] == nullptr) break;
        worker->starts[i] = {worker, i};
        worker->threads[i] = threadStart(threadMain, &worker->starts[i], "qrb-sprites");
        if (worker->threads[i] == nullptr) break;
        worker->threadCount = i + 1;
    }
    return worker;
}

void spriteWorkerBegin(SpriteWorker* worker, const SpriteJob* job) {
    if (worker == nullptr) {
        spritesAdd(job->sprites, job->count, &job->texture, &job->depths, job->frame);
        return;
    }
    spriteWorkerFinish(worker);
    worker->job = *job;
    if (job->frame == nullptr || job->frame->pixels == nullptr) return;
    worker->busy = true;
    worker->nextBand.store(0);
    if (worker->threadCount > 0) eventSet(worker->go[0]);
}

void spriteWorkerFinish(SpriteWorker* worker) {
    if (worker == nullptr || !worker->busy) return;
    takeBands(worker);
    for (int i = 0; i < worker->threadCount; ++i) eventWait(worker->done[i], -1);
    worker->busy = false;
}

void spriteWorkerStop(SpriteWorker* worker) {
    if (worker == nullptr) return;
    spriteWorkerFinish(worker);
    worker->quit.store(true);
    for (int i = 0; i < worker->threadCount; ++i) {
        eventSet(worker->go[i]);
        threadJoin(worker->threads[i]);
    }
    workerFree(worker);
}
