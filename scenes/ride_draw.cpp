// OpenGL drawing of the track ride: the track, its ties and supports in
// display lists of a chunk of the track each, made at every start and drawn
// where they are in view; ground, ceiling and train drawn every frame.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <initializer_list>

#include "scenes/ride.h"
#include "scenes/scene_random.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kAdaptiveLimit = 4000;
constexpr int kSegmentMax = kRideChunkPoints;

struct Material {
    GLfloat diffuse[4], specular[4], shininess;
};
const Material kSteel = {{0.6f, 0.6f, 0.6f, 1}, {0.774f, 0.774f, 0.774f, 1}, 76.8f};
const Material kRed = {{1, 0.4f, 0.4f, 1}, {1, 1, 1, 0}, 12.8f};
const Material kWhite = {{1, 1, 1, 1}, {1, 1, 1, 0}, 102.4f};
const Material kSupport = {{0.5f, 0.5f, 1, 1}, {0.5f, 0.5f, 1, 1}, 5.0f};

// The box around the vertices of one chunk of the track.
struct Bounds {
    float low[3], high[3];
};

Bounds gBounds;

void boundsReset() {
    for (int a = 0; a < 3; ++a) {
        gBounds.low[a] = 1e30f;
        gBounds.high[a] = -1e30f;
    }
}

// glVertex3f, noting the vertex in the chunk's box.
void vertex(float x, float y, float z) {
    const float v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        if (v[a] < gBounds.low[a]) gBounds.low[a] = v[a];
        if (v[a] > gBounds.high[a]) gBounds.high[a] = v[a];
    }
    glVertex3f(x, y, z);
}

void useMaterial(const Material& m) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
}

void corner(const TrackPoint& p, int section) {
    glNormal3fv(p.sectionNormal[section]);
    vertex(p.section[section][0], p.section[section][1], p.section[section][2]);
}

// One side of a tube, from corner a to corner b, for the quads starting at
// points from..to-1, whose length follows the track's stress: straight
// stretches take long quads.
void tubeSide(const Track& track, int a, int b, int from, int to) {
    const int c = track.count;
    glBegin(GL_QUADS);
    int i = from;
    while (i < to) {
        int j = i + 1;
        int f = track.points[trackWrap(&track, j)].stress + 1;
        while (f <= kAdaptiveLimit && j % kSegmentMax != 0 && j < c) {
            ++j;
            f = track.points[trackWrap(&track, j)].stress + 2 * f;
        }
        const TrackPoint& start = track.points[i];
        const TrackPoint& end = track.points[j >= c ? 0 : j];  // the last quad closes the tube
        // Counter-clockwise seen from outside the tube.
        corner(start, a);
        corner(start, b);
        corner(end, b);
        corner(end, a);
        i = j;
    }
    glEnd();
}

void tube(const Track& track, const int corners[4], int from, int to) {
    for (int side = 0; side < 4; ++side)
        tubeSide(track, corners[side], corners[(side + 1) % 4], from, to);
}

void tie(const Track& track, int k) {
    const TrackPoint& a = track.points[k];
    const TrackPoint& b = track.points[trackWrap(&track, k + 5)];
    glBegin(GL_QUADS);
    for (int rail : {24, 25}) {
        corner(a, rail);
        corner(a, 26);
        corner(b, 26);
        corner(b, rail);
    }
    glEnd();
}

void support(const TrackPoint& p) {
    const float x = p.position[0], z = p.position[2];
    const float top = p.section[26][1] - 0.1f, bottom = -4.0f;
    const float wb = 0.7f, wt = 0.2f;
    struct Face {
        float nx, nz;
        float ax, az, bx, bz;  // corner offsets as multiples of the half-width
    };
    const Face faces[4] = {
        {-1, 0, -1, 1, -1, -1}, {0, 1, 1, 1, -1, 1}, {0, -1, -1, -1, 1, -1}, {1, 0, 1, -1, 1, 1}};
    glBegin(GL_QUADS);
    for (const Face& f : faces) {
        glNormal3f(f.nx, 0, f.nz);
        vertex(x + f.ax * wb, bottom, z + f.az * wb);
        vertex(x + f.bx * wb, bottom, z + f.bz * wb);
        vertex(x + f.bx * wt, top, z + f.bz * wt);
        vertex(x + f.ax * wt, top, z + f.az * wt);
    }
    glEnd();
}

// The rails, ties and supports of the points from..to-1.
void chunkGeometry(const Track& track, int from, int to) {
    const int c = track.count;
    const int left[4] = {0, 2, 4, 6}, right[4] = {8, 10, 12, 14}, spine[4] = {16, 18, 20, 22};
    // The tubes are closed, so their inner faces never show: leaving them
    // out spares the renderer half the rails' triangles.
    glEnable(GL_CULL_FACE);
    useMaterial(kSteel);
    tube(track, left, from, to);
    tube(track, right, from, to);
    useMaterial(kRed);
    tube(track, spine, from, to);
    glDisable(GL_CULL_FACE);
    const int firstTie = (from + 31) / 32 * 32;
    for (int k = firstTie > 32 ? firstTie : 32; k < to && k < c - 2; k += 32) {
        if (k % 160 == 0) continue;
        tie(track, k);
    }
    useMaterial(kWhite);
    for (int k = (from + 159) / 160 * 160; k < to && k < c - 2; k += 160) tie(track, k);
    useMaterial(kSupport);
    for (int k = (from + 89) / 90 * 90; k < to; k += 90) {
        if (track.points[k].up[1] >= 0.2f) support(track.points[k]);
    }
}

void compileGeometry(RideScene* scene) {
    const Track& track = scene->track;
    const int c = track.count;
    scene->chunkCount = (c + kRideChunkPoints - 1) / kRideChunkPoints;
    scene->geometryList = glGenLists(scene->chunkCount);
    for (int n = 0; n < scene->chunkCount; ++n) {
        const int from = n * kRideChunkPoints;
        const int to = from + kRideChunkPoints < c ? from + kRideChunkPoints : c;
        boundsReset();
        glNewList(scene->geometryList + n, GL_COMPILE);
        chunkGeometry(track, from, to);
        glEndList();
        RideChunk& chunk = scene->chunks[n];
        float reach = 0.0f;
        for (int a = 0; a < 3; ++a) {
            chunk.centre[a] = 0.5f * (gBounds.low[a] + gBounds.high[a]);
            const float half = 0.5f * (gBounds.high[a] - gBounds.low[a]);
            reach += half * half;
        }
        chunk.radius = std::sqrt(reach);
    }
}

void makeGround(RideScene* scene, uint32_t seed) {
    for (int i = 0; i < 32 * 32; ++i) {
        uint8_t* t = scene->groundTexels + i * 3;
        t[0] = static_cast<uint8_t>(50 + sceneRand(&seed) % 78);
        t[1] = static_cast<uint8_t>(50 + sceneRand(&seed) % 78);
        t[2] = static_cast<uint8_t>(sceneRand(&seed) % 128);
    }
}

void drawIndexed(GLenum mode, const TrainDraw& draw, const uint16_t* indices) {
    if (draw.count > 0)
        glDrawRangeElements(mode, draw.low, draw.high, draw.count, GL_UNSIGNED_SHORT,
                            indices + draw.first);
}

// The whole train in one draw of triangles and one of lines per material.
void drawTrain(RideScene* scene) {
    RideTrain* train = &scene->train;
    float cars[kTrainCars];
    rideTrainCars(&scene->ride, &scene->track, cars);
    rideTrainPlace(train, &scene->track, cars);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(TrainVertex), train->world[0].position);
    glNormalPointer(GL_FLOAT, sizeof(TrainVertex), train->world[0].normal);
    const Material* materials[kTrainMaterials] = {&kSupport, &kRed, &kWhite};
    for (int m = 0; m < kTrainMaterials; ++m) {
        useMaterial(*materials[m]);
        drawIndexed(GL_TRIANGLES, train->triangleDraws[m], train->triangles);
        drawIndexed(GL_LINES, train->lineDraws[m], train->lines);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawTrack(RideScene* scene) {
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    for (int n = 0; n < scene->chunkCount; ++n) {
        if (rideSphereInView(view, scene->chunks[n].centre, scene->chunks[n].radius))
            glCallList(scene->geometryList + n);
    }
}

void drawGround(RideScene* scene) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, scene->groundTexture);
    useMaterial(kWhite);
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-120, -4.1f, -120);
    glTexCoord2f(0, 1);
    glVertex3f(-120, -4.1f, 120);
    glTexCoord2f(1, 1);
    glVertex3f(120, -4.1f, 120);
    glTexCoord2f(1, 0);
    glVertex3f(120, -4.1f, -120);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void drawCeiling(RideScene* scene) {
    const Track& track = scene->track;
    const TrackPoint& here =
        track.points[trackWrap(&track, static_cast<int>(scene->ride.position))];
    const float cx = here.position[0], cz = here.position[2], cy = here.position[1] + 21;
    useMaterial(kSupport);
    glBegin(GL_QUADS);
    glNormal3f(0, -1, 0);
    glVertex3f(cx - 400, cy, cz - 400);
    glVertex3f(cx + 400, cy, cz - 400);
    glVertex3f(cx + 400, cy, cz + 400);
    glVertex3f(cx - 400, cy, cz + 400);
    glEnd();
}

void camera(const RideScene* scene) {
    const Track& track = scene->track;
    const Ride& r = scene->ride;
    const int c = track.count;
    const int i = trackWrap(&track, static_cast<int>(r.position));
    int j = static_cast<int>(r.position + 10);
    if (j >= c) j -= c;
    j = trackWrap(&track, j);
    const TrackPoint& from = track.points[i];
    const TrackPoint& to = track.points[j];
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 550);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0.4f, 0);
    glTranslatef(0, 0, -6.5f - std::sin(r.swayB) - 2 * std::sin(r.swayA));
    glRotatef(45 - 35 * std::cos(r.swayB), 1, 0, 0);
    glRotatef(-100 * std::sin(r.swayB), 0, 1, 0);
    glTranslatef(static_cast<float>(-kTrackStep * (r.position - i)), 0, 0);
    gluLookAt(from.position[0], from.position[1], from.position[2], to.position[0], to.position[1],
              to.position[2], from.up[0], from.up[1], from.up[2]);
}
}  // namespace

void rideGlStart(RideScene* scene, int width, int height, uint32_t seed) {
    scene->width = width;
    scene->height = height > 0 ? height : 1;
    compileGeometry(scene);
    camera(scene);
    glViewport(0, 0, width, scene->height);
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
    const GLfloat direction[4] = {1, 1, 1, 0}, ambient[4] = {0.2f, 0.2f, 0.2f, 1},
                  diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const GLfloat fogColour[4] = {1, 1, 1, 1};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.01f);
    glFogf(GL_FOG_END, 90.0f);
    glFogfv(GL_FOG_COLOR, fogColour);
    glEnable(GL_FOG);
    makeGround(scene, seed);
    glGenTextures(1, &scene->groundTexture);
    glBindTexture(GL_TEXTURE_2D, scene->groundTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Loaded once: the texels never change, and loading a texture the
    // renderer threads may still be drawing with would wait for them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 32, 32, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 scene->groundTexels);
    rideTrainBuild(&scene->train);
}

void rideGlDraw(RideScene* scene) {
    camera(scene);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawTrack(scene);
    drawGround(scene);
    drawCeiling(scene);
    drawTrain(scene);
    glFlush();
}

void rideGlStop(RideScene* scene) {
    if (scene->geometryList != 0) glDeleteLists(scene->geometryList, scene->chunkCount);
    if (scene->groundTexture != 0) glDeleteTextures(1, &scene->groundTexture);
    scene->geometryList = scene->groundTexture = 0;
    scene->chunkCount = 0;
}

// The frustum's side planes lie at 45 degrees: x and y within -z either way;
// near and far at z = -0.1 and -550. The modelview only turns and moves, so
// the radius stays as it is.
bool rideSphereInView(const GLfloat m[16], const float centre[3], float radius) {
    const float x = m[0] * centre[0] + m[4] * centre[1] + m[8] * centre[2] + m[12];
    const float y = m[1] * centre[0] + m[5] * centre[1] + m[9] * centre[2] + m[13];
    const float z = m[2] * centre[0] + m[6] * centre[1] + m[10] * centre[2] + m[14];
    const float side = radius * 1.41421357f;  // the side planes are at 45 degrees
    return x + z <= side && z - x <= side && y + z <= side && z - y <= side && z + 0.1f <= radius &&
           -z - 550.0f <= radius;
}
