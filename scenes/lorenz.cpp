/*
 * Integrates the attractor in plain Euler steps and keeps each trace's recent points in a ring,
 * where a new point overwrites the oldest. Seeding fills slot 0, warming up fills the others, and
 * the camera then chases the newest point of trace 0.
 */
#include "scenes/lorenz.h"

#include "scenes/scene_random.h"

LorenzPoint lorenzNext(LorenzPoint p) {
    LorenzPoint n;
    // All three lines read the old p, so their order does not matter. 0.03 is sigma times the time
    // step, 10 * 0.003.
    n.x = p.x + 0.03f * (p.y - p.x);
    n.y = p.y + 0.003f * ((28.0f + p.z) * p.x - p.y);
    n.z = p.z - 0.003f * (2.6666667f * p.z + p.x * p.y);
    return n;
}

void lorenzStep(LorenzTrace* trace) {
    const int next = (trace->head + 1) % kLorenzRing;
    trace->ring[next] = lorenzNext(trace->ring[trace->head]);
    trace->head = next;
}

void lorenzStepAll(LorenzScene* scene) {
    for (LorenzTrace& trace : scene->traces) lorenzStep(&trace);
}

void lorenzSeed(LorenzScene* scene, uint32_t seed) {
    // Done before the early return because lorenzCameraReset leaves the velocity alone.
    for (float& v : scene->camera.velocity) v = 0.0f;
    // Seeding running rings would put a stray point into their middle.
    if (scene->seeded) return;
    scene->seeded = true;
    const float scale = 1.0f / kSceneRandMax;
    LorenzPoint& first = scene->traces[0].ring[0];
    first.x = sceneRand(&seed) * 10.0f * scale;
    first.y = sceneRand(&seed) * 10.0f * scale;
    first.z = (sceneRand(&seed) * scale - 1.0f) * 10.0f;
    for (int t = 1; t < kLorenzTraces; ++t) {
        LorenzPoint& p = scene->traces[t].ring[0];
        p.x = first.x + sceneRand(&seed) * scale * 5.0f;
        p.y = first.y + sceneRand(&seed) * scale * 5.0f;
        p.z = first.z + sceneRand(&seed) * scale * 5.0f;
    }
}

int lorenzWarmUp(LorenzScene* scene) {
    int steps = 0;
    // From head 0 this takes 511 steps and fills slots 1 to 511, stopping before the head wraps
    // onto the seed.
    while (scene->traces[0].head <= kLorenzRing - 2) {
        lorenzStepAll(scene);
        ++steps;
    }
    return steps;
}

void lorenzCameraReset(LorenzScene* scene) {
    const LorenzPoint& p = scene->traces[0].ring[scene->traces[0].head];
    LorenzCamera& c = scene->camera;
    for (float& v : c.eye) v = 0.0f;
    c.target[0] = p.x;
    c.target[1] = p.y;
    c.target[2] = p.z;
}

void lorenzCameraUpdate(LorenzScene* scene) {
    const LorenzPoint& head = scene->traces[0].ring[scene->traces[0].head];
    const float p[3] = {head.x, head.y, head.z};
    LorenzCamera& c = scene->camera;
    for (int i = 0; i < 3; ++i) {
        c.velocity[i] += (p[i] - c.eye[i]) * scene->spring;
        // Uses the velocity just updated. The target has no velocity and closes 30% of its gap per
        // call: 10 away becomes 7, then 4.9.
        c.eye[i] += c.velocity[i] * 0.003f;
        c.target[i] += (p[i] - c.target[i]) * 0.3f;
    }
}
