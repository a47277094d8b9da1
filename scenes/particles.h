// The Particles scene: a fountain throwing 375 particles a second over a
// floor, under gravity, bouncing on the fountain's top and the floor, lit by
// a glow that follows the newest particle. Height is z.
#pragma once

#include <cstdint>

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

struct ParticleScene {
    Particle slots[kParticleSlots];
    float accumulator;    // time towards the next birth
    double clockOrigin;   // scene clock at the start, seconds
    double previousTime;  // the previous frame's scene time (kept across starts)
    float glowPosition[4];
    float glowColour[4];
    uint32_t seed;  // random numbers of the births
    int width, height;
    uint32_t textures[2];  // particle, floor
    uint32_t floorList, fountainList;
    bool separateSpecular;
    uint32_t context;  // offscreenContextId the textures and lists belong to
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

/** Creates the textures and the OpenGL state; needs a current context. */
void particlesGlStart(ParticleScene* scene, int width, int height);
/** Draws the floor, the fountain and the particles at scene time `t`. */
void particlesGlDraw(ParticleScene* scene, double t);
/** Deletes the textures and lists. */
void particlesGlStop(ParticleScene* scene);
