// Threads of their own that add sprites to a picture while the caller goes
// on with the next one: the sprites of a picture read back a turn late are
// added while the main thread draws again, and once it is done drawing it
// takes its share of what is left. The picture goes in bands of rows, each
// taken by whoever is free first.
#pragma once

#include "scenes/sprites.h"

/** What spritesAddRows is given, for the whole frame. */
struct SpriteJob {
    const Sprite* sprites;
    int count;
    SpriteTexture texture;
    SpriteDepths depths;
    Frame* frame;
};

struct SpriteWorker;

/** Starts `threads` threads (as many as can be started; with none the
 *  caller does every band). Null only when out of memory. */
SpriteWorker* spriteWorkerStart(int threads);
/** Hands the job's bands out to the threads. Until spriteWorkerFinish the
 *  sprites, depths, texels and frame the job names are the worker's. A job
 *  still running is finished first. A null worker adds them at once. */
void spriteWorkerBegin(SpriteWorker* worker, const SpriteJob* job);
/** Takes the bands nobody has taken yet, then waits for the threads'. */
void spriteWorkerFinish(SpriteWorker* worker);
/** Finishes, ends the threads and frees the worker; null is ignored. */
void spriteWorkerStop(SpriteWorker* worker);
