#include "scenes/ride_mesh.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {
constexpr int kAdaptiveLimit = 4000;
constexpr int kSegmentMax = kRideChunkPoints;

// Where the vertices and quads go: with no arrays, they are only counted.
// Every vertex widens the box of the chunk being laid out.
struct Emitter {
    RideVertex* out;
    int count;
    uint32_t* quads;
    int quadIndexCount;
    float low[3], high[3];
};

void boxReset(Emitter* e) {
    for (int a = 0; a < 3; ++a) {
        e->low[a] = 1e30f;
        e->high[a] = -1e30f;
    }
}

void vertex(Emitter* e, float x, float y, float z, const float normal[3]) {
    const float v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        if (v[a] < e->low[a]) e->low[a] = v[a];
        if (v[a] > e->high[a]) e->high[a] = v[a];
    }
    if (e->out != nullptr) e->out[e->count] = {{x, y, z}, {normal[0], normal[1], normal[2]}};
    ++e->count;
}

void corner(Emitter* e, const TrackPoint& p, int section) {
    vertex(e, p.section[section][0], p.section[section][1], p.section[section][2],
           p.sectionNormal[section]);
}

void quad(Emitter* e, int a, int b, int c, int d) {
    if (e->quads != nullptr) {
        uint32_t* q = e->quads + e->quadIndexCount;
        q[0] = static_cast<uint32_t>(a);
        q[1] = static_cast<uint32_t>(b);
        q[2] = static_cast<uint32_t>(c);
        q[3] = static_cast<uint32_t>(d);
    }
    e->quadIndexCount += 4;
}

// The quads of the last `count` vertices, four corners each.
void quadsOfLast(Emitter* e, int count) {
    for (int v = e->count - count; v < e->count; v += 4) quad(e, v, v + 1, v + 2, v + 3);
}

// A square tube along the points from..to-1 with the given corners of the
// cross-section. The tube's quads are as long as the track's stress allows:
// straight stretches take long quads. All four sides end at the same
// points, which share their corners' vertices: each corner has one normal,
// pointing out diagonally.
void tube(Emitter* e, const Track& track, const int corners[4], int from, int to) {
    const int c = track.count;
    const int firstVertex = e->count;
    int ends = 0;
    for (int i = from;; ++ends) {
        const TrackPoint& p = track.points[i >= c ? 0 : i];  // the last quad closes the tube
        for (int k = 0; k < 4; ++k) corner(e, p, corners[k]);
        if (i >= to) break;
        int j = i + 1;
        int f = track.points[trackWrap(&track, j)].stress + 1;
        while (f <= kAdaptiveLimit && j % kSegmentMax != 0 && j < c) {
            ++j;
            f = track.points[trackWrap(&track, j)].stress + 2 * f;
        }
        i = j;
    }
    for (int side = 0; side < 4; ++side) {
        const int a = side, b = (side + 1) % 4;
        for (int t = 0; t < ends; ++t) {
            const int start = firstVertex + 4 * t, end = start + 4;
            // Counter-clockwise seen from outside the tube.
            quad(e, start + a, start + b, end + b, end + a);
        }
    }
}

void tie(Emitter* e, const Track& track, int k) {
    const TrackPoint& a = track.points[k];
    const TrackPoint& b = track.points[trackWrap(&track, k + 5)];
    for (int rail : {24, 25}) {
        corner(e, a, rail);
        corner(e, a, 26);
        corner(e, b, 26);
        corner(e, b, rail);
    }
    quadsOfLast(e, 8);
}

void support(Emitter* e, const TrackPoint& p) {
    const float x = p.position[0], z = p.position[2];
    const float top = p.section[26][1] - 0.1f, bottom = -4.0f;
    const float wb = 0.7f, wt = 0.2f;
    struct Face {
        float normal[3];
        float ax, az, bx, bz;  // corner offsets as multiples of the half-width
    };
    const Face faces[4] = {{{-1, 0, 0}, -1, 1, -1, -1},
                           {{0, 0, 1}, 1, 1, -1, 1},
                           {{0, 0, -1}, -1, -1, 1, -1},
                           {{1, 0, 0}, 1, -1, 1, 1}};
    for (const Face& f : faces) {
        vertex(e, x + f.ax * wb, bottom, z + f.az * wb, f.normal);
        vertex(e, x + f.bx * wb, bottom, z + f.bz * wb, f.normal);
        vertex(e, x + f.bx * wt, top, z + f.bz * wt, f.normal);
        vertex(e, x + f.ax * wt, top, z + f.az * wt, f.normal);
    }
    quadsOfLast(e, 16);
}

// Group g of the points from..to-1.
void chunkGroup(Emitter* e, const Track& track, int g, int from, int to) {
    const int c = track.count;
    const int left[4] = {0, 2, 4, 6}, right[4] = {8, 10, 12, 14}, spine[4] = {16, 18, 20, 22};
    switch (g) {
        case kRideSteelTubes:
            tube(e, track, left, from, to);
            tube(e, track, right, from, to);
            break;
        case kRideRedTubes:
            tube(e, track, spine, from, to);
            break;
        case kRideRedTies: {
            // Every 32nd point has a tie, from the 32nd on; every 160th is white.
            const int firstTie = (from + 31) / 32 * 32;
            for (int k = firstTie > 32 ? firstTie : 32; k < to && k < c - 2; k += 32) {
                if (k % 160 != 0) tie(e, track, k);
            }
            break;
        }
        case kRideWhiteTies:
            for (int k = (from + 159) / 160 * 160; k < to && k < c - 2; k += 160) tie(e, track, k);
            break;
        case kRideSupports:
            // Every 90th point stands on a support where the track is upright.
            for (int k = (from + 89) / 90 * 90; k < to; k += 90) {
                if (track.points[k].up[1] >= 0.2f) support(e, track.points[k]);
            }
            break;
        default:
            break;
    }
}

// Lays every group of every chunk into `e` in the array's order; with an
// array, notes where each begins and each chunk's sphere.
void layOut(Emitter* e, const Track& track, RideMesh* mesh) {
    const int c = track.count;
    float low[kRideChunks][3], high[kRideChunks][3];
    for (int n = 0; n < mesh->chunkCount; ++n) {
        for (int a = 0; a < 3; ++a) {
            low[n][a] = 1e30f;
            high[n][a] = -1e30f;
        }
    }
    for (int g = 0; g < kRideGroups; ++g) {
        for (int n = 0; n < mesh->chunkCount; ++n) {
            const int from = n * kRideChunkPoints;
            const int to = from + kRideChunkPoints < c ? from + kRideChunkPoints : c;
            mesh->first[g][n] = e->quadIndexCount;
            mesh->vertexFirst[g][n] = e->count;
            boxReset(e);
            chunkGroup(e, track, g, from, to);
            for (int a = 0; a < 3; ++a) {
                low[n][a] = std::fmin(low[n][a], e->low[a]);
                high[n][a] = std::fmax(high[n][a], e->high[a]);
            }
        }
        mesh->first[g][mesh->chunkCount] = e->quadIndexCount;
        mesh->vertexFirst[g][mesh->chunkCount] = e->count;
    }
    for (int n = 0; n < mesh->chunkCount; ++n) {
        RideChunk& chunk = mesh->chunks[n];
        float reach = 0.0f;
        for (int a = 0; a < 3; ++a) {
            chunk.centre[a] = 0.5f * (low[n][a] + high[n][a]);
            const float half = 0.5f * (high[n][a] - low[n][a]);
            reach += half * half;
        }
        chunk.radius = std::sqrt(reach);
    }
}
}  // namespace

bool rideMeshBuild(RideMesh* mesh, const Track* track) {
    mesh->chunkCount = (track->count + kRideChunkPoints - 1) / kRideChunkPoints;
    Emitter counter{};
    layOut(&counter, *track, mesh);
    mesh->vertices = static_cast<RideVertex*>(std::calloc(counter.count, sizeof(RideVertex)));
    mesh->quads = static_cast<uint32_t*>(std::calloc(counter.quadIndexCount, sizeof(uint32_t)));
    if (mesh->vertices == nullptr || mesh->quads == nullptr) {
        rideMeshFree(mesh);
        return false;
    }
    Emitter writer{};
    writer.out = mesh->vertices;
    writer.quads = mesh->quads;
    layOut(&writer, *track, mesh);
    mesh->count = writer.count;
    mesh->quadIndexCount = writer.quadIndexCount;
    return true;
}

void rideMeshFree(RideMesh* mesh) {
    std::free(mesh->vertices);
    std::free(mesh->quads);
    mesh->vertices = nullptr;
    mesh->quads = nullptr;
    mesh->count = 0;
    mesh->quadIndexCount = 0;
    mesh->chunkCount = 0;
}
