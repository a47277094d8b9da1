// OpenGL drawing of the Particles scene: floor and fountain from display
// lists made on first use, particles as camera-facing squares in batches.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scenes/particles.h"
#include "scenes/texels.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kBatch = 32;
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
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(xs[i] * texScale, ys[i] * texScale);
        glVertex3f(xs[i] * 80.0f, ys[i] * 80.0f, 0.0f);
    }
    glEnd();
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
    glBindTexture(GL_TEXTURE_2D, scene->textures[1]);
    floorQuadrant(-1, -1, 0, 0, 0);
    floorQuadrant(0, -1, 1, 0, 0);
    floorQuadrant(-1, 0, 0, 1, 0);
    floorQuadrant(0, 0, 1, 1, 0);
    glDisable(GL_TEXTURE_2D);
    glEndList();
}

void buildFountain(ParticleScene* scene) {
    scene->fountainList = glGenLists(1);
    glNewList(scene->fountainList, GL_COMPILE);
    const GLfloat diffuse[4] = {0.7f, 1.0f, 1.0f, 1.0f}, specular[4] = {1, 1, 1, 1};
    setFrontMaterial(diffuse, specular, 12.0f);
    for (int row = 0; row + 1 < 14; ++row) {
        const FountainRow& a = kFountain[row];
        const FountainRow& b = kFountain[row + 1];
        glBegin(GL_TRIANGLE_STRIP);
        for (int seg = 0; seg <= 32; ++seg) {
            const double angle = seg * (kPi / 16);
            const float c = static_cast<float>(std::cos(angle)),
                        s = static_cast<float>(std::sin(angle));
            glNormal3f(b.normalRadial * c, b.normalRadial * s, b.normalUp);
            glVertex3f(b.radius * c, b.radius * s, b.height);
            glNormal3f(a.normalRadial * c, a.normalRadial * s, a.normalUp);
            glVertex3f(a.radius * c, a.radius * s, a.height);
        }
        glEnd();
    }
    glEndList();
}

struct ParticleVertex {
    GLfloat s, t;
    GLubyte r, g, b, a;
    GLfloat x, y, z;
};

void drawParticles(ParticleScene* scene) {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float h = kParticleSize / 2 * kParticleLit;
    // The view's right and up axes in world space are the matrix's first two rows.
    const float rx = m[0] * h, ry = m[4] * h, rz = m[8] * h;
    const float ux = m[1] * h, uy = m[5] * h, uz = m[9] * h;

    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, scene->textures[0]);
    ParticleVertex batch[kBatch * 4];
    int inBatch = 0;
    auto flush = [&]() {
        if (inBatch == 0) return;
        glInterleavedArrays(GL_T2F_C4UB_V3F, 0, batch);
        glDrawArrays(GL_QUADS, 0, inBatch * 4);
        inBatch = 0;
    };
    for (const Particle& p : scene->slots) {
        if (!p.active) continue;
        const float alpha = p.life * 4.0f < 1.0f ? p.life * 4.0f : 1.0f;
        const GLubyte r = static_cast<GLubyte>(p.r * 255), g = static_cast<GLubyte>(p.g * 255),
                      b = static_cast<GLubyte>(p.b * 255), a = static_cast<GLubyte>(alpha * 255);
        const float corners[4][3] = {
            {p.x - rx - ux, p.y - ry - uy, p.z - rz - uz},
            {p.x + rx - ux, p.y + ry - uy, p.z + rz - uz},
            {p.x + rx + ux, p.y + ry + uy, p.z + rz + uz},
            {p.x - rx + ux, p.y - ry + uy, p.z - rz + uz},
        };
        const GLfloat lo = 0.5f - kParticleLit / 2, hi = 0.5f + kParticleLit / 2;
        const GLfloat tex[4][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
        for (int c = 0; c < 4; ++c) {
            batch[inBatch * 4 + c] = {tex[c][0],     tex[c][1],    r, g, b, a, corners[c][0],
                                      corners[c][1], corners[c][2]};
        }
        if (++inBatch == kBatch) flush();
    }
    flush();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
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
}  // namespace

void particlesGlStart(ParticleScene* scene, int width, int height) {
    scene->width = width;
    scene->height = height > 0 ? height : 1;
    glGenTextures(2, scene->textures);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> magnified(16 * kFloorMagnify * 16 * kFloorMagnify);
    glBindTexture(GL_TEXTURE_2D, scene->textures[0]);
    loadMagnified(kParticleTexels, 8, kParticleMagnify, kTexelBorder, magnified.data());
    uint8_t floorTexels[16 * 16];
    makeFloorTexels(floorTexels);
    glBindTexture(GL_TEXTURE_2D, scene->textures[1]);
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
    drawParticles(scene);
    glDisable(GL_DEPTH_TEST);
}

void particlesGlStop(ParticleScene* scene) {
    if (scene->textures[0] != 0) glDeleteTextures(2, scene->textures);
    scene->textures[0] = scene->textures[1] = 0;
    if (scene->floorList != 0) glDeleteLists(scene->floorList, 1);
    if (scene->fountainList != 0) glDeleteLists(scene->fountainList, 1);
    scene->floorList = scene->fountainList = 0;
}
