#include "scenes/particles.h"

#include <cmath>
#include <cstring>

#include "scenes/scene_random.h"

namespace {
constexpr float kGravity = 9.8f;
constexpr float kAgeing = 0.125f;            // life lost per second
constexpr float kBounce = 0.75f;             // share of the speed a bounce keeps
constexpr float kFountainTop = 3.35f;        // height of the fountain's basin rim
constexpr float kFountainRadius2 = 3.8025f;  // 1.95 squared
constexpr float kFloor = 0.35f;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

const uint8_t kParticleTexels[8 * 8] = {
    0, 0,  0,   0,   0,   0,   0,  0, 0, 0,  17,  34,  34,  17,  0,  0,
    0, 17, 51,  136, 119, 51,  17, 0, 0, 34, 136, 255, 238, 119, 34, 0,
    0, 34, 119, 238, 255, 136, 34, 0, 0, 17, 51,  119, 136, 51,  17, 0,
    0, 0,  17,  51,  34,  17,  0,  0, 0, 0,  0,   0,   0,   0,   0,  0,
};

void particlesReset(ParticleScene* scene, uint32_t seed) {
    for (Particle& p : scene->slots) std::memset(&p, 0, sizeof p);
    scene->accumulator = 0.0f;
    scene->seed = seed;
}

void particleMove(Particle* p, float s) {
    p->life -= kAgeing * s;
    if (p->life <= 0.0f) {
        p->active = 0;
        return;
    }
    p->vz -= kGravity * s;
    p->x += p->vx * s;
    p->y += p->vy * s;
    p->z += p->vz * s;
    if (p->vz >= 0.0f) return;
    if (p->x * p->x + p->y * p->y < kFountainRadius2 && p->z < kFountainTop) {
        p->vz = -kBounce * p->vz;
        p->z = kFountainTop + kBounce * (kFountainTop - p->z);
    } else if (p->z < kFloor) {
        p->vz = -kBounce * p->vz;
        p->z = kFloor + kBounce * (kFloor - p->z);
    }
}

bool particleBirth(ParticleScene* scene, double t, Particle** born) {
    Particle* p = nullptr;
    for (Particle& slot : scene->slots) {
        if (!slot.active) {
            p = &slot;
            break;
        }
    }
    if (p == nullptr) return false;
    const double f = (0.8 + 0.1 * (std::sin(0.5 * t) + std::sin(1.31 * t))) * 8.0;
    const double a = (sceneRand(&scene->seed) & 4095) * (2.0 * kPi / 4096);
    const double v = 0.7 + (sceneRand(&scene->seed) & 4095) * (0.3 / 4096);
    p->x = 0.0f;
    p->y = 0.0f;
    p->z = 3.0f;
    p->vx = static_cast<float>(0.4 * f * std::cos(a));
    p->vy = static_cast<float>(0.4 * f * std::sin(a));
    p->vz = static_cast<float>(f * v);
    p->r = static_cast<float>(0.7 + 0.3 * std::sin(0.34 * t + 0.1));
    p->g = static_cast<float>(0.6 + 0.4 * std::sin(0.63 * t + 1.1));
    p->b = static_cast<float>(0.6 + 0.4 * std::sin(0.91 * t + 2.1));
    p->life = 1.0f;
    p->active = 1;
    scene->glowPosition[0] = static_cast<float>(0.4 * std::sin(1.34 * t));
    scene->glowPosition[1] = static_cast<float>(0.4 * std::sin(3.11 * t));
    scene->glowPosition[2] = 4.0f;
    scene->glowPosition[3] = 1.0f;
    scene->glowColour[0] = p->r;
    scene->glowColour[1] = p->g;
    scene->glowColour[2] = p->b;
    scene->glowColour[3] = 1.0f;
    *born = p;
    return true;
}

void particlesAdvance(ParticleScene* scene, double t, double dt) {
    double remaining = dt;
    while (remaining > 0.0) {
        const float s = static_cast<float>(remaining < kParticleStep ? remaining : kParticleStep);
        remaining -= kParticleStep;
        for (Particle& p : scene->slots) {
            if (p.active) particleMove(&p, s);
        }
        scene->accumulator += s;
        while (scene->accumulator >= static_cast<float>(kParticleInterval)) {
            scene->accumulator -= static_cast<float>(kParticleInterval);
            Particle* born = nullptr;
            // A birth with every slot taken is skipped; its interval is used up all the same.
            if (particleBirth(scene, t + scene->accumulator, &born))
                particleMove(born, scene->accumulator);
        }
    }
}

int particlesActive(const ParticleScene* scene) {
    int n = 0;
    for (const Particle& p : scene->slots) n += p.active != 0;
    return n;
}
