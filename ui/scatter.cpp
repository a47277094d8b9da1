/*
 * Turns an image into particles and draws them flying apart until their lives run out. Preparing
 * scans the image once and fixes lives and targets from a seed; starting copies those arrays. A
 * step then works out positions in the work array from the unmoved current and target ones, ages
 * the particles and blends the living onto the frame. Particles point at the image's pixels
 * instead of holding a colour, so the image must outlive the prepared scatter and the running
 * ones.
 */
#include "ui/scatter.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
double clockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A small linear congruential generator, so a seed fixes the scatter.
struct Random {
    uint32_t state;
    int next() {
        // The state wraps modulo 2^32 and the result is its bits 16 to 30, so 0 to 32767. Seed 1
        // gives 16838 first.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

ScatterParticle* newParticles(int count) {
    return new (std::nothrow) ScatterParticle[count > 0 ? count : 1]();
}

void copyParticles(ScatterParticle* to, const ScatterParticle* from, int count) {
    if (count > 0) std::memcpy(to, from, sizeof(ScatterParticle) * static_cast<size_t>(count));
}

uint8_t mix(uint32_t d, uint32_t s, uint32_t a, int shift) {
    const int dc = static_cast<int>((d >> shift) & 0xFF);
    const int sc = static_cast<int>((s >> shift) & 0xFF);
    // Dividing by 256 means that even alpha 255 stops just short of the source: from 0 towards 255
    // it gives 254.
    return static_cast<uint8_t>(dc + ((sc - dc) * static_cast<int>(a)) / 256);
}

uint32_t blend(uint32_t d, uint32_t s, uint32_t a) {
    return static_cast<uint32_t>(mix(d, s, a, 24)) << 24 |
           static_cast<uint32_t>(mix(d, s, a, 16)) << 16 |
           static_cast<uint32_t>(mix(d, s, a, 8)) << 8 | mix(d, s, a, 0);
}
}  // namespace

PreparedScatter* prepareScatter(const Frame* image, int steps, int spread, uint32_t seed) {
    if (image == nullptr) return nullptr;
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(image->pixels);
    const int stride = image->pitch / 4;
    int nonZero = 0;
    // This counts the whole image, while the filling loop below leaves out the last row and
    // column, so the arrays may be larger than needed but not too small.
    for (int r = 0; r < image->height; ++r)
        for (int c = 0; c < image->width; ++c) nonZero += pixels[r * stride + c] != 0;
    // Zeroed pointers let freePreparedScatter clean up when only some of the arrays could be
    // allocated.
    PreparedScatter* s = new (std::nothrow) PreparedScatter{};
    if (s == nullptr) return nullptr;
    s->base = newParticles(nonZero);
    s->targets = newParticles(nonZero);
    s->work = newParticles(nonZero);
    s->steps = steps;
    if (s->base == nullptr || s->targets == nullptr || s->work == nullptr) {
        freePreparedScatter(s);
        return nullptr;
    }
    Random random{seed};
    int count = 0;
    for (int r = 0; r + 1 < image->height; ++r) {
        for (int c = 0; c + 1 < image->width; ++c) {
            const uint32_t* p = &pixels[r * stride + c];
            if (*p == 0) continue;
            // Lives run from 0.2 to 1.69; a random 16838 leaves 38 after % 150 and gives 0.58. All
            // lives are drawn before the first target, and another order of calls would change the
            // scatter a seed gives.
            s->base[count] = {1, (random.next() % 150) * 0.01f + 0.2f, c, r, p};
            ++count;
        }
    }
    s->count = count;
    const int half = static_cast<int>(spread * 0.5);
    for (int i = 0; i < count; ++i) {
        s->targets[i] = s->base[i];
        // The spread is a divisor here and must not be zero. With 128 the offsets run from -64 to
        // 63.
        s->targets[i].x = random.next() % spread + s->base[i].x - half;
        s->targets[i].y = random.next() % spread + s->base[i].y - half;
    }
    return s;
}

PreparedScatter* prepareScatterNow(const Frame* image, int steps, int spread) {
    const uint32_t ticks = static_cast<uint32_t>(clockSeconds() * 1000.0);
    // Scatters of the same image and spread prepared within one millisecond come out alike.
    return prepareScatter(image, steps, spread, static_cast<uint32_t>(spread) + ticks);
}

RunningScatter* startScatter(const PreparedScatter* prepared) {
    if (prepared == nullptr) return nullptr;
    RunningScatter* r = new (std::nothrow) RunningScatter{};
    if (r == nullptr) return nullptr;
    r->current = newParticles(prepared->count);
    r->targets = newParticles(prepared->count);
    r->work = newParticles(prepared->count);
    if (r->current == nullptr || r->targets == nullptr || r->work == nullptr) {
        freeRunningScatter(r);
        return nullptr;
    }
    restartScatter(r, prepared);
    return r;
}

// The running arrays keep the size startScatter gave them, so `prepared` must not hold more
// particles than the one it was started with. The work array is not copied because each step
// refills it.
void restartScatter(RunningScatter* running, const PreparedScatter* prepared) {
    copyParticles(running->current, prepared->base, prepared->count);
    copyParticles(running->targets, prepared->targets, prepared->count);
    running->count = prepared->count;
    // stepScatterAt divides by the steps, so zero or less is replaced here.
    running->steps = prepared->steps > 0 ? prepared->steps : kScatterSteps;
    running->frameCounter = 0;
    running->wholeSeconds = 0;
    running->start = clockSeconds();
}

int stepScatter(RunningScatter* running, Frame* frame, int x, int y) {
    return stepScatterAt(running, frame, x, y, clockSeconds() - running->start);
}

int stepScatterAt(RunningScatter* running, Frame* frame, int x, int y, double elapsed) {
    // Zero on the first frame, so the image starts in place; it goes on past 1 if particles
    // outlive the steps.
    const float u = static_cast<float>(running->frameCounter) / static_cast<float>(running->steps);
    const int n = running->count;
    for (int i = 0; i < n; ++i) {
        const ScatterParticle& c = running->current[i];
        ScatterParticle& w = running->work[i];
        // Taken before the ageing below, so a particle is still drawn and counted in the frame
        // that ends its life; 0 is returned by a later step.
        w.alive = c.alive;
        w.pixel = c.pixel;
        if (!c.alive) continue;
        const ScatterParticle& t = running->targets[i];
        // The particle moves away from its target: from 10, with the target at 30 and u at 0.5, it
        // is drawn at 0.
        w.x = static_cast<int>((c.x - t.x) * u + c.x);
        w.y = static_cast<int>((c.y - t.y) * u + c.y);
    }
    // Lives shrink by the time since the last whole second before the
    // previous frame, in slices of at most 0.03 s.
    double k = elapsed - static_cast<double>(running->wholeSeconds);
    // Must follow the line above, which needs the previous frame's value. With frames at 2.3 and
    // 2.4 seconds, the second has k = 0.4 and takes about 0.04 off each life.
    running->wholeSeconds = static_cast<int64_t>(elapsed);
    while (k > 0) {
        const float d = static_cast<float>(k < 0.03 ? k : 0.03);
        for (int i = 0; i < n; ++i) {
            ScatterParticle& c = running->current[i];
            if (!c.alive) continue;
            c.life -= 0.1f * d;
            if (c.life < 0) c.alive = 0;
        }
        k -= d;
    }
    running->frameCounter += 1;

    int alive = 0;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(frame->pixels);
    const int stride = frame->pitch / 4;
    for (int i = 0; i < n; ++i) {
        const ScatterParticle& w = running->work[i];
        if (!w.alive) continue;
        ++alive;
        const int px = w.x + x, py = w.y + y;
        // Particles outside the frame were already counted as alive, so the position does not
        // change how long the effect lasts.
        if (px < 0 || py < 0 || px >= frame->width || py >= frame->height) continue;
        uint32_t& d = pixels[py * stride + px];
        const uint32_t s = *w.pixel;
        const uint32_t a = s >> 24;
        // Blending twice makes translucent pixels fainter: 200 over 0 at alpha 128 gives 100
        // inside, then 50.
        d = blend(d, blend(d, s, a), a);
    }
    return alive;
}

void freePreparedScatter(PreparedScatter* prepared) {
    if (prepared == nullptr) return;
    delete[] prepared->base;
    delete[] prepared->targets;
    delete[] prepared->work;
    delete prepared;
}

void freeRunningScatter(RunningScatter* running) {
    if (running == nullptr) return;
    delete[] running->current;
    delete[] running->targets;
    delete[] running->work;
    delete running;
}
