// The Lorenz scene: five traces of the Lorenz attractor (sigma 10, rho 28,
// beta 8/3, time step 0.003, the z axis turned the other way), each a ring
// of its last 512 positions, followed by a sprung camera.
#pragma once

#include <cstdint>

constexpr int kLorenzTraces = 5;
constexpr int kLorenzRing = 512;
constexpr int kLorenzStepsPerFrame = 3;

struct LorenzPoint {
    float x, y, z;
};

struct LorenzTrace {
    LorenzPoint ring[kLorenzRing];
    int head;  // slot of the newest point
};

struct LorenzCamera {
    float eye[3];
    float velocity[3];
    float target[3];
};

struct LorenzScene {
    // The traces keep running for the whole program: a later start of the
    // scene goes on from where they were.
    LorenzTrace traces[kLorenzTraces];
    LorenzCamera camera;
    bool seeded;  // the rings hold a run; a later start only goes on
    int stepsPerFrame;
    float spring;
    uint32_t sphereList;  // display list of the head sphere, 0 when none
    void* quadric;        // GLU quadric the sphere was made with
    uint32_t context;     // offscreenContextId the list belongs to
};

/** One integration step from `p`. */
LorenzPoint lorenzNext(LorenzPoint p);
/** Advances a trace by one step: the new point goes into the slot after the head. */
void lorenzStep(LorenzTrace* trace);
/** Advances every trace by one step, in order. */
void lorenzStepAll(LorenzScene* scene);
/** Places the first point of every trace, once for the run: trace 0 at
 *  random within the attractor's reach, the others near it. Resets the
 *  camera's velocity at every call. */
void lorenzSeed(LorenzScene* scene, uint32_t seed);
/** Steps fresh rings until trace 0's head is at the last slot (511 steps);
 *  traces that ran before are left as they are. Returns the steps made. */
int lorenzWarmUp(LorenzScene* scene);
/** Starts the camera at the origin looking at trace 0's head. */
void lorenzCameraReset(LorenzScene* scene);
/** Moves the camera one frame towards trace 0's head. */
void lorenzCameraUpdate(LorenzScene* scene);

/** Sets up OpenGL for a w x h picture and draws the first one. Needs a
 *  current context. */
void lorenzGlStart(LorenzScene* scene, int width, int height);
/** Draws the traces and their head spheres from the camera. */
void lorenzGlDraw(LorenzScene* scene);
/** Deletes the sphere's list in the current context. */
void lorenzGlStop(LorenzScene* scene);
/** Frees the quadric and forgets the list (its context is gone). */
void lorenzGlForget(LorenzScene* scene);
