/*
 * Commands from the file set ramps on the builder's channels, and each wait line samples those
 * ramps point by point. A sample moves and turns the builder's frame, then stores what the mesh
 * and the train need later: position, cross-section, stress and car angles. Because the frame,
 * bank and channel values carry over from line to line, a builder must be reset before its first
 * line and fed in file order. The ride step only reads the finished points and keeps its own state
 * in Ride.
 */
#include "scenes/ride_track.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kLineMax = 256;

// The cross-section in the local frame (x along the track, y up, z across):
// two rails and the spine under them as square tubes (even corners; the odd
// slots repeat them), then the tie anchors under each rail and on the spine.
struct SectionPoint {
    float position[3], normal[3];
};
constexpr float kRail = 0.06f, kGauge = 0.75f, kSpine = 0.12f, kSpineDrop = -0.38f;
constexpr float kD = 0.70710678f;  // corner normals point out diagonally
// ride_mesh.cpp picks these entries by number: 0 to 6 and 8 to 14 in even steps for the rails, 16
// to 22 for the spine, 24 to 26 for the ties. The order around each tube also decides which way
// its quads face, so reordering entries turns faces inside out.
const SectionPoint kSection[kTrackSection] = {
    {{0, kRail, -kGauge - kRail}, {0, kD, -kD}},
    {{0, kRail, -kGauge - kRail}, {0, kD, -kD}},
    {{0, kRail, -kGauge + kRail}, {0, kD, kD}},
    {{0, kRail, -kGauge + kRail}, {0, kD, kD}},
    {{0, -kRail, -kGauge + kRail}, {0, -kD, kD}},
    {{0, -kRail, -kGauge + kRail}, {0, -kD, kD}},
    {{0, -kRail, -kGauge - kRail}, {0, -kD, -kD}},
    {{0, -kRail, -kGauge - kRail}, {0, -kD, -kD}},
    {{0, kRail, kGauge - kRail}, {0, kD, -kD}},
    {{0, kRail, kGauge - kRail}, {0, kD, -kD}},
    {{0, kRail, kGauge + kRail}, {0, kD, kD}},
    {{0, kRail, kGauge + kRail}, {0, kD, kD}},
    {{0, -kRail, kGauge + kRail}, {0, -kD, kD}},
    {{0, -kRail, kGauge + kRail}, {0, -kD, kD}},
    {{0, -kRail, kGauge - kRail}, {0, -kD, -kD}},
    {{0, -kRail, kGauge - kRail}, {0, -kD, -kD}},
    {{0, kSpineDrop + kSpine, -kSpine}, {0, kD, -kD}},
    {{0, kSpineDrop + kSpine, -kSpine}, {0, kD, -kD}},
    {{0, kSpineDrop + kSpine, kSpine}, {0, kD, kD}},
    {{0, kSpineDrop + kSpine, kSpine}, {0, kD, kD}},
    {{0, kSpineDrop - kSpine, kSpine}, {0, -kD, kD}},
    {{0, kSpineDrop - kSpine, kSpine}, {0, -kD, kD}},
    {{0, kSpineDrop - kSpine, -kSpine}, {0, -kD, -kD}},
    {{0, kSpineDrop - kSpine, -kSpine}, {0, -kD, -kD}},
    {{0, -kRail, -kGauge}, {0, 1, 0}},
    {{0, -kRail, kGauge}, {0, 1, 0}},
    {{0, kSpineDrop, 0}, {0, 1, 0}},
};

// out = a x b for column-major 4 x 4 matrices.
void multiply(const double a[16], const double b[16], double out[16]) {
    // The product goes to a local array first because turn() passes the same matrix as `a` and
    // `out`.
    double r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    std::memcpy(out, r, sizeof r);
}

void identity(double m[16]) {
    std::memset(m, 0, sizeof(double) * 16);
    m[0] = m[5] = m[10] = m[15] = 1;
}

// Rotation about local axis 0 (x), 1 (y) or 2 (z), applied on the right.
void turn(double frame[16], int axis, double angle) {
    double r[16];
    identity(r);
    const double c = std::cos(angle), s = std::sin(angle);
    // The other two axes follow cyclically, so a positive angle turns axis a towards b: for axis 2
    // that is x towards y, for axis 1 it is z towards x.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    r[a * 4 + a] = c;
    r[a * 4 + b] = s;
    r[b * 4 + a] = -s;
    r[b * 4 + b] = c;
    multiply(frame, r, frame);
}

void transformPoint(const double m[16], const float in[3], float out[3]) {
    for (int row = 0; row < 3; ++row)
        out[row] = static_cast<float>(m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] +
                                      m[12 + row]);
}

// Leaves out the translation column, since normals and the up vector must not move with the track.
void transformDirection(const double m[16], const float in[3], float out[3]) {
    for (int row = 0; row < 3; ++row)
        out[row] = static_cast<float>(m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2]);
}

// Starts a linear ramp from the channel's present value, even if an earlier ramp was unfinished.
// From 0, "pitch 30 10" gives a rate of 3 and reaches 30 on the tenth point. A line that matches
// counts as handled even when its count changes nothing.
bool setChannel(TrackBuilder* builder, const char* line, const char* word, int channel) {
    double value = 0;
    int count = 0;
    char format[32];
    std::snprintf(format, sizeof format, "%s %%lf %%d", word);
    if (std::sscanf(line, format, &value, &count) != 2) return false;
    TrackChannel& c = builder->channels[channel];
    // A count of 0 (or less) leaves the channel as it is.
    if (count > 0) {
        c.rate = (value - c.value) / count;
        c.remaining = count;
    }
    return true;
}
}  // namespace

bool trackInit(Track* track) {
    // Room for the longest track is taken at once, so adding points never moves the array, and
    // loading another file only has to set the count back.
    track->points = static_cast<TrackPoint*>(std::calloc(kTrackMaxPoints, sizeof(TrackPoint)));
    track->count = 0;
    track->cut = 0;
    return track->points != nullptr;
}

void trackFree(Track* track) {
    std::free(track->points);
    track->points = nullptr;
    track->count = 0;
}

void trackBuilderReset(TrackBuilder* builder) {
    for (TrackChannel& c : builder->channels) c = {0.0, 0.0, 10};
    identity(builder->frame);
    builder->bank = 0.0;
}

void trackAddPoint(TrackBuilder* builder, Track* track) {
    // A full track returns before the channels and frame advance, so only `cut` changes.
    if (track->count >= kTrackMaxPoints) {
        ++track->cut;
        return;
    }
    for (TrackChannel& c : builder->channels) {
        if (c.remaining > 0) {
            c.value += c.rate;
            --c.remaining;
        }
    }
    double* f = builder->frame;
    // Advance along the local x axis, then turn.
    for (int row = 0; row < 3; ++row) f[12 + row] += kTrackStep * f[row];
    const double k = kTrackTurnUnit;
    const double roll = builder->channels[kChannelRoll].value;
    const double pitch = builder->channels[kChannelPitch].value;
    const double heading = builder->channels[kChannelHeading].value;
    const double alignment = builder->channels[kChannelAlignment].value;
    // Each turn is about the axes the previous one left, so swapping these lines changes the
    // track's shape. From the identity frame, a positive pitch tips the travel axis downwards and
    // a positive heading swings it towards +z.
    turn(f, 0, -roll * k);
    turn(f, 1, -heading * k);
    turn(f, 2, -pitch * k);

    TrackPoint& p = track->points[track->count];
    for (int row = 0; row < 3; ++row) p.position[row] = static_cast<float>(f[12 + row]);
    p.channels[kChannelRoll] = static_cast<float>(roll * 0.02);
    p.channels[kChannelPitch] = static_cast<float>(pitch * 0.02);
    p.channels[kChannelHeading] = static_cast<float>(heading * 0.02);
    p.channels[kChannelAlignment] = static_cast<float>(alignment * 0.02);
    // Hundredths of a degree of bending per point, where roll matched by alignment adds nothing.
    // The mesh sets quad lengths by it: away from chunk borders and the track's end, a steady 0
    // gives quads 13 points long, a steady 100 (pitch 50 alone) quads of 6.
    p.stress = static_cast<int>((std::fabs(pitch * 0.02) + std::fabs(heading * 0.02) +
                                 std::fabs(roll * 0.02 - alignment * 0.02)) *
                                100);

    double banked[16];
    builder->bank += k * alignment;
    // The bank turns a copy, so it tilts the section about the travel axis without steering the
    // points that follow.
    std::memcpy(banked, f, sizeof banked);
    turn(banked, 0, -builder->bank);
    const float up[3] = {0, 1, 0};
    transformDirection(banked, up, p.up);

    builder->bank += k * alignment;
    std::memcpy(banked, f, sizeof banked);
    turn(banked, 0, -builder->bank);
    for (int i = 0; i < kTrackSection; ++i) {
        transformPoint(banked, kSection[i].position, p.section[i]);
        transformDirection(banked, kSection[i].normal, p.sectionNormal[i]);
    }

    const double* s = banked;
    // With both zero the travel axis lies along world z, and atan2 of them would give no usable
    // angle about z.
    if (s[0] != 0.0 || s[1] != 0.0) {
        p.carAngles[0] = static_cast<float>(std::atan2(s[6], s[10]));
        // Rounding can push the sine slightly past 1, where asin would return NaN.
        p.carAngles[1] = static_cast<float>(std::asin(s[2] < -1 ? -1 : (s[2] > 1 ? 1 : s[2])));
        p.carAngles[2] = static_cast<float>(std::atan2(s[1], s[0]));
    } else {
        p.carAngles[0] = static_cast<float>(std::atan2(-s[4], -s[8]));
        p.carAngles[1] = static_cast<float>(M_PI / 2);
        p.carAngles[2] = 0.0f;
    }
    ++track->count;
}

// Channel lines add no points themselves, so several ramps can run together during the next wait.
// A wait of n adds n + 1 points: "wait 9" adds ten, just enough to finish a ramp of 10.
void trackReadLine(TrackBuilder* builder, Track* track, const char* line) {
    if (line[0] == '\0' || line[0] == '#') return;
    if (setChannel(builder, line, "pitch", kChannelPitch)) return;
    if (setChannel(builder, line, "alignment", kChannelAlignment)) return;
    if (setChannel(builder, line, "heading", kChannelHeading)) return;
    if (setChannel(builder, line, "roll", kChannelRoll)) return;
    int wait = 0;
    if (std::sscanf(line, "wait %d", &wait) == 1 && wait >= 0) {
        // Past the track's end the points are only counted, so that the
        // whole file is read and the cut can be reported.
        for (long n = 0; n <= wait; ++n) {
            if (track->count >= kTrackMaxPoints) {
                // Counts the rest in one go: if "wait 9" finds room for four points, n is 4 here
                // and 6 are added to `cut`.
                track->cut += wait - static_cast<int>(n) + 1;
                break;
            }
            trackAddPoint(builder, track);
        }
    }
}

TrackLoad trackLoadFile(Track* track, const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return kTrackMissing;
    TrackBuilder builder;
    trackBuilderReset(&builder);
    track->count = 0;
    track->cut = 0;
    char line[kLineMax + 2];
    while (std::fgets(line, kLineMax + 1, file) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        trackReadLine(&builder, track, line);
    }
    std::fclose(file);
    // A single point counts as empty, because the ride and the mesh need at least two.
    return track->count > 1 ? kTrackLoaded : kTrackEmpty;
}

int trackWrap(const Track* track, int i) {
    if (track->count <= 0) return 0;
    // The remainder keeps the sign of `i`: with 100 points, -1 stays -1 and becomes 99, while 250
    // becomes 50.
    i %= track->count;
    return i < 0 ? i + track->count : i;
}

void rideReset(Ride* ride) {
    *ride = Ride{};
}

void rideStep(Ride* ride, const Track* track) {
    const int c = track->count;
    const int i = trackWrap(track, static_cast<int>(ride->position));
    const TrackPoint& here = track->points[i];
    const TrackPoint& ahead = track->points[trackWrap(track, i + 4)];
    // Height lost over the next four points becomes speed: a drop of 0.1 adds 0.2 points per
    // frame, less a constant friction of 0.005.
    float v = ride->speed - 0.005f + 2.0f * (here.position[1] - ahead.position[1]);
    const float drag = std::fabs(here.channels[kChannelHeading]) +
                       std::fabs(here.channels[kChannelPitch]) +
                       std::fabs(here.channels[kChannelRoll] - here.channels[kChannelAlignment]);
    v -= drag * 0.005f * v;
    if (ride->frame > 450) v -= 0.2208f;
    // A train too slow for a climb stops rather than rolling back. Frames 0 to 9 hold it still,
    // and these fixed speeds must come after the physics to override it.
    if (v < 0.0f || ride->frame <= 9) v = 0.0f;
    if (ride->frame == 10)
        v = 4.5f;
    else if (ride->frame >= 156 && ride->frame <= 194)
        v = 7.72f;
    const float p = ride->position + v;
    if (p >= static_cast<float>(c)) {
        // The reset also clears `frame`, so the sway below becomes 0 and the next call runs as
        // frame 1, repeating the wait and launch.
        rideReset(ride);
    } else {
        ride->speed = v;
        ride->position = p < 0.0f ? p + static_cast<float>(c) : p;
    }
    ride->swayA = static_cast<float>(ride->frame * 0.024982844163735928);
    ride->swayB = static_cast<float>(ride->frame * 0.03747426624560389);
    ride->frame += 1;
}
