#include "scenes/ride_train.h"

#include <cmath>
#include <initializer_list>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Column-major 4 x 4, as OpenGL's matrix stack keeps them.
struct Matrix {
    float m[16];
};

Matrix identity() {
    Matrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

// m x translation, as glTranslatef.
Matrix translated(const Matrix& m, float x, float y, float z) {
    Matrix t = identity();
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return multiply(m, t);
}

// m x a turn of `degrees` about the axis 0 (x), 1 (y) or 2 (z), as glRotatef.
Matrix turned(const Matrix& m, float degrees, int axis) {
    const double radians = degrees * kPi / 180.0;
    const float c = static_cast<float>(std::cos(radians)),
                s = static_cast<float>(std::sin(radians));
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    Matrix r = identity();
    r.m[a * 4 + a] = c;
    r.m[a * 4 + b] = s;
    r.m[b * 4 + a] = -s;
    r.m[b * 4 + b] = c;
    return multiply(m, r);
}

// Where a wheel keeps the vertex pair at step `i` of its rim: the pairs
// every kTrainWheelSlices / kTrainFewestSlices steps first, then those
// halfway between them, and so on, so that a wheel of n slices takes its
// first n + 1 pairs alone and only those need moving.
int wheelSlot(int i) {
    constexpr int coarsest = kTrainWheelSlices / kTrainFewestSlices;
    if (i % coarsest == 0) return i / coarsest;
    int step = coarsest / 2;
    while (i % step != 0) step /= 2;
    // After the kTrainWheelSlices / step / 2 + 1 pairs of the coarser levels.
    return kTrainWheelSlices / (2 * step) + 1 + (i / step) / 2;
}

void put(RideVertex* v, float x, float y, float z, float nx, float ny, float nz) {
    *v = {{x, y, z}, {nx, ny, nz}};
}

// One wheel in the running gear's frame: its ring in the plane z = 0.7 (the
// outer one at z = -0.7 when `outer` is -1), the tread reaching 0.1 further
// out, and the spokes from the hub to the ring's inner edge. Normals point
// away from the car.
void wheel(RideVertex* v, float outer) {
    const int pairs = kTrainWheelSlices + 1;
    for (int i = 0; i < pairs; ++i) {
        const double a = 2 * kPi * (i % kTrainWheelSlices) / kTrainWheelSlices;
        const float s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
        // Turning a wheel half round about y mirrors x and z.
        const float x = outer * s, z = outer * 0.7f, zTread = outer * 0.8f;
        const int at = 2 * wheelSlot(i);
        put(&v[at], 0.8f * x, 0.8f * c, z, 0, 0, outer);
        put(&v[at + 1], 0.6f * x, 0.6f * c, z, 0, 0, outer);
        put(&v[2 * pairs + at], 0.8f * x, 0.8f * c, z, outer * s, c, 0);
        put(&v[2 * pairs + at + 1], 0.8f * x, 0.8f * c, zTread, outer * s, c, 0);
    }
    // The spokes take the normal the tread ended with.
    RideVertex* hub = &v[kTrainHub];
    put(hub, 0, 0, outer * 0.7f, 0, 1, 0);
    for (int k = 0; k < kTrainSpokes; ++k) {
        const double a = k * 2 * kPi / kTrainSpokes;
        put(&hub[1 + k], outer * static_cast<float>(0.6 * std::cos(a)),
            static_cast<float>(0.6 * std::sin(a)), outer * 0.7f, 0, 1, 0);
    }
}

void axle(RideVertex* v) {
    for (int i = 0; i <= kTrainAxleSlices; ++i) {
        const double a = 2 * kPi * (i % kTrainAxleSlices) / kTrainAxleSlices;
        const float s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
        put(&v[2 * i], 0.08f * s, 0.08f * c, -0.8f, s, c, 0);
        put(&v[2 * i + 1], 0.08f * s, 0.08f * c, 0.8f, s, c, 0);
    }
}

// A quad's four corners in order, with one normal.
void quad(RideVertex* v, const float corners[4][3], float nx, float ny, float nz) {
    for (int k = 0; k < 4; ++k) put(&v[k], corners[k][0], corners[k][1], corners[k][2], nx, ny, nz);
}

// The body's front and back and its two slanted sides, in the car's frame
// (the platform's height is 1.1).
void body(RideVertex* v) {
    const float front[4][3] = {
        {-1.2f, 1.1f, 0.9f}, {1.2f, 1.1f, 0.9f}, {1.2f, 1.8f, 0.9f}, {-1.2f, 1.8f, 0.9f}};
    const float back[4][3] = {
        {1.2f, 1.1f, -0.9f}, {-1.2f, 1.1f, -0.9f}, {-1.2f, 1.8f, -0.9f}, {1.2f, 1.8f, -0.9f}};
    const float nose[4][3] = {
        {1.2f, 1.1f, 0.9f}, {1.2f, 1.1f, -0.9f}, {1.4f, 2.0f, -0.9f}, {1.4f, 2.0f, 0.9f}};
    const float tail[4][3] = {
        {-1.2f, 1.1f, -0.9f}, {-1.2f, 1.1f, 0.9f}, {-1.2f, 1.9f, 0.9f}, {-1.2f, 1.9f, -0.9f}};
    quad(v, front, 0, 0, 1);
    quad(v + 4, back, 0, 0, -1);
    quad(v + 8, nose, 1, 0, 0);
    quad(v + 12, tail, -1, 0, 0);
}

void platform(RideVertex* v) {
    const float corners[4][3] = {
        {-1.2f, 1.1f, 0.9f}, {1.2f, 1.1f, 0.9f}, {1.2f, 1.1f, -0.9f}, {-1.2f, 1.1f, -0.9f}};
    quad(v, corners, 0, 1, 0);
}

// Index lists, filled part by part.
struct Indices {
    uint16_t* at;
    int count;
};

void addQuad(Indices* out, int a, int b, int c, int d) {
    for (int i : {a, b, d, b, c, d}) out->at[out->count++] = static_cast<uint16_t>(i);
}

// The quads between every `step`-th pair of a strip of `pairs` vertex
// pairs, the last pair meeting the first's place; `slot` says where a pair
// is kept.
void addStrip(Indices* out, int first, int pairs, int step, int (*slot)(int)) {
    for (int i = 0; i + step < pairs; i += step) {
        const int a = first + 2 * slot(i), b = first + 2 * slot(i + step);
        addQuad(out, a, a + 1, b + 1, b);
    }
}

// A car's wheels with `slices` of the kTrainWheelSlices laid out, and its
// axle.
void addRunningTriangles(Indices* out, int car, int slices) {
    const int pairs = kTrainWheelSlices + 1, step = kTrainWheelSlices / slices;
    for (int w = 0; w < 2; ++w) {
        const int base = trainRunningFirst(car) + w * kTrainWheelVertices;
        addStrip(out, base, pairs, step, wheelSlot);
        addStrip(out, base + 2 * pairs, pairs, step, wheelSlot);
    }
    addStrip(out, trainRunningFirst(car) + 2 * kTrainWheelVertices, kTrainAxleSlices + 1, 1,
             [](int i) { return i; });
}

void addSpokes(Indices* out, int car) {
    for (int w = 0; w < 2; ++w) {
        const int hub = trainRunningFirst(car) + w * kTrainWheelVertices + kTrainHub;
        for (int k = 1; k <= kTrainSpokes; ++k) {
            out->at[out->count++] = static_cast<uint16_t>(hub);
            out->at[out->count++] = static_cast<uint16_t>(hub + k);
        }
    }
}

void addQuads(Indices* out, int first, int quads) {
    for (int q = 0; q < quads; ++q)
        addQuad(out, first + 4 * q, first + 4 * q + 1, first + 4 * q + 2, first + 4 * q + 3);
}

// Closes the draw that began at `first`, over the vertices it takes.
TrainDraw drawSince(const Indices& list, int first) {
    TrainDraw draw = {first, list.count - first, 0xFFFF, 0};
    for (int i = first; i < list.count; ++i) {
        draw.low = list.at[i] < draw.low ? list.at[i] : draw.low;
        draw.high = list.at[i] > draw.high ? list.at[i] : draw.high;
    }
    if (draw.count == 0) draw.low = 0;
    return draw;
}

void transform(const Matrix& m, const RideVertex* in, RideVertex* out, int count) {
    const float* a = m.m;
    for (int i = 0; i < count; ++i) {
        const float* p = in[i].position;
        const float* n = in[i].normal;
        for (int row = 0; row < 3; ++row) {
            out[i].position[row] =
                a[row] * p[0] + a[4 + row] * p[1] + a[8 + row] * p[2] + a[12 + row];
            out[i].normal[row] = a[row] * n[0] + a[4 + row] * n[1] + a[8 + row] * n[2];
        }
    }
}
}  // namespace

void rideTrainBuild(RideTrain* train) {
    for (int car = 0; car < kTrainCars; ++car) {
        RideVertex* running = &train->local[trainRunningFirst(car)];
        wheel(running, 1);
        wheel(running + kTrainWheelVertices, -1);
        axle(running + 2 * kTrainWheelVertices);
        body(&train->local[trainBodyFirst(car)]);
        platform(&train->local[trainPlatformFirst(car)]);
    }
    const int slices[kTrainCars] = {kTrainWheelSlices, kTrainWheelSlices, kTrainWheelSlices,
                                    kTrainWheelSlices};
    for (int& laid : train->slices) laid = -1;
    rideTrainSetSlices(train, slices);
}

void rideTrainSetSlices(RideTrain* train, const int slices[kTrainCars]) {
    bool same = true;
    for (int car = 0; car < kTrainCars; ++car) same = same && train->slices[car] == slices[car];
    if (same) return;
    for (int car = 0; car < kTrainCars; ++car) train->slices[car] = slices[car];
    Indices lines = {train->lines, 0};
    if (slices[0] > 0) addSpokes(&lines, 0);
    train->lineDraws[kTrainBlue] = drawSince(lines, 0);
    const int redLines = lines.count;
    for (int car = 1; car < kTrainCars; ++car)
        if (slices[car] > 0) addSpokes(&lines, car);
    train->lineDraws[kTrainRed] = drawSince(lines, redLines);
    train->lineDraws[kTrainWhite] = {lines.count, 0, 0, 0};

    Indices tris = {train->triangles, 0};
    if (slices[0] > 0) addRunningTriangles(&tris, 0, slices[0]);
    train->triangleDraws[kTrainBlue] = drawSince(tris, 0);
    // The last car has no body.
    const int red = tris.count;
    for (int car = 1; car < kTrainCars; ++car)
        if (slices[car] > 0) addRunningTriangles(&tris, car, slices[car]);
    for (int car = 0; car + 1 < kTrainCars; ++car)
        if (slices[car] > 0) addQuads(&tris, trainBodyFirst(car), 4);
    train->triangleDraws[kTrainRed] = drawSince(tris, red);
    const int white = tris.count;
    for (int car = 0; car < kTrainCars; ++car)
        if (slices[car] > 0) addQuads(&tris, trainPlatformFirst(car), 1);
    train->triangleDraws[kTrainWhite] = drawSince(tris, white);
}

int rideTrainWheelSlices(float radiusPixels) {
    // A rim of n slices strays r (1 - cos(pi / n)) inside the circle.
    for (int slices = kTrainFewestSlices; slices < kTrainWheelSlices; slices *= 2) {
        if (radiusPixels * (1 - std::cos(kPi / slices)) <= kTrainRimStray) return slices;
    }
    return kTrainWheelSlices;
}

void rideTrainCars(const Ride* ride, const Track* track, float cars[kTrainCars]) {
    const float c = static_cast<float>(track->count);
    auto ahead = [c](float q) { return q >= c ? q - c : q; };
    cars[0] = ride->position;
    cars[1] = ahead(static_cast<float>(static_cast<int>(ride->position + 40)));
    cars[2] = ahead(static_cast<float>(static_cast<int>(ride->position + 20)));
    const float behind = static_cast<float>(static_cast<int>(ride->position - 20));
    cars[3] = behind < 0 ? behind + c : behind;
}

void rideTrainLocate(RideTrain* train, const Track* track, const float cars[kTrainCars]) {
    const float toDegrees = static_cast<float>(180.0 / kPi);
    for (int car = 0; car < kTrainCars; ++car) {
        const float q = cars[car];
        const TrackPoint& p = track->points[trackWrap(track, static_cast<int>(q))];
        // The car sits on its track point, turned as the track is there, and
        // slides forward by the part of a point it has gone past it.
        Matrix m = translated(identity(), p.position[0], p.position[1], p.position[2]);
        m = turned(m, p.carAngles[2] * toDegrees, 2);
        m = turned(m, -p.carAngles[1] * toDegrees, 1);
        m = turned(m, p.carAngles[0] * toDegrees, 0);
        m = translated(m, static_cast<float>(-kTrackStep * (q - static_cast<int>(q))), 0.8f, 0);
        // The wheels turn a degree for every point travelled.
        const Matrix running = turned(m, -q, 2), chassis = translated(m, 0, -0.8f, 0);
        for (int k = 0; k < 16; ++k) {
            train->running[car][k] = running.m[k];
            train->chassis[car][k] = chassis.m[k];
        }
    }
}

void rideTrainCarMiddle(const RideTrain* train, int car, float out[3]) {
    const float* a = train->chassis[car];
    const float* p = kTrainCarMiddle;
    for (int row = 0; row < 3; ++row)
        out[row] = a[row] * p[0] + a[4 + row] * p[1] + a[8 + row] * p[2] + a[12 + row];
}

void rideTrainMove(RideTrain* train) {
    for (int car = 0; car < kTrainCars; ++car) {
        const int slices = train->slices[car];
        if (slices <= 0) continue;
        Matrix running, chassis;
        for (int k = 0; k < 16; ++k) {
            running.m[k] = train->running[car][k];
            chassis.m[k] = train->chassis[car][k];
        }
        // Of each wheel's ring and tread the first slices + 1 pairs
        // (wheelSlot), its hub and spokes; the axle.
        const RideVertex* local = &train->local[trainRunningFirst(car)];
        RideVertex* world = &train->world[trainRunningFirst(car)];
        const int pairs = kTrainWheelSlices + 1;
        for (int w = 0; w < 2; ++w) {
            const int wheel = w * kTrainWheelVertices;
            for (int strip = wheel; strip < wheel + 4 * pairs; strip += 2 * pairs)
                transform(running, local + strip, world + strip, 2 * (slices + 1));
            transform(running, local + wheel + kTrainHub, world + wheel + kTrainHub,
                      1 + kTrainSpokes);
        }
        transform(running, local + 2 * kTrainWheelVertices, world + 2 * kTrainWheelVertices,
                  kTrainAxleVertices);
        transform(chassis, &train->local[trainBodyFirst(car)], &train->world[trainBodyFirst(car)],
                  kTrainBodyVertices);
        transform(chassis, &train->local[trainPlatformFirst(car)],
                  &train->world[trainPlatformFirst(car)], kTrainPlatformVertices);
    }
}

void rideTrainPlace(RideTrain* train, const Track* track, const float cars[kTrainCars]) {
    rideTrainLocate(train, track, cars);
    rideTrainMove(train);
}
