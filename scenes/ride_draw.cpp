// OpenGL drawing of the track ride: the track's rails, ties and supports from
// one vertex array, the chunks in view; ground, ceiling and train.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "scenes/ride.h"
#include "scenes/scene_random.h"

namespace {
struct Material {
    GLfloat diffuse[4], specular[4], shininess;
};
const Material kSteel = {{0.6f, 0.6f, 0.6f, 1}, {0.774f, 0.774f, 0.774f, 1}, 76.8f};
const Material kRed = {{1, 0.4f, 0.4f, 1}, {1, 1, 1, 0}, 12.8f};
const Material kWhite = {{1, 1, 1, 1}, {1, 1, 1, 0}, 102.4f};
const Material kSupport = {{0.5f, 0.5f, 1, 1}, {0.5f, 0.5f, 1, 1}, 5.0f};

void useMaterial(const Material& m) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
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

// The whole train in one draw of triangles and one of lines per material,
// of the cars in view.
void drawTrain(RideScene* scene) {
    RideTrain* train = &scene->train;
    float cars[kTrainCars];
    rideTrainCars(&scene->ride, &scene->track, cars);
    rideTrainLocate(train, &scene->track, cars);
    // A car out of view is neither moved nor drawn. Each car in view has its
    // wheels with as many slices as their size on the panel asks: the
    // wheels' radius seen from their nearest possible point (an axle's end
    // with its wheel's rim lies within 1.2 of the running gear's middle).
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    const float scale =
        0.5f * static_cast<float>(scene->width > scene->height ? scene->width : scene->height);
    int slices[kTrainCars];
    bool inView[kTrainCars];
    for (int car = 0; car < kTrainCars; ++car) {
        float middle[3];
        rideTrainCarMiddle(train, car, middle);
        inView[car] = rideSphereInView(view, middle, kTrainCarRadius);
        const float* gear = &train->running[car][12];
        float depth = 0;
        for (int a = 0; a < 3; ++a) depth -= view[2 + 4 * a] * gear[a];
        depth -= view[14] + 1.2f;
        slices[car] =
            inView[car] ? rideTrainWheelSlices(depth > 0.1f ? 0.8f * scale / depth : 1e9f) : 0;
    }
    rideTrainSetSlices(train, slices);
    rideTrainMove(train);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(RideVertex), train->world[0].position);
    glNormalPointer(GL_FLOAT, sizeof(RideVertex), train->world[0].normal);
    const Material* materials[kTrainMaterials] = {&kSupport, &kRed, &kWhite};
    for (int m = 0; m < kTrainMaterials; ++m) {
        useMaterial(*materials[m]);
        drawIndexed(GL_TRIANGLES, train->triangleDraws[m], train->triangles);
        drawIndexed(GL_LINES, train->lineDraws[m], train->lines);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Every kind of track geometry in one draw per run of neighbouring chunks
// in view.
void drawTrack(RideScene* scene) {
    const RideMesh& mesh = scene->mesh;
    if (mesh.vertices == nullptr) return;
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    bool inView[kRideChunks];
    for (int n = 0; n < mesh.chunkCount; ++n)
        inView[n] = rideSphereInView(view, mesh.chunks[n].centre, mesh.chunks[n].radius);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // From the buffers, offsets stand for addresses.
    const bool buffered = scene->trackBuffers[0] != 0;
    const char* vertices = reinterpret_cast<const char*>(mesh.vertices);
    const char* quads = reinterpret_cast<const char*>(mesh.quads);
    if (buffered) {
        glBindBuffer(GL_ARRAY_BUFFER, scene->trackBuffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene->trackBuffers[1]);
        vertices = nullptr;
        quads = nullptr;
    }
    glVertexPointer(3, GL_FLOAT, sizeof(RideVertex), vertices + offsetof(RideVertex, position));
    glNormalPointer(GL_FLOAT, sizeof(RideVertex), vertices + offsetof(RideVertex, normal));
    const Material* materials[kRideGroups] = {&kSteel, &kRed, &kRed, &kWhite, &kSupport};
    for (int g = 0; g < kRideGroups; ++g) {
        // The tubes are closed, so their inner faces never show: leaving
        // them out spares the renderer half the rails' triangles.
        if (g <= kRideRedTubes)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        if (g == 0 || materials[g] != materials[g - 1]) useMaterial(*materials[g]);
        for (int n = 0; n < mesh.chunkCount;) {
            if (!inView[n]) {
                ++n;
                continue;
            }
            const int start = n;
            while (n < mesh.chunkCount && inView[n]) ++n;
            const int first = mesh.first[g][start], count = mesh.first[g][n] - first;
            if (count > 0)
                glDrawRangeElements(GL_QUADS, mesh.vertexFirst[g][start],
                                    mesh.vertexFirst[g][n] - 1, count, GL_UNSIGNED_INT,
                                    quads + first * sizeof(uint32_t));
        }
    }
    glDisable(GL_CULL_FACE);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (buffered) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// The track's geometry into buffer objects of the current context; without
// them (no memory) it stays drawn from the arrays.
void makeTrackBuffers(RideScene* scene) {
    const RideMesh& mesh = scene->mesh;
    scene->trackBuffers[0] = scene->trackBuffers[1] = 0;
    if (mesh.vertices == nullptr) return;
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }  // errors left by earlier calls are not this one's
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.count * sizeof(RideVertex)),
                 mesh.vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.quadIndexCount * sizeof(uint32_t)), mesh.quads,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(2, buffers);
        std::fprintf(stderr, "rc: the track's geometry is drawn from memory\n");
        return;
    }
    scene->trackBuffers[0] = buffers[0];
    scene->trackBuffers[1] = buffers[1];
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
    // The geometry follows the track alone, so it outlives the context.
    if (scene->mesh.vertices == nullptr && !rideMeshBuild(&scene->mesh, &scene->track))
        std::fprintf(stderr, "rc: no memory for the track's geometry\n");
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
    glFogf(GL_FOG_END, kRideFogEnd);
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
    makeTrackBuffers(scene);
}

void rideGlDraw(RideScene* scene) {
    camera(scene);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Nearest first: the train just before the camera hides much of the
    // ground behind it, whose pixels the depth test then spares the
    // renderer from colouring.
    drawTrain(scene);
    drawTrack(scene);
    drawGround(scene);
    drawCeiling(scene);
    // No flush here: offscreenPresent flushes the picture as it hands it
    // over. Flushed before the collect, it would be queued ahead of the
    // read, and the read would wait for the renderer to finish it too.
}

void rideGlStop(RideScene* scene) {
    if (scene->groundTexture != 0) glDeleteTextures(1, &scene->groundTexture);
    scene->groundTexture = 0;
    if (scene->trackBuffers[0] != 0) glDeleteBuffers(2, scene->trackBuffers);
    scene->trackBuffers[0] = scene->trackBuffers[1] = 0;
}

// The frustum's side planes lie at 45 degrees: x and y within -z either way;
// near at z = -0.1. From kRideFogEnd on everything is the fog's white, as is
// the sky behind it, so nothing beyond shows: the view ends there, short of
// the far plane at -550. The modelview only turns and moves, so the radius
// stays as it is.
bool rideSphereInView(const GLfloat m[16], const float centre[3], float radius) {
    const float x = m[0] * centre[0] + m[4] * centre[1] + m[8] * centre[2] + m[12];
    const float y = m[1] * centre[0] + m[5] * centre[1] + m[9] * centre[2] + m[13];
    const float z = m[2] * centre[0] + m[6] * centre[1] + m[10] * centre[2] + m[14];
    const float side = radius * 1.41421357f;  // the side planes are at 45 degrees
    return x + z <= side && z - x <= side && y + z <= side && z - y <= side && z + 0.1f <= radius &&
           -z - kRideFogEnd <= radius;
}
