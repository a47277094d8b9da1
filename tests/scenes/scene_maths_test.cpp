// The scenes' arithmetic without OpenGL: the Lorenz steps, the particle
// physics, the track builder, the ride and the renderer's converted copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "scenes/lorenz.h"
#include "scenes/offscreen.h"
#include "scenes/particles.h"
#include "scenes/ride.h"
#include "scenes/ride_mesh.h"
#include "scenes/ride_track.h"
#include "scenes/ride_train.h"
#include "scenes/texels.h"
#include "support/pixel_frame.h"
#include "support/temp_dir.h"

TEST(LorenzMaths, AStepFromOneOneOneFollowsTheTurnedSystem) {
    const LorenzPoint n = lorenzNext({1.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(n.x, 1.0f);
    EXPECT_NEAR(n.y, 1.084f, 1e-6);
    EXPECT_NEAR(n.z, 0.989f, 1e-6);
}

TEST(LorenzMaths, TheFirstStartFillsTheRingsAndALaterOneGoesOn) {
    static LorenzScene scene{};
    lorenzSeed(&scene, 1234);
    const LorenzPoint seed0 = scene.traces[0].ring[0];
    EXPECT_GE(seed0.x, 0.0f);
    EXPECT_LE(seed0.x, 10.0f);
    EXPECT_LE(seed0.z, 0.0f);
    for (int t = 1; t < kLorenzTraces; ++t) {
        EXPECT_GE(scene.traces[t].ring[0].x, seed0.x);
        EXPECT_LE(scene.traces[t].ring[0].x, seed0.x + 5.0f);
    }
    EXPECT_EQ(lorenzWarmUp(&scene), 511);
    for (const LorenzTrace& trace : scene.traces) EXPECT_EQ(trace.head, kLorenzRing - 1);
    // Every slot holds a point of the trace's own path.
    EXPECT_EQ(scene.traces[0].ring[1].x, lorenzNext(seed0).x);

    // A second start finds the heads at the end: nothing is stepped, the
    // traces go on from where they were.
    const LorenzPoint head = scene.traces[2].ring[kLorenzRing - 1];
    const LorenzPoint slot0 = scene.traces[2].ring[0];
    lorenzSeed(&scene, 99);
    EXPECT_EQ(scene.traces[2].ring[0].y, slot0.y);
    EXPECT_EQ(lorenzWarmUp(&scene), 0);
    EXPECT_EQ(scene.traces[2].ring[kLorenzRing - 1].x, head.x);
}

TEST(LorenzMaths, TheCameraStartsAtTheOriginAndIsDrawnTowardsTheHead) {
    static LorenzScene scene{};
    scene.spring = 0.002f;
    lorenzSeed(&scene, 7);
    lorenzWarmUp(&scene);
    lorenzCameraReset(&scene);
    EXPECT_EQ(scene.camera.eye[0], 0.0f);
    const LorenzPoint& p = scene.traces[0].ring[scene.traces[0].head];
    lorenzCameraUpdate(&scene);
    EXPECT_FLOAT_EQ(scene.camera.velocity[0], p.x * 0.002f);
    EXPECT_FLOAT_EQ(scene.camera.eye[0], p.x * 0.002f * 0.003f);
}

TEST(ParticleMaths, BouncesOnTheFountainAndTheFloor) {
    struct Case {
        const char* name;
        float x, zBefore, vz, s;
        float zAfter, vzAfter;
    };
    // Steps chosen so that the particle ends the step where the case says.
    const Case cases[] = {
        // Within 1.95 of the axis, below the basin rim: thrown back up above it.
        {"fountain", 1.0f, 3.30f + 2.0f * 0.001f, -2.0f + 9.8f * 0.001f, 0.001f, 3.3875f, 1.5f},
        // Outside the fountain, below the floor's height.
        {"floor", 5.0f, 0.30f + 2.0f * 0.001f, -2.0f + 9.8f * 0.001f, 0.001f, 0.3875f, 1.5f},
        // Falling but still above both.
        {"free", 5.0f, 2.0f, -1.0f, 0.001f, 2.0f - (1.0f + 0.0098f) * 0.001f, -1.0098f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Particle p{};
        p.x = c.x;
        p.z = c.zBefore;
        p.vz = c.vz;
        p.life = 1.0f;
        p.active = 1;
        particleMove(&p, c.s);
        EXPECT_NEAR(p.z, c.zAfter, 1e-4);
        EXPECT_NEAR(p.vz, c.vzAfter, 1e-4);
        EXPECT_EQ(p.active, 1);
    }
}

TEST(ParticleMaths, BirthsFollowTheClockAndStopWhenEverySlotIsTaken) {
    static ParticleScene scene{};
    particlesReset(&scene, 42);
    particlesAdvance(&scene, 1.0, 1.0);
    // 375 births a second, each particle living eight seconds.
    EXPECT_NEAR(particlesActive(&scene), 375, 1);
    for (const Particle& p : scene.slots) {
        if (!p.active) continue;
        EXPECT_GT(p.life, 0.0f);
        EXPECT_LE(p.life, 1.0f);
    }

    // No time, or time running backwards after a fresh start, moves nothing.
    ParticleScene before = scene;
    particlesAdvance(&scene, 1.0, 0.0);
    particlesAdvance(&scene, 0.5, -0.5);
    EXPECT_EQ(0, std::memcmp(&before.slots, &scene.slots, sizeof scene.slots));

    for (Particle& p : scene.slots) {
        p.active = 1;
        p.life = 1.0f;
    }
    particlesAdvance(&scene, 2.0, 0.01);
    EXPECT_EQ(particlesActive(&scene), kParticleSlots);
}

// The fountain moves its slots four or eight at a time; every slot must come out as
// moving it alone, sub-step by sub-step in slot order with the births
// between, would leave it, to the bit.
TEST(ParticleMaths, AdvancingMovesEverySlotAsMovingItAloneWould) {
    static ParticleScene scene{}, alone{};
    particlesReset(&scene, 7);
    particlesReset(&alone, 7);
    double t = 0.0;
    for (int frame = 0; frame < 300; ++frame) {
        const double dt = frame % 7 == 3 ? 0.05 : 1.0 / 30;  // now and then a late frame
        t += dt;
        particlesAdvance(&scene, t, dt);
        for (double remaining = dt; remaining > 0.0; remaining -= kParticleStep) {
            const float s =
                static_cast<float>(remaining < kParticleStep ? remaining : kParticleStep);
            for (Particle& p : alone.slots)
                if (p.active) particleMove(&p, s);
            alone.accumulator += s;
            while (alone.accumulator >= static_cast<float>(kParticleInterval)) {
                alone.accumulator -= static_cast<float>(kParticleInterval);
                Particle* born = nullptr;
                if (particleBirth(&alone, t + alone.accumulator, &born))
                    particleMove(born, alone.accumulator);
            }
        }
    }
    // Full from eight seconds on but for the odd slot going out: births were skipped.
    EXPECT_GT(particlesActive(&scene), kParticleSlots - 10);
    EXPECT_EQ(0, std::memcmp(scene.slots, alone.slots, sizeof scene.slots));
    EXPECT_EQ(0, std::memcmp(scene.glowPosition, alone.glowPosition, sizeof scene.glowPosition));
    EXPECT_EQ(scene.seed, alone.seed);
}

TEST(ParticleMaths, AgedParticlesGoOut) {
    Particle p{};
    p.life = 0.001f;
    p.active = 1;
    particleMove(&p, 0.01f);
    EXPECT_EQ(p.active, 0);
}

namespace {
struct BuiltTrack {
    Track track{};
    TrackBuilder builder{};
    BuiltTrack() {
        EXPECT_TRUE(trackInit(&track));
        trackBuilderReset(&builder);
    }
    ~BuiltTrack() { trackFree(&track); }
    void lines(std::initializer_list<const char*> text) {
        for (const char* line : text) trackReadLine(&builder, &track, line);
    }
};
}  // namespace

TEST(TrackBuilder, LinesLayPointsAndMoveChannels) {
    BuiltTrack t;
    t.lines({"wait 0"});
    EXPECT_EQ(t.track.count, 1);
    // The first point lies one step along the direction of travel.
    EXPECT_NEAR(t.track.points[0].position[0], 0.15f, 1e-6);
    EXPECT_NEAR(t.track.points[0].position[1], 0.0f, 1e-6);

    t.lines({"pitch 30 10", "wait 9", "wait 4"});
    EXPECT_EQ(t.track.count, 1 + 10 + 5);
    EXPECT_NEAR(t.track.points[1].channels[kChannelPitch], 3.0f * 0.02f, 1e-6);
    EXPECT_FLOAT_EQ(t.track.points[10].channels[kChannelPitch], 30.0f * 0.02f);
    for (int i = 11; i < t.track.count; ++i)
        EXPECT_FLOAT_EQ(t.track.points[i].channels[kChannelPitch], 30.0f * 0.02f);
    EXPECT_EQ(t.track.points[10].stress, static_cast<int>(30 * 0.02 * 100));

    // Lines that match nothing, negative waits and counts of 0 change nothing.
    const int count = t.track.count;
    t.lines({"# a comment", "", "loop 3", "wait -4", "heading 50 0", "wait"});
    EXPECT_EQ(t.track.count, count);
    EXPECT_EQ(t.builder.channels[kChannelHeading].value, 0.0);
}

TEST(TrackBuilder, AFullTurnOfHeadingComesBackToItsStart) {
    BuiltTrack t;
    // 100 units are 2 degrees a point: 180 points make a whole circle.
    t.lines({"heading 100 1", "wait 179"});
    ASSERT_EQ(t.track.count, 180);
    const TrackPoint& last = t.track.points[179];
    EXPECT_NEAR(last.position[0], 0.0f, 0.2f);
    EXPECT_NEAR(last.position[2], 0.0f, 0.2f);
    EXPECT_NEAR(last.position[1], 0.0f, 1e-4);  // a heading turn stays level
    // The up vector of a level track points up.
    EXPECT_NEAR(t.track.points[50].up[1], 1.0f, 1e-5);
}

TEST(TrackBuilder, FilesThatLayNothingOrTooMuch) {
    TempDir dir;
    auto write = [&](const char* name, const std::string& text) {
        const std::string path = dir.path() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        return path;
    };
    Track track{};
    ASSERT_TRUE(trackInit(&track));
    EXPECT_EQ(trackLoadFile(&track, (dir.path() + "/none.def").c_str()), kTrackMissing);
    EXPECT_EQ(trackLoadFile(&track, write("empty.def", "# nothing\n\n#\n").c_str()), kTrackEmpty);
    EXPECT_EQ(track.count, 0);
    EXPECT_EQ(trackLoadFile(&track, write("long.def", "wait 4000\nwait 2000\n").c_str()),
              kTrackLoaded);
    EXPECT_EQ(track.count, kTrackMaxPoints);
    EXPECT_EQ(track.cut, 4001 + 2001 - kTrackMaxPoints);
    // A line longer than 256 characters is read in pieces: its tail is a
    // line of its own.
    std::string longLine = "#" + std::string(255, 'x') + "wait 2\n";
    EXPECT_EQ(trackLoadFile(&track, write("cut.def", longLine).c_str()), kTrackLoaded);
    EXPECT_EQ(track.count, 3);
    trackFree(&track);
}

TEST(TrackRide, StandsTenFramesLaunchesAndStartsOverAtTheEnd) {
    BuiltTrack t;
    t.lines({"wait 999"});
    Ride ride;
    rideReset(&ride);
    for (int n = 0; n < 10; ++n) {
        rideStep(&ride, &t.track);
        EXPECT_EQ(ride.position, 0.0f) << "frame " << n;
    }
    rideStep(&ride, &t.track);
    EXPECT_FLOAT_EQ(ride.speed, 4.5f);
    EXPECT_FLOAT_EQ(ride.position, 4.5f);
    // On the flat the train slows a little every frame; the booster holds it.
    rideStep(&ride, &t.track);
    EXPECT_LT(ride.speed, 4.5f);
    while (ride.frame < 160) rideStep(&ride, &t.track);
    EXPECT_FLOAT_EQ(ride.speed, 7.72f);
    // Past the last point the ride starts again at rest at point 0.
    int frames = 0;
    while (ride.position > 0.0f && frames++ < 2000) rideStep(&ride, &t.track);
    EXPECT_EQ(ride.position, 0.0f);
    EXPECT_EQ(ride.speed, 0.0f);
    EXPECT_EQ(ride.frame, 1);
}

TEST(TrackRide, TheShippedTrackLoadsAndClosesOnItself) {
    Track track{};
    ASSERT_TRUE(trackInit(&track));
    ASSERT_EQ(trackLoadFile(&track, QUORBEL_SOURCE_DIR "/qrbskin/data/rc.def"), kTrackLoaded);
    EXPECT_GT(track.count, 500);
    EXPECT_EQ(track.cut, 0);
    const TrackPoint& last = track.points[track.count - 1];
    const float gap = std::hypot(last.position[0] - track.points[0].position[0],
                                 last.position[1] - track.points[0].position[1],
                                 last.position[2] - track.points[0].position[2]);
    EXPECT_LT(gap, 1.0f);
    for (int i = 0; i < track.count; ++i) ASSERT_GT(track.points[i].position[1], -4.0f) << i;
    // A full ride comes round to the station again.
    Ride ride;
    rideReset(&ride);
    rideStep(&ride, &track);
    int frames = 1;
    while (ride.frame != 1 && frames < 20000) {
        rideStep(&ride, &track);
        ++frames;
    }
    EXPECT_LT(frames, 20000) << "the train never came round";
    trackFree(&track);
}

TEST(TrackRide, TheTracksGeometryKeepsToItsChunksAndFacesOutward) {
    Track track{};
    ASSERT_TRUE(trackInit(&track));
    ASSERT_EQ(trackLoadFile(&track, QUORBEL_SOURCE_DIR "/qrbskin/data/rc.def"), kTrackLoaded);
    RideMesh mesh{};
    ASSERT_TRUE(rideMeshBuild(&mesh, &track));
    EXPECT_EQ(mesh.chunkCount, (track.count + kRideChunkPoints - 1) / kRideChunkPoints);
    EXPECT_EQ(mesh.first[0][0], 0);
    EXPECT_EQ(mesh.first[kRideGroups - 1][mesh.chunkCount], mesh.quadIndexCount);
    EXPECT_EQ(mesh.vertexFirst[kRideGroups - 1][mesh.chunkCount], mesh.count);
    for (int g = 0; g < kRideGroups; ++g) {
        if (g > 0) {
            EXPECT_EQ(mesh.first[g][0], mesh.first[g - 1][mesh.chunkCount]);
        }
        if (g > 0) {
            EXPECT_EQ(mesh.vertexFirst[g][0], mesh.vertexFirst[g - 1][mesh.chunkCount]);
        }
        for (int n = 0; n < mesh.chunkCount; ++n) {
            ASSERT_LE(mesh.first[g][n], mesh.first[g][n + 1]);
            EXPECT_EQ((mesh.first[g][n + 1] - mesh.first[g][n]) % 4, 0);
            // The chunk's sphere holds all it draws, or it would be left out
            // while still in view; its quads take its own vertices only.
            const RideChunk& chunk = mesh.chunks[n];
            for (int q = mesh.first[g][n]; q < mesh.first[g][n + 1]; ++q) {
                const uint32_t v = mesh.quads[q];
                ASSERT_GE(v, static_cast<uint32_t>(mesh.vertexFirst[g][n])) << "index " << q;
                ASSERT_LT(v, static_cast<uint32_t>(mesh.vertexFirst[g][n + 1])) << "index " << q;
                const float* p = mesh.vertices[v].position;
                const float d = std::hypot(p[0] - chunk.centre[0], p[1] - chunk.centre[1],
                                           p[2] - chunk.centre[2]);
                ASSERT_LE(d, chunk.radius * 1.0001f) << "group " << g << ", chunk " << n;
            }
        }
    }
    EXPECT_GT(mesh.first[kRideSupports][mesh.chunkCount], mesh.first[kRideSupports][0]);
    // The tubes are drawn without their back faces: every quad must wind
    // counter-clockwise seen from where its normals point.
    for (int i = 0; i < mesh.first[kRideRedTubes][mesh.chunkCount]; i += 4) {
        const RideVertex* q[4];
        for (int k = 0; k < 4; ++k) q[k] = &mesh.vertices[mesh.quads[i + k]];
        float e1[3], e2[3], outward = 0;
        for (int a = 0; a < 3; ++a) {
            e1[a] = q[1]->position[a] - q[0]->position[a];
            e2[a] = q[3]->position[a] - q[0]->position[a];
        }
        const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
        for (int a = 0; a < 3; ++a) outward += face[a] * (q[0]->normal[a] + q[1]->normal[a]);
        ASSERT_GT(outward, 0.0f) << "quad at index " << i;
    }
    rideMeshFree(&mesh);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.quads, nullptr);
    trackFree(&track);
}

TEST(TrackRide, TheCarsFollowTheTrainAlongTheTrack) {
    BuiltTrack t;
    t.lines({"wait 99"});
    struct Case {
        float position, cars[kTrainCars];
    };
    const Case cases[] = {
        {0.5f, {0.5f, 40, 20, 81}},    // the last car wraps round behind the station
        {19.5f, {19.5f, 59, 39, 0}},   // less than a point short: still at the station
        {70.3f, {70.3f, 10, 90, 50}},  // the first car wraps round ahead
    };
    for (const Case& c : cases) {
        Ride ride{};
        ride.position = c.position;
        float cars[kTrainCars];
        rideTrainCars(&ride, &t.track, cars);
        for (int i = 0; i < kTrainCars; ++i)
            EXPECT_FLOAT_EQ(cars[i], c.cars[i]) << "ride at " << c.position << ", car " << i;
    }
}

TEST(TrackRide, ACarSitsOnItsPointTurnedAsTheTrackThere) {
    BuiltTrack t;
    t.lines({"wait 99"});  // straight along x, point i at 0.15 (i + 1)
    const float quarter = static_cast<float>(M_PI / 2);
    struct Case {
        const char* what;
        float place, angles[3];
        float platformCorner[3], platformNormal[3], hub[3];
    };
    // The platform's corner is (-1.2, 1.1, 0.9) in the car, the near wheel's
    // hub (0, 0.8, 0.7); the car slides on by the part of a point passed.
    const Case cases[] = {
        {"level, half a point on",
         3.5f,
         {0, 0, 0},
         {-0.675f, 1.1f, 0.9f},
         {0, 1, 0},
         {0.525f, 0.8f, 0.7f}},
        {"nose up", 7, {0, 0, quarter}, {0.1f, -1.2f, 0.9f}, {-1, 0, 0}, {0.4f, 0, 0.7f}},
        {"turned left", 11, {0, quarter, 0}, {0.9f, 1.1f, -1.2f}, {0, 1, 0}, {1.1f, 0.8f, 0}},
        {"rolled over", 3, {quarter, 0, 0}, {-0.6f, -0.9f, 1.1f}, {0, 0, 1}, {0.6f, -0.7f, 0.8f}},
    };
    static RideTrain train;
    rideTrainBuild(&train);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackPoint& p = t.track.points[static_cast<int>(c.place)];
        std::memcpy(p.carAngles, c.angles, sizeof c.angles);
        const float cars[kTrainCars] = {c.place, 40, 20, 80};
        rideTrainPlace(&train, &t.track, cars);
        const RideVertex& corner = train.world[trainPlatformFirst(0)];
        const RideVertex& hub = train.world[trainRunningFirst(0) + kTrainHub];
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(corner.position[a], c.platformCorner[a], 1e-5) << a;
            EXPECT_NEAR(corner.normal[a], c.platformNormal[a], 1e-5) << a;
            EXPECT_NEAR(hub.position[a], c.hub[a], 1e-5) << a;
        }
    }
    // The wheels turn back a degree for every point: the first spoke, level
    // and ahead at rest, has turned 3.5 degrees down at 3.5 points.
    const float level[3] = {0, 0, 0};
    std::memcpy(t.track.points[3].carAngles, level, sizeof level);
    const float cars[kTrainCars] = {3.5f, 40, 20, 80};
    rideTrainPlace(&train, &t.track, cars);
    const RideVertex& hub = train.world[trainRunningFirst(0) + kTrainHub];
    const RideVertex& spoke = train.world[trainRunningFirst(0) + kTrainHub + 1];
    const double turn = -3.5 * M_PI / 180;
    EXPECT_NEAR(spoke.position[0] - hub.position[0], 0.6 * std::cos(turn), 1e-5);
    EXPECT_NEAR(spoke.position[1] - hub.position[1], 0.6 * std::sin(turn), 1e-5);
}

// Every draw stays inside its vertex range, and every vertex a draw takes
// was moved onto the track (a car moves only the vertices its draws take).
TEST(TrackRide, EveryTrainDrawStaysInsideItsVerticesAndTakesMovedOnes) {
    BuiltTrack t;
    t.lines({"wait 99"});
    static RideTrain train;
    rideTrainBuild(&train);
    const float cars[kTrainCars] = {3.5f, 40, 20, 80};
    // 0: the car is out of view and left out.
    const int layouts[][kTrainCars] = {
        {128, 128, 128, 128}, {32, 64, 128, 32}, {64, 8, 16, 64}, {0, 32, 0, 64}, {32, 0, 0, 0}};
    for (const auto& slices : layouts) {
        rideTrainSetSlices(&train, slices);
        for (RideVertex& v : train.world) v.position[0] = NAN;
        rideTrainPlace(&train, &t.track, cars);
        int triangles = 0;
        for (int m = 0; m < kTrainMaterials; ++m) {
            for (const auto& [draw, indices] :
                 {std::make_pair(train.triangleDraws[m], train.triangles),
                  std::make_pair(train.lineDraws[m], train.lines)}) {
                for (int i = draw.first; i < draw.first + draw.count; ++i) {
                    ASSERT_GE(indices[i], draw.low) << "material " << m << ", index " << i;
                    ASSERT_LE(indices[i], draw.high) << "material " << m << ", index " << i;
                    ASSERT_FALSE(std::isnan(train.world[indices[i]].position[0])) << indices[i];
                }
            }
            triangles += train.triangleDraws[m].count / 3;
        }
        // Per car in view two wheels of a ring and a tread, the axle, the
        // platform and but for the last car the body.
        int expected = 0, shown = 0;
        for (int car = 0; car < kTrainCars; ++car) {
            if (slices[car] == 0) continue;
            ++shown;
            expected += 8 * slices[car] + 2 * kTrainAxleSlices + 2 + (car + 1 < kTrainCars ? 8 : 0);
        }
        EXPECT_EQ(triangles, expected) << slices[0] << " " << slices[1];
        EXPECT_EQ(train.triangleDraws[kTrainBlue].count,
                  slices[0] == 0 ? 0 : 3 * (8 * slices[0] + 2 * kTrainAxleSlices));
        EXPECT_EQ(train.lineDraws[kTrainBlue].count + train.lineDraws[kTrainRed].count,
                  shown * kTrainLineIndices / kTrainCars);
    }
}

// A car left out of view must be out of view whole: every vertex of it lies
// within kTrainCarRadius of its middle, however the track turns it.
TEST(TrackRide, EveryPartOfACarLiesInsideItsSphere) {
    BuiltTrack t;
    t.lines({"wait 99"});
    const float angles[][3] = {
        {0.4f, -0.7f, 1.1f}, {0, 1.5f, 0}, {-2.0f, 0.3f, 0.9f}, {3.0f, 0, -1.2f}};
    const float cars[kTrainCars] = {10.5f, 30, 50.25f, 70};
    for (int car = 0; car < kTrainCars; ++car)
        std::memcpy(t.track.points[static_cast<int>(cars[car])].carAngles, angles[car],
                    sizeof angles[car]);
    static RideTrain train;
    rideTrainBuild(&train);
    rideTrainPlace(&train, &t.track, cars);
    for (int car = 0; car < kTrainCars; ++car) {
        float middle[3];
        rideTrainCarMiddle(&train, car, middle);
        const int parts[][2] = {{trainRunningFirst(car), kTrainRunningVertices},
                                {trainBodyFirst(car), kTrainBodyVertices},
                                {trainPlatformFirst(car), kTrainPlatformVertices}};
        for (const auto& part : parts) {
            for (int v = part[0]; v < part[0] + part[1]; ++v) {
                float d2 = 0;
                for (int a = 0; a < 3; ++a) {
                    const float d = train.world[v].position[a] - middle[a];
                    d2 += d * d;
                }
                ASSERT_LE(std::sqrt(d2), kTrainCarRadius) << "car " << car << ", vertex " << v;
            }
        }
    }
}

TEST(TrackRide, AWheelSmallOnThePanelTakesFewerSlices) {
    // A rim of 8 slices strays 0.076 of the radius inside the circle, of 16
    // slices 0.0192, of 32 0.0048, of 64 0.0012: a quarter of a pixel at a
    // radius of 3.28, 13.0, 51.9 and 207.5.
    const struct {
        float radius;
        int slices;
    } cases[] = {{0.5f, 8},   {3.2f, 8},   {3.3f, 16},   {13.0f, 16},   {13.1f, 32},
                 {51.9f, 32}, {52.0f, 64}, {207.0f, 64}, {208.0f, 128}, {1e9f, 128}};
    for (const auto& c : cases) EXPECT_EQ(rideTrainWheelSlices(c.radius), c.slices) << c.radius;
}

TEST(OffscreenCopy, ReadBufferRowsArePaddedToFourBytes) {
    EXPECT_EQ(offscreenReadBufferSize(320, 240), 320u * 240 * 3);
    EXPECT_EQ(offscreenReadBufferSize(320, 1), 960u);
    EXPECT_EQ(offscreenReadBufferSize(480, 272), 480u * 272 * 3);
    EXPECT_EQ(offscreenReadBufferSize(5, 2), 16u * 2);
    EXPECT_EQ(offscreenReadBufferSize(0, 240), 0u);
}

TEST(OffscreenCopy, TheConvertedCopyTurnsThePictureUpright) {
    const int w = 5, h = 4;
    const size_t row = offscreenReadBufferSize(w, 1);
    std::vector<uint8_t> rgb(offscreenReadBufferSize(w, h), 0);
    // OpenGL's rows come bottom first: the first two are blue, the top two red.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[y * row + x * 3];
            if (y < h / 2)
                p[2] = 255;
            else
                p[0] = 255;
        }
    std::vector<uint32_t> pixels;
    Frame frame = frameOver(&pixels, w, h);
    offscreenCopyConverted(rgb.data(), w, h, &frame);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(pixels[y * w + x], y < h / 2 ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
}

TEST(OffscreenCopy, AnRgbaReadBackBecomesOpaqueFramePixelsUprightOrAsRead) {
    // Rows of four pixels at a time and of the pixels left over.
    for (int w : {3, 9})
        for (int h : {1, 4, 5}) {
            for (bool upright : {false, true}) {
                std::vector<uint32_t> pixels;
                Frame frame = frameOver(&pixels, w, h);
                // The bytes R, G, B, A of row y, column x: y, x, 0x80, no alpha.
                for (int i = 0; i < w * h; ++i)
                    pixels[i] = static_cast<uint32_t>(0x800000 | (i % w) << 8 | i / w);
                offscreenFinishRgba(&frame, upright);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int row = upright ? h - 1 - y : y;
                        EXPECT_EQ(pixels[y * w + x],
                                  0xFF000080u | static_cast<uint32_t>(row << 16 | x << 8))
                            << x << "," << y << " of " << w << "x" << h
                            << (upright ? " upright" : "");
                    }
            }
        }
}

// The Particles scene draws its squares without the outer sixteenth of each
// side, which only holds what linear filtering of the black outer ring and
// border gives: nothing.
TEST(SceneTexels, TheMagnifiedParticleTextureIsBlackInItsOuterSixteenth) {
    std::vector<uint8_t> big(64 * 64);
    texelsMagnify(kParticleTexels, 8, 8, kTexelBorder, big.data());
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool outer = x < 4 || y < 4 || x >= 60 || y >= 60;
            if (outer) {
                EXPECT_EQ(big[y * 64 + x], 0) << x << "," << y;
            }
            lit += !outer && big[y * 64 + x] != 0;
        }
    EXPECT_GT(lit, 40 * 40);
    // The brightest texels keep their value at their centres.
    EXPECT_GE(big[27 * 64 + 27], 240);
}

TEST(SceneTexels, MagnifyingBlendsAsLinearFilteringDoes) {
    struct Case {
        std::vector<uint8_t> in;
        int factor;
        TexelEdge edge;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, 1, kTexelBorder, {10, 20, 30, 40}},
        {{10, 20, 30, 40}, 1, kTexelRepeat, {10, 20, 30, 40}},
        // A quarter of a texel outside: three quarters of the black border.
        {{200}, 2, kTexelBorder, {113, 113, 113, 113}},
        {{200}, 2, kTexelRepeat, {200, 200, 200, 200}},
        // Repeating, the first new texel blends with the opposite edges.
        {{0, 100, 100, 0},
         2,
         kTexelRepeat,
         {38, 38, 63, 63, 38, 38, 63, 63, 63, 63, 38, 38, 63, 63, 38, 38}},
    };
    for (const Case& c : cases) {
        const int side = static_cast<int>(std::sqrt(c.in.size())) * c.factor;
        std::vector<uint8_t> out(side * side);
        texelsMagnify(c.in.data(), side / c.factor, c.factor, c.edge, out.data());
        EXPECT_EQ(out, c.out) << "factor " << c.factor << " edge " << c.edge;
    }
}

TEST(TrackRide, ChunksOutOfViewAreLeftOutAndOnesReachingInAreKept) {
    struct Case {
        float centre[3], radius;
        bool inView;
    };
    const Case cases[] = {
        {{0, 0, -10}, 1, true},      // straight ahead
        {{0, 0, 5}, 1, false},       // behind the camera
        {{0, 0, 0.5f}, 1, true},     // around the camera, reaching past the near plane
        {{20, 0, -10}, 1, false},    // far off to the right
        {{10.5f, 0, -10}, 1, true},  // just past the right edge, reaching in
        {{0, -12, -10}, 1, false},   // below
        {{0, 0, -600}, 10, false},   // beyond the far plane
        {{0, 0, -101}, 10, false},   // wholly in the fog's white, which hides it
        {{0, 0, -99}, 10, true},     // reaching back out of it
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Case& c : cases)
        EXPECT_EQ(rideSphereInView(identity, c.centre, c.radius), c.inView)
            << c.centre[0] << "," << c.centre[1] << "," << c.centre[2];
    // The camera moved 20 to the right: the far-off sphere is straight ahead.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -20, 0, 0, 1};
    EXPECT_TRUE(rideSphereInView(moved, cases[3].centre, 1));
    EXPECT_FALSE(rideSphereInView(moved, cases[0].centre, 1));
}
