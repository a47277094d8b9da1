// The three 3D scene pages, Lorenz, Particles and RC. Each draws one picture
// per render with the off-screen renderer and keeps the panel awake; a tap
// goes back. Leaving a scene for an ordinary page and coming back goes on
// where it was; another scene page in between starts it afresh.
#pragma once

#include "core/app_state.h"
#include "scenes/lorenz.h"
#include "scenes/particles.h"
#include "scenes/ride.h"

struct ScenePage {
    int32_t sceneRunning;  // 1 while this page's scene is set up
    uint32_t lastGesture;  // gestureId of the last press taken
    uint32_t seed;         // random numbers of the next start; 0: from the clock
    bool noContextTold;    // the "no 3D" notice was posted
};

struct LorenzPageData {
    ScenePage page;
    LorenzScene scene;
};

struct ParticlesPageData {
    ScenePage page;
    ParticleScene scene;
    /** The scene clock in seconds; null: the monotonic clock. */
    double (*clock)();
};

struct RidePageData {
    ScenePage page;
    RideScene scene;
    const char* trackPath;   // null: the program's track file (appFilePath)
    char trackProblem[160];  // why there is no track to ride, shown on the page; "" none
    uint32_t lastEmptyMs;    // nowMs of the last turn drawn without a track
};

// The page callbacks of each scene page, for the page table.
struct ScenePageCallbacks {
    PageOpenFn open;
    PageCloseFn close;
    PageRenderFn render;
    PageInputFn input;
};
extern const ScenePageCallbacks kLorenzPage;
extern const ScenePageCallbacks kParticlesPage;
extern const ScenePageCallbacks kRidePage;
