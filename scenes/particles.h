// The Particles scene: a fountain throwing 375 particles a second over a
// floor, under gravity, bouncing on the fountain's top and the floor, lit by
// a glow that follows the newest particle. Height is z.
#pragma once

#include <cstdint>

#include "pixlane/pixlane.h"
#include "scenes/sprite_worker.h"
#include "scenes/sprites.h"

constexpr int kParticleSlots = 3000;
constexpr double kParticleStep = 1.0 / 750;      // longest physics sub-step, seconds
constexpr double kParticleInterval = 1.0 / 375;  // one birth per interval

/** The particle texture, 8 x 8 luminance texels, first row at t = 0. */
extern const uint8_t kParticleTexels[8 * 8];

struct Particle {
    float x, y, z;
    float vx, vy, vz;
    float r, g, b;
    float life;  // 1 at birth, falling to 0
    int active;
};

// The particles of one picture as the camera saw them, added to the
// picture once it is read back, and the window rectangle where the
// fountain may hide them.
struct ParticleSprites {
    Sprite items[kParticleSlots];
    int count;
    int boxX, boxY, boxWidth, boxHeight;  // empty when the fountain is out of view
};

// The threads that add a picture's sprites, besides the main thread.
constexpr int kParticleSpriteThreads = 2;

// The particle texture magnified as the sprites sample it (texels.h).
constexpr int kParticleSpriteTexels = 64;

struct ParticleScene {
    Particle slots[kParticleSlots];
    float accumulator;    // time towards the next birth
    double clockOrigin;   // scene clock at the start, seconds
    double previousTime;  // the previous frame's scene time (kept across starts)
    float glowPosition[4];
    float glowColour[4];
    uint32_t seed;  // random numbers of the births
    int width, height;
    uint32_t floorTexture;
    uint32_t floorList, fountainList;
    bool separateSpecular;
    uint32_t context;            // offscreenContextId the texture and lists belong to
    ParticleSprites sprites[2];  // of the last two pictures drawn, in turn
    int spritesDrawn;            // the list of the last picture drawn
    uint16_t* depths;            // room for a frame's depths, read where the fountain is
    bool depthsFound;            // particlesReadDepths read them for the sprites begun next
    SpriteWorker* spriteWorker;  // adds the sprites; null: the caller does
    // The last picture's sprites outside its box, added up on the worker
    // into a layer of their own while the renderer draws the picture: the
    // list they came from (-1: none) and the layer, black elsewhere.
    int layerHolds;
    Frame layer;  // its pixels owned, a frame's size; null pixels: no layer

    uint8_t spriteTexels[kParticleSpriteTexels * kParticleSpriteTexels];
};

/** Clears every slot and the birth accumulator (the previous frame's time stays). */
void particlesReset(ParticleScene* scene, uint32_t seed);
/** Moves one particle by `s` seconds: ageing, gravity and the bounces. */
void particleMove(Particle* p, float s);
/** Births a particle in the first free slot at scene time `t`; false when
 *  every slot is taken. */
bool particleBirth(ParticleScene* scene, double t, Particle** born);
/** Advances the scene by `dt` seconds in sub-steps of at most
 *  kParticleStep; `t` is the scene time at the frame. No or negative time
 *  changes nothing. */
void particlesAdvance(ParticleScene* scene, double t, double dt);
/** How many slots are active. */
int particlesActive(const ParticleScene* scene);

/** Creates the texture, the sprites' texels, room for the depths and the
 *  OpenGL state; needs a current context. */
void particlesGlStart(ParticleScene* scene, int width, int height);
/** Draws the floor and the fountain at scene time `t` and notes the
 *  particles as that picture's sprites. */
void particlesGlDraw(ParticleScene* scene, double t);
/** Which picture's sprites: the last one drawn, or the one before it (the
 *  picture a late read-back brings while the last one is drawn). */
enum ParticlePicture { kParticlesLastDrawn, kParticlesDrawnBefore };

/** Reads the depths where that picture may hide its sprites (needs the
 *  context and the picture collected or presented), for the
 *  particlesBeginSprites that follows. */
void particlesReadDepths(ParticleScene* scene, ParticlePicture picture);
/** Starts adding that picture's sprites to `frame`, which has received it,
 *  hidden where particlesReadDepths found nearer depths (none when it was
 *  not called first). Until particlesFinishSprites the frame, the depths
 *  and that picture's sprites are the worker's; the next picture notes its
 *  own in the other list. */
void particlesBeginSprites(ParticleScene* scene, ParticlePicture picture, Frame* frame);
/** Waits until the sprites begun last are in their frame. */
void particlesFinishSprites(ParticleScene* scene);
/** Starts adding up the last picture's sprites outside its box on the
 *  worker, ahead of its read-back; the particlesBeginSprites that brings
 *  the picture then adds the layer and the sprites' pixels in the box. */
void particlesBeginLayer(ParticleScene* scene);
/** Deletes the texture and lists. */
void particlesGlStop(ParticleScene* scene);
/** Frees what does not go with the context (the room for the depths, the
 *  sprite worker). */
void particlesGlForget(ParticleScene* scene);
