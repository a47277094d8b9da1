/*
 * Moves the fountain's particles through time, ages them, bounces them and births new ones in a
 * fixed array of slots. An advance copies the slots into field-by-field lanes, runs short
 * sub-steps over them and copies the result back. Births happen between sub-steps: each is written
 * to its slot in full, caught up to the present and then put into the lanes. The accumulator
 * carries unused birth time from one call to the next, and the seed and the glow change with each
 * birth. The bounce arithmetic exists in a scalar, a four-wide and an eight-wide form, which must
 * be changed together.
 */
#include "scenes/particles.h"

#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "scenes/scene_random.h"

namespace {
constexpr float kGravity = 9.8f;
// A life of 1 lasts about 1 / 0.125 = 8 seconds, in which 375 births a second come to 3000, the
// number of slots. Slower ageing or more births would make births fail for want of a slot.
constexpr float kAgeing = 0.125f;            // life lost per second
constexpr float kBounce = 0.75f;             // share of the speed a bounce keeps
// The bounce limits apply to a particle's centre and lie half its drawn width of 0.7 outside the
// drawn shapes: 3.0 + 0.35 for the top, 1.6 + 0.35 for the radius and 0 + 0.35 for the floor. A
// new particle size or fountain outline in the drawing code needs new values here.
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

// The glow is left alone, so it keeps its last place and colour until the next birth.
void particlesReset(ParticleScene* scene, uint32_t seed) {
    for (Particle& p : scene->slots) std::memset(&p, 0, sizeof p);
    scene->accumulator = 0.0f;
    scene->seed = seed;
}

void particleMove(Particle* p, float s) {
    p->life -= kAgeing * s;
    // A particle whose life runs out stays where it was; only its life and active flag change, and
    // the slot is free for a birth.
    if (p->life <= 0.0f) {
        p->active = 0;
        return;
    }
    // Written without branches on the bounces, which follow no pattern a
    // processor could guess: every particle moves every sub-step.
    const float vz = p->vz - kGravity * s;
    const float x = p->x + p->vx * s;
    const float y = p->y + p->vy * s;
    // Height uses the speed after gravity, not the old one; the vector versions do the same, and
    // all must agree.
    const float z = p->z + vz * s;
    // Only a falling particle can bounce. Births start at height 3.0, inside the radius and below
    // the 3.35 limit, so without this test they would be thrown up to the top at once.
    const bool falling = vz < 0.0f;
    const bool onTop = falling && x * x + y * y < kFountainRadius2 && z < kFountainTop;
    const bool onFloor = falling && z < kFloor;
    // The top takes precedence, since a particle inside the radius and below the floor limit
    // passes both tests.
    const float level = onTop ? kFountainTop : kFloor;
    const bool bounces = onTop || onFloor;
    p->x = x;
    p->y = y;
    p->vz = bounces ? -kBounce * vz : vz;
    // The depth sunk below the level is mirrored above it and scaled like the speed: at z = 0.31
    // over the floor, 0.35 + 0.75 * 0.04 = 0.38, and a vz of -4 becomes 3.
    p->z = bounces ? level + kBounce * (level - z) : z;
}

namespace {
// A birth at scene time `t` into slot `p`.
void particleBorn(ParticleScene* scene, double t, Particle* p) {
    // The two sines add up to between -2 and 2, so f runs from 4.8 to 8.0.
    const double f = (0.8 + 0.1 * (std::sin(0.5 * t) + std::sin(1.31 * t))) * 8.0;
    // The low twelve bits pick one of 4096 directions, and the next draw a share of the upward
    // speed from 0.7 to just under 1. Swapping the two draws would change the fountain a given
    // seed produces.
    const double a = (sceneRand(&scene->seed) & 4095) * (2.0 * kPi / 4096);
    const double v = 0.7 + (sceneRand(&scene->seed) & 4095) * (0.3 / 4096);
    p->x = 0.0f;
    p->y = 0.0f;
    p->z = 3.0f;
    p->vx = static_cast<float>(0.4 * f * std::cos(a));
    p->vy = static_cast<float>(0.4 * f * std::sin(a));
    p->vz = static_cast<float>(f * v);
    // The colours stay within 0 to 1 (red from 0.4, green and blue from 0.2), which the drawing
    // code relies on when it multiplies them by 255 and casts to a byte.
    p->r = static_cast<float>(0.7 + 0.3 * std::sin(0.34 * t + 0.1));
    p->g = static_cast<float>(0.6 + 0.4 * std::sin(0.63 * t + 1.1));
    p->b = static_cast<float>(0.6 + 0.4 * std::sin(0.91 * t + 2.1));
    p->life = 1.0f;
    p->active = 1;
    scene->glowPosition[0] = static_cast<float>(0.4 * std::sin(1.34 * t));
    scene->glowPosition[1] = static_cast<float>(0.4 * std::sin(3.11 * t));
    scene->glowPosition[2] = 4.0f;
    // A fourth component of 1 makes this a light at a point for OpenGL; 0 would make it a
    // direction.
    scene->glowPosition[3] = 1.0f;
    scene->glowColour[0] = p->r;
    scene->glowColour[1] = p->g;
    scene->glowColour[2] = p->b;
    scene->glowColour[3] = 1.0f;
}

// The moving parts of every slot side by side, field by field, so that a
// sub-step moves four particles at a time with the same arithmetic as
// particleMove, in the same order, giving the same numbers.
struct ParticleLanes {
    // The four-wide code uses aligned loads and stores, which fault without this 16-byte
    // alignment. The eight-wide code would need 32 and therefore uses the unaligned kind.
    alignas(16) float x[kParticleSlots], y[kParticleSlots], z[kParticleSlots];
    alignas(16) float vx[kParticleSlots], vy[kParticleSlots], vz[kParticleSlots];
    alignas(16) float life[kParticleSlots];
    alignas(16) int32_t active[kParticleSlots];  // all bits set while active
};
static_assert(kParticleSlots % 8 == 0, "the lanes move four or eight slots at a time");

// One slot's moving parts into the lanes, and back out of them.
void lanesPut(ParticleLanes* l, int i, const Particle& p) {
    l->x[i] = p.x;
    l->y[i] = p.y;
    l->z[i] = p.z;
    l->vx[i] = p.vx;
    l->vy[i] = p.vy;
    l->vz[i] = p.vz;
    l->life[i] = p.life;
    // All bits set lets the value serve directly as a mask in the vector code; a plain 1 would
    // select a single bit of each float.
    l->active[i] = p.active != 0 ? -1 : 0;
}

// Sideways speed and colour are not copied, because no move changes them and a birth writes them
// to the slot itself.
void lanesTake(const ParticleLanes* l, int i, Particle* p) {
    p->x = l->x[i];
    p->y = l->y[i];
    p->z = l->z[i];
    p->vz = l->vz[i];
    p->life = l->life[i];
    p->active = l->active[i] != 0 ? 1 : 0;
}

#if defined(__SSE2__)
// lanesMove eight slots at a time, where the processor has AVX: the same
// operations, one by one (no fused multiply-adds), so the same numbers.
__attribute__((target("avx"))) inline __m256 pick(__m256 mask, __m256 yes, __m256 no) {
    return _mm256_or_ps(_mm256_and_ps(mask, yes), _mm256_andnot_ps(mask, no));
}

// Call this only after checking that the processor has AVX, as lanesMove does; elsewhere its
// instructions are illegal.
__attribute__((target("avx"))) void lanesMoveAvx(ParticleLanes* l, float step) {
    const __m256 s = _mm256_set1_ps(step);
    const __m256 ageing = _mm256_set1_ps(kAgeing * step), zero = _mm256_setzero_ps();
    const __m256 gravity = _mm256_set1_ps(kGravity * step), bounce = _mm256_set1_ps(kBounce);
    const __m256 radius2 = _mm256_set1_ps(kFountainRadius2), top = _mm256_set1_ps(kFountainTop);
    const __m256 floor = _mm256_set1_ps(kFloor);
    const __m256 minusBounce = _mm256_sub_ps(zero, bounce);
    for (int i = 0; i < kParticleSlots; i += 8) {
        const __m256 active = _mm256_castsi256_ps(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l->active + i)));
        if (_mm256_movemask_ps(active) == 0) continue;  // nothing moves, nothing changes
        const __m256 oldLife = _mm256_loadu_ps(l->life + i);
        const __m256 life = _mm256_sub_ps(oldLife, ageing);
        // Slots that are active and still have life left after ageing. This mask guards position
        // and speed below and becomes the new active mask, matching the early return in
        // particleMove.
        const __m256 moves = _mm256_and_ps(active, _mm256_cmp_ps(life, zero, _CMP_GT_OQ));
        const __m256 oldX = _mm256_loadu_ps(l->x + i), oldY = _mm256_loadu_ps(l->y + i);
        const __m256 oldZ = _mm256_loadu_ps(l->z + i), oldVz = _mm256_loadu_ps(l->vz + i);
        const __m256 vz = _mm256_sub_ps(oldVz, gravity);
        const __m256 x = _mm256_add_ps(oldX, _mm256_mul_ps(_mm256_loadu_ps(l->vx + i), s));
        const __m256 y = _mm256_add_ps(oldY, _mm256_mul_ps(_mm256_loadu_ps(l->vy + i), s));
        const __m256 z = _mm256_add_ps(oldZ, _mm256_mul_ps(vz, s));
        const __m256 falling = _mm256_cmp_ps(vz, zero, _CMP_LT_OQ);
        const __m256 inside = _mm256_cmp_ps(_mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)),
                                            radius2, _CMP_LT_OQ);
        const __m256 onTop =
            _mm256_and_ps(falling, _mm256_and_ps(inside, _mm256_cmp_ps(z, top, _CMP_LT_OQ)));
        const __m256 onFloor = _mm256_and_ps(falling, _mm256_cmp_ps(z, floor, _CMP_LT_OQ));
        const __m256 level = pick(onTop, top, floor);
        const __m256 bounces = _mm256_or_ps(onTop, onFloor);
        const __m256 bouncedVz = _mm256_mul_ps(minusBounce, vz);
        const __m256 bouncedZ =
            _mm256_add_ps(level, _mm256_mul_ps(bounce, _mm256_sub_ps(level, z)));
        // Life is stored under the old active mask, so a particle dying in this step still records
        // its final value.
        _mm256_storeu_ps(l->life + i, pick(active, life, oldLife));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(l->active + i), _mm256_castps_si256(moves));
        _mm256_storeu_ps(l->x + i, pick(moves, x, oldX));
        _mm256_storeu_ps(l->y + i, pick(moves, y, oldY));
        _mm256_storeu_ps(l->vz + i, pick(moves, pick(bounces, bouncedVz, vz), oldVz));
        _mm256_storeu_ps(l->z + i, pick(moves, pick(bounces, bouncedZ, z), oldZ));
    }
}

void lanesMove(ParticleLanes* l, float step) {
    // The processor is asked once, on the first call, and the answer is kept.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        lanesMoveAvx(l, step);
        return;
    }
    const __m128 s = _mm_set1_ps(step);
    const __m128 ageing = _mm_set1_ps(kAgeing * step), zero = _mm_setzero_ps();
    const __m128 gravity = _mm_set1_ps(kGravity * step), bounce = _mm_set1_ps(kBounce);
    const __m128 radius2 = _mm_set1_ps(kFountainRadius2), top = _mm_set1_ps(kFountainTop);
    const __m128 floor = _mm_set1_ps(kFloor);
    auto pick = [](__m128 mask, __m128 yes, __m128 no) {
        return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    };
    for (int i = 0; i < kParticleSlots; i += 4) {
        const __m128 active =
            _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<__m128i*>(l->active + i)));
        const __m128 oldLife = _mm_load_ps(l->life + i);
        const __m128 life = _mm_sub_ps(oldLife, ageing);
        const __m128 moves = _mm_and_ps(active, _mm_cmpgt_ps(life, zero));
        const __m128 vz = _mm_sub_ps(_mm_load_ps(l->vz + i), gravity);
        const __m128 x = _mm_add_ps(_mm_load_ps(l->x + i), _mm_mul_ps(_mm_load_ps(l->vx + i), s));
        const __m128 y = _mm_add_ps(_mm_load_ps(l->y + i), _mm_mul_ps(_mm_load_ps(l->vy + i), s));
        const __m128 z = _mm_add_ps(_mm_load_ps(l->z + i), _mm_mul_ps(vz, s));
        const __m128 falling = _mm_cmplt_ps(vz, zero);
        const __m128 inside = _mm_cmplt_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), radius2);
        const __m128 onTop = _mm_and_ps(falling, _mm_and_ps(inside, _mm_cmplt_ps(z, top)));
        const __m128 onFloor = _mm_and_ps(falling, _mm_cmplt_ps(z, floor));
        const __m128 level = pick(onTop, top, floor);
        const __m128 bounces = _mm_or_ps(onTop, onFloor);
        const __m128 bouncedVz = _mm_mul_ps(_mm_sub_ps(zero, bounce), vz);
        const __m128 bouncedZ = _mm_add_ps(level, _mm_mul_ps(bounce, _mm_sub_ps(level, z)));
        _mm_store_ps(l->life + i, pick(active, life, oldLife));
        _mm_store_si128(reinterpret_cast<__m128i*>(l->active + i), _mm_castps_si128(moves));
        _mm_store_ps(l->x + i, pick(moves, x, _mm_load_ps(l->x + i)));
        _mm_store_ps(l->y + i, pick(moves, y, _mm_load_ps(l->y + i)));
        _mm_store_ps(l->vz + i, pick(moves, pick(bounces, bouncedVz, vz), _mm_load_ps(l->vz + i)));
        _mm_store_ps(l->z + i, pick(moves, pick(bounces, bouncedZ, z), _mm_load_ps(l->z + i)));
    }
}
#else
void lanesMove(ParticleLanes* l, float step) {
    for (int i = 0; i < kParticleSlots; ++i) {
        if (l->active[i] == 0) continue;
        // The sideways speeds are filled in here because lanesTake leaves them out; with zeros the
        // particle would not drift.
        Particle p{0, 0, 0, l->vx[i], l->vy[i], 0, 0, 0, 0, 0, 0};
        lanesTake(l, i, &p);
        particleMove(&p, step);
        lanesPut(l, i, p);
    }
}
#endif

// Searches the lanes, not the slots, whose active flags are out of date during an advance. Returns
// the lowest free index, or -1 when all are taken.
int lanesFirstFree(const ParticleLanes* l) {
    for (int i = 0; i < kParticleSlots; ++i)
        if (l->active[i] == 0) return i;
    return -1;
}
}  // namespace

// Works on the slots directly and leaves the accumulator alone. When it returns false, the seed,
// the glow and the caller's pointer are unchanged.
bool particleBirth(ParticleScene* scene, double t, Particle** born) {
    Particle* p = nullptr;
    for (Particle& slot : scene->slots) {
        if (!slot.active) {
            p = &slot;
            break;
        }
    }
    if (p == nullptr) return false;
    particleBorn(scene, t, p);
    *born = p;
    return true;
}

void particlesAdvance(ParticleScene* scene, double t, double dt) {
    // Written as a negation so that a NaN also returns here.
    if (!(dt > 0.0)) return;
    ParticleLanes* lanes = new (std::nothrow) ParticleLanes;
    // Without memory for the lanes the scene stays as it was, accumulator included.
    if (lanes == nullptr) return;
    for (int i = 0; i < kParticleSlots; ++i) lanesPut(lanes, i, scene->slots[i]);
    double remaining = dt;
    while (remaining > 0.0) {
        const float s = static_cast<float>(remaining < kParticleStep ? remaining : kParticleStep);
        // Taking off a full step even after a shorter one ends the loop: a dt of 0.003 gives two
        // steps of 0.00133 and one of 0.00033, then remaining falls below zero.
        remaining -= kParticleStep;
        lanesMove(lanes, s);
        scene->accumulator += s;
        while (scene->accumulator >= static_cast<float>(kParticleInterval)) {
            scene->accumulator -= static_cast<float>(kParticleInterval);
            // A birth with every slot taken is skipped; its interval is used up all the same.
            const int free = lanesFirstFree(lanes);
            if (free < 0) continue;
            Particle* born = &scene->slots[free];
            particleBorn(scene, t + scene->accumulator, born);
            // What is left in the accumulator is the time since the birth was due, so the newborn
            // is moved by just that much. It missed the lanesMove above and is not moved twice.
            particleMove(born, scene->accumulator);
            // Without this the final copy back would overwrite the newborn with the slot's old,
            // inactive state.
            lanesPut(lanes, free, *born);
        }
    }
    for (int i = 0; i < kParticleSlots; ++i) lanesTake(lanes, i, &scene->slots[i]);
    delete lanes;
}

int particlesActive(const ParticleScene* scene) {
    int n = 0;
    for (const Particle& p : scene->slots) n += p.active != 0;
    return n;
}
