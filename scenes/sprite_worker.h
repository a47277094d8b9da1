// A thread of its own that adds sprites to a picture while the caller goes
// on with the next one: the sprites of a picture read back a turn late are
// added while the main thread moves the particles and draws again.
#pragma once

#include "scenes/sprites.h"

/** What spritesAddRows is given. */
struct SpriteJob {
    const Sprite* sprites;
    int count;
    SpriteTexture texture;
    SpriteDepths depths;
    Frame* frame;
    int low, high;  // the window rows to draw
};

struct SpriteWorker;

/** Starts the thread; null when it cannot (the jobs are then done at once). */
SpriteWorker* spriteWorkerStart();
/** Starts adding the job's sprites, or adds them at once without a worker.
 *  Until spriteWorkerFinish the sprites, depths, texels and frame the job
 *  names are the worker's. A job still running is finished first. */
void spriteWorkerBegin(SpriteWorker* worker, const SpriteJob* job);
/** Waits for the job begun last, if any. */
void spriteWorkerFinish(SpriteWorker* worker);
/** Finishes, ends the thread and frees the worker; null is ignored. */
void spriteWorkerStop(SpriteWorker* worker);
