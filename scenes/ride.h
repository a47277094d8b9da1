// The track ride's scene record and its OpenGL drawing.
#pragma once

#include <cstdint>

#include "scenes/ride_mesh.h"
#include "scenes/ride_track.h"
#include "scenes/ride_train.h"

// Where the linear fog reaches its full white (in depth before the camera);
// it begins right at the camera. The sky is cleared to the same white.
constexpr float kRideFogEnd = 90.0f;

struct RideScene {
    Track track;  // built once, on the first start that finds the file
    bool trackRead;
    Ride ride;
    int width, height;
    RideMesh mesh;  // the rails, ties and supports; made with the first start, freed with the track
    uint32_t groundTexture;
    uint8_t groundTexels[32 * 32 * 3];
    // The track's vertices and quads in buffer objects of the context, made
    // at the start: the renderer then takes them from there, instead of
    // copying the arrays over at every draw. 0: drawn from the arrays.
    uint32_t trackBuffers[2];
    uint32_t context;  // offscreenContextId the texture and buffers belong to
    RideTrain train;
};

/** Lays out the train and, once for a track, its geometry (freed with
 *  rideMeshFree); makes the ground texture from `seed` and sets up lights
 *  and fog. Needs a current context and a track of at least two points. */
void rideGlStart(RideScene* scene, int width, int height, uint32_t seed);
/** Draws the track, ground, ceiling and train from the ride's camera; the
 *  present that hands the picture over flushes it. */
void rideGlDraw(RideScene* scene);
/** Whether a sphere at `centre`, taken through the modelview matrix `m`
 *  (column-major, turning and moving only), reaches into the ride's view
 *  short of the fog's end, beyond which nothing shows. */
bool rideSphereInView(const float m[16], const float centre[3], float radius);
/** Deletes the texture and the track's buffers. */
void rideGlStop(RideScene* scene);
