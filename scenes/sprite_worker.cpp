#include "scenes/sprite_worker.h"

#include <atomic>
#include <new>

#include "platform/platform.h"

struct SpriteWorker {
    PlatThread* thread;
    PlatEvent* go;    // a job is waiting, or the thread is to end
    PlatEvent* done;  // the job is done
    SpriteJob job;
    bool busy;  // a job was begun and not yet finished (the caller's side)
    std::atomic<bool> quit;
};

namespace {
void runJob(const SpriteJob* job) {
    spritesAddRows(job->sprites, job->count, &job->texture, &job->depths, job->frame, job->low,
                   job->high);
}

void workerMain(void* arg) {
    SpriteWorker* worker = static_cast<SpriteWorker*>(arg);
    for (;;) {
        eventWait(worker->go, -1);
        if (worker->quit.load()) return;
        runJob(&worker->job);
        eventSet(worker->done);
    }
}

void workerFree(SpriteWorker* worker) {
    eventFree(worker->go);
    eventFree(worker->done);
    delete worker;
}
}  // namespace

SpriteWorker* spriteWorkerStart() {
    SpriteWorker* worker = new (std::nothrow) SpriteWorker();
    if (worker == nullptr) return nullptr;
    worker->go = eventCreate();
    worker->done = eventCreate();
    if (worker->go != nullptr && worker->done != nullptr)
        worker->thread = threadStart(workerMain, worker, "qrb-sprites");
    if (worker->thread == nullptr) {
        workerFree(worker);
        return nullptr;
    }
    return worker;
}

void spriteWorkerBegin(SpriteWorker* worker, const SpriteJob* job) {
    if (worker == nullptr) {
        runJob(job);
        return;
    }
    spriteWorkerFinish(worker);
    worker->job = *job;
    worker->busy = true;
    eventSet(worker->go);
}

void spriteWorkerFinish(SpriteWorker* worker) {
    if (worker == nullptr || !worker->busy) return;
    eventWait(worker->done, -1);
    worker->busy = false;
}

void spriteWorkerStop(SpriteWorker* worker) {
    if (worker == nullptr) return;
    spriteWorkerFinish(worker);
    worker->quit.store(true);
    eventSet(worker->go);
    threadJoin(worker->thread);
    workerFree(worker);
}
