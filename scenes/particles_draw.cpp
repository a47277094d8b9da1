// Drawing of the Particles scene: floor and fountain with OpenGL from
// display lists made on first use, the particles as sprites added to the
// picture read back (sprites.h).
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scenes/offscreen.h"
#include "scenes/particles.h"
#include "scenes/texels.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kParticleSize = 0.7f;
// The textures go to OpenGL magnified by these factors and are sampled
// nearest (texels.h): a particle's texel then covers under a pixel, a
// floor texel a pixel or two where the floor comes nearest the camera.
constexpr int kParticleMagnify = 8;
constexpr int kFloorMagnify = 16;
// The particle texture's outer ring of texels is black, and linear
// filtering with a black border keeps the outer sixteenth of every side at
// nothing: the squares are drawn without it, as it adds nothing to the
// picture.
constexpr float kParticleLit = 7.0f / 8;

// A 2 x 2 checker of light and dark 8 x 8 squares with a few speckles.
void makeFloorTexels(uint8_t texels[16 * 16]) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool light = (x < 8) == (y < 8);
            int value = light ? 240 : 48;
            const int speckle = (x * 7 + y * 13) % 11;
            if (speckle == 0) value += light ? -40 : 40;
            if (speckle == 5) value += light ? 10 : -20;
            texels[y * 16 + x] = static_cast<uint8_t>(value);
        }
    }
}

struct FountainRow {
    float radius, height, normalRadial, normalUp;
};
const FountainRow kFountain[14] = {
    {1.2f, 0.0f, 1.0f, 0.0f},        {1.0f, 0.2f, 0.6428f, 0.766f},
    {0.41f, 0.3f, 0.342f, 0.9397f},  {0.4f, 0.35f, 1.0f, 0.0f},
    {0.4f, 1.95f, 1.0f, 0.0f},       {0.41f, 2.0f, 0.342f, -0.9397f},
    {0.8f, 2.2f, 0.4226f, -0.9063f}, {1.2f, 2.4f, 0.5f, -0.866f},
    {1.5f, 2.7f, 0.766f, -0.6428f},  {1.55f, 2.95f, 0.9063f, -0.4226f},
    {1.6f, 3.0f, 0.0f, 1.0f},        {1.0f, 3.0f, 0.0f, 1.0f},
    {0.5f, 3.0f, 0.0f, 1.0f},        {0.0f, 3.0f, 0.0f, 1.0f},
};

// One quadrant of the floor from (x0, y0) to (x1, y1) in the -1..1 square,
// split while its corner nearest the centre lies within sqrt(0.1) of it.
void floorQuadrant(float x0, float y0, float x1, float y1, int level) {
    const float nx = std::fabs(x0) < std::fabs(x1) ? x0 : x1;
    const float ny = std::fabs(y0) < std::fabs(y1) ? y0 : y1;
    if (level < 5 && nx * nx + ny * ny < 0.1f) {
        const float mx = 0.5f * (x0 + x1), my = 0.5f * (y0 + y1);
        floorQuadrant(x0, y0, mx, my, level + 1);
        floorQuadrant(mx, y0, x1, my, level + 1);
        floorQuadrant(x0, my, mx, y1, level + 1);
        floorQuadrant(mx, my, x1, y1, level + 1);
        return;
    }
    const float texScale = 30.0f;  // texture units per 80 units of floor, the square being 2 wide
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(xs[i] * texScale, ys[i] * texScale);
        glVertex3f(xs[i] * 80.0f, ys[i] * 80.0f, 0.0f);
    }
}

void setFrontMaterial(const GLfloat* diffuse, const GLfloat* specular, GLfloat shininess) {
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

void buildFloor(ParticleScene* scene) {
    scene->floorList = glGenLists(1);
    glNewList(scene->floorList, GL_COMPILE);
    const GLfloat diffuse[4] = {1.0f, 0.6f, 0.6f, 1.0f}, specular[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    setFrontMaterial(diffuse, specular, 18.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, scene->floorTexture);
    // All quads in one batch: the software renderer spends more on a batch
    // than on the vertices of a few dozen quads.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    floorQuadrant(-1, -1, 0, 0, 0);
    floorQuadrant(0, -1, 1, 0, 0);
    floorQuadrant(-1, 0, 0, 1, 0);
    floorQuadrant(0, 0, 1, 1, 0);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glEndList();
}

// One vertex of the fountain: a ring's point at `seg` of its 32 steps round.
void fountainVertex(const FountainRow& row, int seg) {
    const double angle = seg * (kPi / 16);
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    glNormal3f(row.normalRadial * c, row.normalRadial * s, row.normalUp);
    glVertex3f(row.radius * c, row.radius * s, row.height);
}

// The fountain as a surface of revolution: between every two rings a
// band, from the upper ring to the lower, all bands in one strip. Each band
// has an even count of corners, and two repeated corners join it to the
// next: the triangles between are empty and every band's turn as a strip
// of its own would have it.
void buildFountain(ParticleScene* scene) {
    scene->fountainList = glGenLists(1);
    glNewList(scene->fountainList, GL_COMPILE);
    const GLfloat diffuse[4] = {0.7f, 1.0f, 1.0f, 1.0f}, specular[4] = {1, 1, 1, 1};
    setFrontMaterial(diffuse, specular, 12.0f);
    glBegin(GL_TRIANGLE_STRIP);
    for (int row = 0; row + 1 < 14; ++row) {
        const FountainRow& upper = kFountain[row + 1];
        const FountainRow& lower = kFountain[row];
        if (row > 0) fountainVertex(upper, 0);
        for (int seg = 0; seg <= 32; ++seg) {
            fountainVertex(upper, seg);
            fountainVertex(lower, seg);
        }
        if (row + 2 < 14) fountainVertex(lower, 32);
    }
    glEnd();
    glEndList();
}

// The particles as squares facing the camera, kParticleSize wide, seen
// through the current matrices: in the camera's space a square keeps its
// sides along the axes and one depth, so it covers a rectangle of the
// window. Squares before the near plane or beyond the far one are left
// out whole, as OpenGL clips them.
void projectSprites(ParticleScene* scene) {
    GLfloat m[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    const float h = kParticleSize / 2 * kParticleLit;
    const float halfWidth = 0.5f * static_cast<float>(scene->width);
    const float halfHeight = 0.5f * static_cast<float>(scene->height);
    ParticleSprites* out = &scene->sprites[1 - scene->spritesDrawn];
    out->count = 0;
    for (const Particle& q : scene->slots) {
        if (!q.active) continue;
        const float ex = m[0] * q.x + m[4] * q.y + m[8] * q.z + m[12];
        const float ey = m[1] * q.x + m[5] * q.y + m[9] * q.z + m[13];
        const float ez = m[2] * q.x + m[6] * q.y + m[10] * q.z + m[14];
        // A perspective projection: w and depth follow the camera's z alone.
        const float w = p[11] * ez + p[15];
        const float z = p[10] * ez + p[14];
        if (!(w > 0.0f) || z < -w || z > w) continue;
        Sprite& s = out->items[out->count++];
        const float cx = p[8] * ez + p[12], cy = p[9] * ez + p[13];
        s.left = ((p[0] * (ex - h) + cx) / w + 1.0f) * halfWidth;
        s.right = ((p[0] * (ex + h) + cx) / w + 1.0f) * halfWidth;
        s.bottom = ((p[5] * (ey - h) + cy) / w + 1.0f) * halfHeight;
        s.top = ((p[5] * (ey + h) + cy) / w + 1.0f) * halfHeight;
        s.depth = static_cast<uint16_t>(std::lround((z / w + 1.0f) * 0.5f * 65535.0f));
        const float alpha = q.life * 4.0f < 1.0f ? q.life * 4.0f : 1.0f;
        spriteScale(&s, static_cast<uint8_t>(q.r * 255), static_cast<uint8_t>(q.g * 255),
                    static_cast<uint8_t>(q.b * 255), static_cast<uint8_t>(alpha * 255));
    }
}

// The window rectangle holding the fountain, a pixel wider each way, from
// the box around it: only there can anything hide a particle, the camera
// staying above the floor and the particles too.
void fountainBox(ParticleScene* scene) {
    GLdouble m[16], p[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetIntegerv(GL_VIEWPORT, viewport);
    float radius = 0.0f, top = 0.0f;
    for (const FountainRow& row : kFountain) {
        radius = row.radius > radius ? row.radius : radius;
        top = row.height > top ? row.height : top;
    }
    double low[2] = {1e30, 1e30}, high[2] = {-1e30, -1e30};
    bool behind = false;
    for (int corner = 0; corner < 8; ++corner) {
        GLdouble wx, wy, wz;
        const double x = (corner & 1) ? radius : -radius, y = (corner & 2) ? radius : -radius;
        const double z = (corner & 4) ? top : 0.0;
        const double ez = m[2] * x + m[6] * y + m[10] * z + m[14];
        if (ez > -1e-3 || !gluProject(x, y, z, m, p, viewport, &wx, &wy, &wz)) {
            behind = true;
            break;
        }
        low[0] = wx < low[0] ? wx : low[0];
        low[1] = wy < low[1] ? wy : low[1];
        high[0] = wx > high[0] ? wx : high[0];
        high[1] = wy > high[1] ? wy : high[1];
    }
    ParticleSprites* out = &scene->sprites[1 - scene->spritesDrawn];
    int x0 = 0, y0 = 0, x1 = scene->width, y1 = scene->height;
    if (!behind) {
        x0 = static_cast<int>(std::floor(std::max(low[0] - 1, 0.0)));
        y0 = static_cast<int>(std::floor(std::max(low[1] - 1, 0.0)));
        x1 = static_cast<int>(std::ceil(std::min(high[0] + 1, static_cast<double>(scene->width))));
        y1 = static_cast<int>(std::ceil(std::min(high[1] + 1, static_cast<double>(scene->height))));
    }
    out->boxX = x0;
    out->boxY = y0;
    out->boxWidth = x1 > x0 ? x1 - x0 : 0;
    out->boxHeight = y1 > y0 ? y1 - y0 : 0;
}

// Loads a luminance texture magnified beforehand, sampled nearest.
void loadMagnified(const uint8_t* texels, int size, int factor, TexelEdge edge, uint8_t* work) {
    texelsMagnify(texels, size, factor, edge, work);
    const GLint wrap = edge == kTexelRepeat ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, size * factor, size * factor, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, work);
}

void setLight(GLenum light, const GLfloat position[4], const GLfloat ambient[4],
              const GLfloat diffuse[4], const GLfloat specular[4]) {
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
    glEnable(light);
}

double degrees(double factor, double t) {
    return factor * t * kPi / 180.0;
}

void clearLayer(ParticleScene* scene) {
    if (scene->layer.pixels != nullptr)
        std::memset(scene->layer.pixels, 0, scene->layer.bufferLength);
    scene->layerHolds = -1;
}

// A black layer of the picture's size; without the memory for it every
// sprite waits for its picture.
void layerStart(ParticleScene* scene) {
    spriteWorkerFinish(scene->spriteWorker);
    const size_t bytes = static_cast<size_t>(scene->width) * scene->height * 4;
    if (scene->layer.pixels == nullptr || scene->layer.bufferLength != bytes) {
        std::free(scene->layer.pixels);
        scene->layer = Frame{};
        scene->layer.pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
        if (scene->layer.pixels != nullptr) {
            scene->layer.width = scene->width;
            scene->layer.height = scene->height;
            scene->layer.pitch = scene->width * 4;
            scene->layer.bufferLength = bytes;
            scene->layer.format = kPixFormatArgb;
        }
    }
    clearLayer(scene);
}
}  // namespace

void particlesGlStart(ParticleScene* scene, int width, int height) {
    scene->width = width;
    scene->height = height > 0 ? height : 1;
    static_assert(8 * kParticleMagnify == kParticleSpriteTexels, "the sprites' texel count");
    texelsMagnify(kParticleTexels, 8, kParticleMagnify, kTexelBorder, scene->spriteTexels);
    std::free(scene->depths);
    scene->depths = static_cast<uint16_t*>(
        std::malloc(static_cast<size_t>(scene->width) * scene->height * sizeof(uint16_t)));
    scene->sprites[0].count = scene->sprites[1].count = 0;
    scene->depthsFound = false;
    if (scene->spriteWorker == nullptr)
        scene->spriteWorker = spriteWorkerStart(kParticleSpriteThreads);
    layerStart(scene);
    glGenTextures(1, &scene->floorTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> magnified(16 * kFloorMagnify * 16 * kFloorMagnify);
    uint8_t floorTexels[16 * 16];
    makeFloorTexels(floorTexels);
    glBindTexture(GL_TEXTURE_2D, scene->floorTexture);
    loadMagnified(floorTexels, 16, kFloorMagnify, kTexelRepeat, magnified.data());
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    scene->separateSpecular = extensions != nullptr &&
                              std::strstr(extensions, "GL_EXT_separate_specular_color") != nullptr;
    if (scene->separateSpecular)
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    scene->floorList = 0;
    scene->fountainList = 0;
}

void particlesGlDraw(ParticleScene* scene, double t) {
    glViewport(0, 0, scene->width, scene->height);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(65.0, static_cast<double>(scene->width) / scene->height, 1.0, 60.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-80.0, 1, 0, 0);
    glRotated(-10.0 * std::sin(0.3 * t), 0, 1, 0);
    glRotated(-10.0 * t, 0, 0, 1);
    glTranslated(-(15 * std::sin(degrees(10, t)) + 2 * std::sin(degrees(3.1, t))),
                 -(2 * std::cos(degrees(2.9, t)) - 15 * std::cos(degrees(10, t))),
                 -(2 * std::cos(degrees(4.9, t)) + 4));
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);

    const GLfloat light1[4] = {0, -9, 8, 1}, ambient1[4] = {0.2f, 0.2f, 0.2f, 1},
                  diffuse1[4] = {0.8f, 0.4f, 0.2f, 1}, specular1[4] = {1, 0.6f, 0.2f, 0};
    const GLfloat light2[4] = {-15, 12, 1.5f, 1}, ambient2[4] = {0, 0, 0, 1},
                  diffuse2[4] = {0.2f, 0.4f, 0.8f, 1}, specular2[4] = {0.2f, 0.6f, 1, 0};
    const GLfloat noAmbient[4] = {0, 0, 0, 1};
    setLight(GL_LIGHT1, light1, ambient1, diffuse1, specular1);
    setLight(GL_LIGHT2, light2, ambient2, diffuse2, specular2);
    setLight(GL_LIGHT3, scene->glowPosition, noAmbient, scene->glowColour, scene->glowColour);
    glEnable(GL_LIGHTING);
    const GLfloat fogColour[4] = {0.1f, 0.1f, 0.1f, 1};
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, 0.05f);
    glFogfv(GL_FOG_COLOR, fogColour);
    glEnable(GL_FOG);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    if (scene->floorList == 0) buildFloor(scene);
    glCallList(scene->floorList);
    if (scene->fountainList == 0) buildFountain(scene);
    glCallList(scene->fountainList);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    // The particles go into the picture once it is read back.
    projectSprites(scene);
    fountainBox(scene);
    scene->spritesDrawn = 1 - scene->spritesDrawn;
}

namespace {
ParticleSprites* spritesOf(ParticleScene* scene, ParticlePicture picture) {
    const int drawn = scene->spritesDrawn;
    return &scene->sprites[picture == kParticlesLastDrawn ? drawn : 1 - drawn];
}

// Reads the depths where the picture's fountain may hide its sprites;
// false when they cannot be read, and nothing hides them then.
bool readDepths(ParticleScene* scene, const ParticleSprites* sprites) {
    const bool fits = scene->depths != nullptr &&
                      sprites->boxX + sprites->boxWidth <= scene->width &&
                      sprites->boxY + sprites->boxHeight <= scene->height;
    return fits && offscreenReadDepth(sprites->boxX, sprites->boxY, sprites->boxWidth,
                                      sprites->boxHeight, scene->depths);
}

// A job over all the sprites of a list, their box holding `depth`.
SpriteJob spriteJob(ParticleScene* scene, const ParticleSprites* sprites, Frame* frame,
                    const uint16_t* depth) {
    SpriteJob job;
    job.sprites = sprites->items;
    job.count = sprites->count;
    job.texture = {scene->spriteTexels, kParticleSpriteTexels, 0.5f - kParticleLit / 2,
                   0.5f + kParticleLit / 2};
    job.depths.x = sprites->boxX;
    job.depths.y = sprites->boxY;
    job.depths.width = sprites->boxWidth;
    job.depths.height = sprites->boxHeight;
    job.depths.depth = depth;
    job.depths.hideAll = false;
    job.frame = frame;
    return job;
}
}  // namespace

void particlesReadDepths(ParticleScene* scene, ParticlePicture picture) {
    const ParticleSprites* sprites = spritesOf(scene, picture);
    scene->depthsFound = readDepths(scene, sprites);
}

void particlesBeginSprites(ParticleScene* scene, ParticlePicture picture, Frame* frame) {
    ParticleSprites* sprites = spritesOf(scene, picture);
    const uint16_t* depth = scene->depthsFound ? scene->depths : nullptr;
    scene->depthsFound = false;
    SpriteJob job = spriteJob(scene, sprites, frame, depth);
    const int list = static_cast<int>(sprites - scene->sprites);
    if (scene->layerHolds == list && frame != nullptr) {
        // The pixels outside the box are in the layer (or still going in).
        spriteWorkerFinish(scene->spriteWorker);
        scene->layerHolds = -1;
        if (spritesAddLayer(frame, &scene->layer)) {
            // What is left is so little that waking the threads costs more.
            spritesAddWithin(job.sprites, job.count, &job.texture, &job.depths, frame);
            return;
        }
        clearLayer(scene);
    }
    spriteWorkerBegin(scene->spriteWorker, &job);
}

void particlesFinishSprites(ParticleScene* scene) {
    spriteWorkerFinish(scene->spriteWorker);
}

void particlesBeginLayer(ParticleScene* scene) {
    if (scene->layer.pixels == nullptr) return;
    if (scene->layerHolds >= 0) {
        // Never brought onto its picture: the layer starts over.
        spriteWorkerFinish(scene->spriteWorker);
        clearLayer(scene);
    }
    const ParticleSprites* sprites = spritesOf(scene, kParticlesLastDrawn);
    SpriteJob job = spriteJob(scene, sprites, &scene->layer, nullptr);
    job.depths.hideAll = true;
    scene->layerHolds = static_cast<int>(sprites - scene->sprites);
    spriteWorkerBegin(scene->spriteWorker, &job);
}

void particlesGlStop(ParticleScene* scene) {
    if (scene->floorTexture != 0) glDeleteTextures(1, &scene->floorTexture);
    scene->floorTexture = 0;
    if (scene->floorList != 0) glDeleteLists(scene->floorList, 1);
    if (scene->fountainList != 0) glDeleteLists(scene->fountainList, 1);
    scene->floorList = scene->fountainList = 0;
}

void particlesGlForget(ParticleScene* scene) {
    spriteWorkerStop(scene->spriteWorker);
    scene->spriteWorker = nullptr;
    std::free(scene->depths);
    scene->depths = nullptr;
    std::free(scene->layer.pixels);
    scene->layer = Frame{};
    scene->layerHolds = -1;
    scene->sprites[0].count = scene->sprites[1].count = 0;
    scene->floorTexture = 0;
    scene->floorList = scene->fountainList = 0;
}
