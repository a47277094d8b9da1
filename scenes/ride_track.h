// The track ride: a track built from a small file of turning commands, and a
// train that runs along it under gravity. This part is the arithmetic; the
// drawing is ride_draw.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kTrackMaxPoints = 5000;
constexpr int kTrackSection = 27;  // cross-section points per track point
constexpr double kTrackStep = 0.15;
constexpr double kTrackTurnUnit = 0.00034906585039886593;  // 0.02 degrees in radians

enum { kChannelRoll, kChannelPitch, kChannelHeading, kChannelAlignment, kChannelCount };

struct TrackPoint {
    float position[3];  // Y is up
    float up[3];
    float channels[kChannelCount];  // roll, pitch, heading, alignment in degrees per point
    int stress;
    float carAngles[3];  // about x, y and z, radians
    float section[kTrackSection][3];
    float sectionNormal[kTrackSection][3];
};

// A vertex of the ride's geometry, as OpenGL's vertex arrays take it.
struct RideVertex {
    float position[3];
    float normal[3];
};

struct TrackChannel {
    double value, rate;
    int remaining;
};

// The turtle that lays the track: four channels and an orientation frame
// (column-major, the first three columns the local axes, the fourth the
// position; travel along local x, up along local y).
struct TrackBuilder {
    TrackChannel channels[kChannelCount];
    double frame[16];
    double bank;
};

struct Track {
    TrackPoint* points;  // kTrackMaxPoints of them; owned
    int count;
    int cut;  // points the file asked for beyond kTrackMaxPoints
};

enum TrackLoad { kTrackLoaded, kTrackMissing, kTrackEmpty };

/** Allocates an empty track. False when out of memory. */
bool trackInit(Track* track);
void trackFree(Track* track);
/** The builder's state before the first line: channels at 0 with 10 points
 *  to go, the identity frame, no bank. */
void trackBuilderReset(TrackBuilder* builder);
/** Reads one line of a definition file ("pitch 30 10", "wait 9", ...),
 *  adding the points a wait asks for. Unknown lines are ignored. */
void trackReadLine(TrackBuilder* builder, Track* track, const char* line);
/** Adds one track point. */
void trackAddPoint(TrackBuilder* builder, Track* track);
/** Builds `track` from the file at `path`, lines longer than 256 characters
 *  read in pieces. */
TrackLoad trackLoadFile(Track* track, const char* path);

struct Ride {
    float position;  // along the track, in points
    float speed;     // points per frame
    int frame;
    float swayA, swayB;
};

/** Puts the train at rest at point 0. */
void rideReset(Ride* ride);
/** One frame of the ride on a track of at least two points. */
void rideStep(Ride* ride, const Track* track);
/** Index `i` brought into 0..count-1. */
int trackWrap(const Track* track, int i);
