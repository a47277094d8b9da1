// The track ride's scene record and its OpenGL drawing.
#pragma once

#include <cstdint>

#include "scenes/ride_track.h"

struct RideScene {
    Track track;  // built once, on the first start that finds the file
    bool trackRead;
    Ride ride;
    int width, height;
    uint32_t geometryList;  // rails, ties and supports
    uint32_t wheelList;     // a pair of wheels on an axle
    uint32_t groundTexture;
    uint8_t groundTexels[32 * 32 * 3];
    uint32_t context;  // offscreenContextId the lists and texture belong to
};

/** Compiles the track's geometry and the wheels, makes the ground texture
 *  from `seed` and sets up lights and fog. Needs a current context and a
 *  track of at least two points. */
void rideGlStart(RideScene* scene, int width, int height, uint32_t seed);
/** Draws the track, ground, ceiling and train from the ride's camera. */
void rideGlDraw(RideScene* scene);
/** Deletes the lists and the texture. */
void rideGlStop(RideScene* scene);
