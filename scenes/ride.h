// The track ride's scene record and its OpenGL drawing.
#pragma once

#include <cstdint>

#include "scenes/ride_track.h"
#include "scenes/ride_train.h"

// The track's geometry goes to OpenGL in pieces of this many points, each
// with a sphere holding it, so that a frame draws only the pieces in view.
// The rails' quads end at every multiple of it, so none spans two pieces.
constexpr int kRideChunkPoints = 96;
constexpr int kRideChunks = (kTrackMaxPoints + kRideChunkPoints - 1) / kRideChunkPoints;

struct RideChunk {
    float centre[3];
    float radius;
};

struct RideScene {
    Track track;  // built once, on the first start that finds the file
    bool trackRead;
    Ride ride;
    int width, height;
    uint32_t geometryList;  // the first of chunkCount lists of rails, ties and supports
    int chunkCount;
    RideChunk chunks[kRideChunks];
    uint32_t groundTexture;
    uint8_t groundTexels[32 * 32 * 3];
    uint32_t context;  // offscreenContextId the lists and texture belong to
    RideTrain train;
};

/** Compiles the track's geometry, lays out the train, makes the ground texture
 *  from `seed` and sets up lights and fog. Needs a current context and a
 *  track of at least two points. */
void rideGlStart(RideScene* scene, int width, int height, uint32_t seed);
/** Draws the track, ground, ceiling and train from the ride's camera. */
void rideGlDraw(RideScene* scene);
/** Whether a sphere at `centre`, taken through the modelview matrix `m`
 *  (column-major, turning and moving only), reaches into the ride's view. */
bool rideSphereInView(const float m[16], const float centre[3], float radius);
/** Deletes the lists and the texture. */
void rideGlStop(RideScene* scene);
