// The track ride's rails, ties and supports as one vertex array, made once
// per start. The track is cut into chunks, each with a sphere holding it so
// that a frame draws only the chunks in view; within the array the
// geometry is sorted by what it is drawn as, then by chunk, so that every
// kind takes one stretch for any run of neighbouring chunks.
#pragma once

#include <cstdint>

#include "scenes/ride_track.h"

// The rails' quads end at every multiple of kRideChunkPoints, so none spans
// two chunks.
constexpr int kRideChunkPoints = 96;
constexpr int kRideChunks = (kTrackMaxPoints + kRideChunkPoints - 1) / kRideChunkPoints;

// The kinds of track geometry in drawing order: the rails' tubes (closed,
// so drawn without their inner faces), then ties and supports, seen from
// both sides.
enum RideGroup {
    kRideSteelTubes,
    kRideRedTubes,
    kRideRedTies,
    kRideWhiteTies,
    kRideSupports,
    kRideGroups
};

struct RideChunk {
    float centre[3];
    float radius;
};

struct RideMesh {
    RideVertex* vertices;  // owned
    int count;
    uint32_t* quads;  // four vertex numbers a quad; owned
    int quadIndexCount;
    int chunkCount;
    // Group g of chunk n is the quads' indices first[g][n] ..
    // first[g][n + 1] - 1, taking the vertices vertexFirst[g][n] ..
    // vertexFirst[g][n + 1] - 1; the entry at chunkCount is where group
    // g + 1 begins.
    int first[kRideGroups][kRideChunks + 1];
    int vertexFirst[kRideGroups][kRideChunks + 1];
    RideChunk chunks[kRideChunks];
};

/** Lays out the geometry of `track` (at least two points) into `mesh`,
 *  which must be empty. False when out of memory, leaving it empty. */
bool rideMeshBuild(RideMesh* mesh, const Track* track);
/** Frees the vertices and quads and empties the mesh. */
void rideMeshFree(RideMesh* mesh);
