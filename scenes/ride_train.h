// The track ride's train as plain vertex arrays: each car's wheels, axle,
// platform and body are laid out once in the car's own frame and moved into
// the track's frame on the processor every frame, so that the whole train
// goes to OpenGL in one draw per material instead of a draw per part with a
// matrix change between every two.
#pragma once

#include <cstdint>

#include "scenes/ride_track.h"

constexpr int kTrainCars = 4;
// The wheels are laid out with kTrainWheelSlices; a wheel small on the
// panel is drawn with a half, a quarter, down to a sixteenth of them, as
// long as its rim stays within kTrainRimStray pixels of the circle's.
constexpr int kTrainWheelSlices = 128;
constexpr int kTrainFewestSlices = kTrainWheelSlices / 16;
constexpr float kTrainRimStray = 0.25f;
// A car lies within this radius of its chassis frame's point
// (kTrainCarMiddle): the body spans x -1.2 to 1.4, y 0 (the wheels'
// bottom) to 2 and z -0.9 to 0.9.
constexpr float kTrainCarRadius = 1.9f;
constexpr float kTrainCarMiddle[3] = {0.1f, 1.0f, 0.0f};
constexpr int kTrainAxleSlices = 12;
constexpr int kTrainSpokes = 12;

// Vertices of one car: per wheel a ring and a tread of (slices + 1) pairs
// and the spokes' hub and ends; the axle's (slices + 1) pairs; the body's
// four sides and the platform, four corners each.
constexpr int kTrainWheelVertices = 4 * (kTrainWheelSlices + 1) + 1 + kTrainSpokes;
constexpr int kTrainAxleVertices = 2 * (kTrainAxleSlices + 1);
constexpr int kTrainRunningVertices = 2 * kTrainWheelVertices + kTrainAxleVertices;
constexpr int kTrainBodyVertices = 16;
constexpr int kTrainPlatformVertices = 4;
constexpr int kTrainVertices =
    kTrainCars * (kTrainRunningVertices + kTrainBodyVertices + kTrainPlatformVertices);

constexpr int kTrainRunningTriangleIndices = 2 * 2 * 6 * kTrainWheelSlices + 6 * kTrainAxleSlices;
constexpr int kTrainRunningLineIndices = 2 * 2 * kTrainSpokes;
constexpr int kTrainTriangleIndices = kTrainCars * (kTrainRunningTriangleIndices + 6 * 4 + 6);
constexpr int kTrainLineIndices = kTrainCars * kTrainRunningLineIndices;

// Where each part of a car starts in the vertex arrays. The parts are kept
// in the drawing order of their materials, so that every draw takes one
// stretch of vertices: the camera car's running gear (blue), the others'
// running gear and the bodies (red), the platforms (white). The running gear
// is the near wheel (its ring, its tread, its hub and spoke ends), the far
// wheel, then the axle.
constexpr int trainRunningFirst(int car) {
    return car * kTrainRunningVertices;
}
constexpr int trainBodyFirst(int car) {
    return kTrainCars * kTrainRunningVertices + car * kTrainBodyVertices;
}
constexpr int trainPlatformFirst(int car) {
    return kTrainCars * (kTrainRunningVertices + kTrainBodyVertices) + car * kTrainPlatformVertices;
}
constexpr int kTrainHub = 4 * (kTrainWheelSlices + 1);  // in a wheel, then the spokes' ends

// What the train is drawn in, in drawing order. The camera's own car runs
// on blue wheels; the other cars' wheels are red like the bodies.
enum TrainMaterial { kTrainBlue, kTrainRed, kTrainWhite, kTrainMaterials };

// One draw: the triangles (or lines) listed at `first` in the index array,
// taking vertices low..high.
struct TrainDraw {
    int first, count;
    uint16_t low, high;
};

struct RideTrain {
    RideVertex local[kTrainVertices];  // in each part's own frame
    RideVertex world[kTrainVertices];  // placed on the track, every frame
    // Each car's frames on the track (column-major, as OpenGL's): its
    // running gear's, turned with the wheels, and its chassis'.
    float running[kTrainCars][16], chassis[kTrainCars][16];
    uint16_t triangles[kTrainTriangleIndices];
    uint16_t lines[kTrainLineIndices];
    TrainDraw triangleDraws[kTrainMaterials];
    int slices[kTrainCars];                // each car's wheels' slices in the lists; 0: left out
    TrainDraw lineDraws[kTrainMaterials];  // count 0: no lines in that material
};

/** Lays out the train's vertices and the index lists of its draws, all
 *  wheels with kTrainWheelSlices. */
void rideTrainBuild(RideTrain* train);

/** Draws each car's wheels with `slices[car]` slices from now on: a power
 *  of two from kTrainFewestSlices to kTrainWheelSlices, or 0 to leave the
 *  whole car out of the draws (out of view). */
void rideTrainSetSlices(RideTrain* train, const int slices[kTrainCars]);

/** The fewest slices of those rideTrainSetSlices takes that keep the rim of
 *  a wheel of `radiusPixels` on the panel within kTrainRimStray of a
 *  circle. */
int rideTrainWheelSlices(float radiusPixels);

/** The cars' places along the track, in points, the camera's car first:
 *  at the ride's position, 40 and 20 points ahead and 20 behind, the others
 *  at whole points. */
void rideTrainCars(const Ride* ride, const Track* track, float cars[kTrainCars]);

/** Sets every car's frames for its place `cars[i]` on the track (a track
 *  of at least one point), its wheels turned by the place. */
void rideTrainLocate(RideTrain* train, const Track* track, const float cars[kTrainCars]);

/** Where a car's sphere of kTrainCarRadius lies, from its located frame. */
void rideTrainCarMiddle(const RideTrain* train, int car, float out[3]);

/** Moves the vertices the draws take (rideTrainSetSlices) into the cars'
 *  located frames; a car left out is not moved. */
void rideTrainMove(RideTrain* train);

/** Locates every car and moves the vertices its draws take. */
void rideTrainPlace(RideTrain* train, const Track* track, const float cars[kTrainCars]);
