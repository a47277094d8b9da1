#include "scenes/sprite_worker.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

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
    std::vector<Sprite> bandSprites[kBands];  // the job's sprites that reach into each band
    bool busy;                  // a job was begun and not yet finished (the caller's side)
    std::atomic<int> nextBand;  // the first band nobody has taken
    std::atomic<bool> quit;
};

namespace {
int bandLow(const SpriteJob& job, int band) {
    return job.frame->height * band / kBands;
}

// Adds bands until none is left.
void takeBands(SpriteWorker* worker) {
    const SpriteJob& job = worker->job;
    for (int band = worker->nextBand.fetch_add(1); band < kBands;
         band = worker->nextBand.fetch_add(1)) {
        const std::vector<Sprite>& sprites = worker->bandSprites[band];
        spritesAddRows(sprites.data(), static_cast<int>(sprites.size()), &job.texture, &job.depths,
                       job.frame, bandLow(job, band), bandLow(job, band + 1));
    }
}

// Notes each sprite in the bands its rows reach into (a pixel row belongs to
// a sprite when its centre is inside), so that a band looks at its own.
void sortIntoBands(SpriteWorker* worker) {
    const SpriteJob& job = worker->job;
    for (std::vector<Sprite>& band : worker->bandSprites) band.clear();
    const int height = job.frame->height;
    if (height <= 0) return;
    for (int i = 0; i < job.count; ++i) {
        const Sprite& s = job.sprites[i];
        if (!(s.top > s.bottom)) continue;
        // Bands of the rows whose centres lie from bottom to top.
        const float low = std::max(s.bottom - 0.5f, 0.0f);
        const float high = std::min(s.top - 0.5f, static_cast<float>(height - 1));
        if (!(high >= low)) continue;
        const int first = std::min(static_cast<int>(low) * kBands / height, kBands - 1);
        const int last = std::min(static_cast<int>(high) * kBands / height + 1, kBands - 1);
        for (int band = first; band <= last; ++band) worker->bandSprites[band].push_back(s);
    }
}

void threadMain(void* arg) {
    const ThreadStart* start = static_cast<ThreadStart*>(arg);
    SpriteWorker* worker = start->worker;
    for (;;) {
        eventWait(worker->go[start->index], -1);
        if (worker->quit.load()) return;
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
    sortIntoBands(worker);
    worker->busy = true;
    worker->nextBand.store(0);
    for (int i = 0; i < worker->threadCount; ++i) eventSet(worker->go[i]);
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
