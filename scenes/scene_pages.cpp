#include "scenes/scene_pages.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/pages.h"
#include "platform/platform.h"
#include "scenes/offscreen.h"
#include "ui/draw.h"
#include "ui/notices.h"

namespace {
constexpr int kMinInterval = 80;
// A ride page without a track that was not drawn for this long was left and
// is shown again: it looks for the file once more.
constexpr uint32_t kRideReentryMs = 1000;

// What differs between the three pages; the page logic is shared.
struct SceneOps {
    PageId id;
    void (*start)(AppState* state, Frame* frame, void* data);
    void (*step)(AppState* state, Frame* frame, void* data);
    void (*stop)(void* data);
    /** What the page keeps across starts, freed when it closes; may be null. */
    void (*release)(void* data);
};

// An empty scene page is black.
void clearFrame(Frame* frame) {
    if (frame == nullptr || frame->pixels == nullptr) return;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(frame->pixels);
    const size_t count = static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height);
    for (size_t i = 0; i < count; ++i) pixels[i] = 0xFF000000u;
}

uint32_t startSeed(ScenePage* page) {
    return page->seed != 0 ? page->seed : static_cast<uint32_t>(std::time(nullptr));
}

// A scene page without an OpenGL context shows a black page, says so once,
// and can still be left with a tap.
bool haveContext(AppState* state, Frame* frame, ScenePage* page) {
    if (offscreenHasContext()) return true;
    clearFrame(frame);
    if (!page->noContextTold) {
        postStatus(&state->ui, "no OpenGL here: the 3D pages stay empty");
        page->noContextTold = true;
    }
    return false;
}

// --- Lorenz

void lorenzStart(AppState* state, Frame* frame, void* data) {
    (void)state;
    LorenzPageData* d = static_cast<LorenzPageData*>(data);
    LorenzScene* s = &d->scene;
    s->stepsPerFrame = kLorenzStepsPerFrame;
    s->spring = 0.002f;
    offscreenStart(frame, kOffscreenCreateContext);
    lorenzSeed(s, startSeed(&d->page));
    s->context = offscreenContextId();
    if (s->context != 0) lorenzGlStart(s, frame->width, frame->height);
    lorenzWarmUp(s);
    lorenzCameraReset(s);
    if (offscreenHasContext()) lorenzGlDraw(s);
}

void lorenzFrame(AppState* state, Frame* frame, void* data) {
    LorenzPageData* d = static_cast<LorenzPageData*>(data);
    LorenzScene* s = &d->scene;
    for (int i = 0; i < s->stepsPerFrame; ++i) lorenzStepAll(s);
    lorenzCameraUpdate(s);
    if (!haveContext(state, frame, &d->page)) return;
    offscreenCollect(frame, kOffscreenDirect);
    lorenzGlDraw(s);
    offscreenPresent(frame, kOffscreenDirect);
}

// Whether the renderer's context is still the one the scene started in; when
// another scene took the renderer over, this one's lists went with the old one.
bool ownsContext(uint32_t context) {
    return context != 0 && offscreenContextId() == context;
}

void lorenzStop(void* data) {
    LorenzScene* s = &static_cast<LorenzPageData*>(data)->scene;
    if (ownsContext(s->context)) {
        lorenzGlStop(s);
        offscreenStop();
    }
    lorenzGlForget(s);
}

// --- Particles

double monotonicSeconds() {
    return static_cast<double>(platMonotonicNs()) * 1e-9;
}

double particlesClock(const ParticlesPageData* d) {
    return d->clock != nullptr ? d->clock() : monotonicSeconds();
}

void particlesStart(AppState* state, Frame* frame, void* data) {
    (void)state;
    ParticlesPageData* d = static_cast<ParticlesPageData*>(data);
    offscreenStart(frame, kOffscreenCreateContext);
    d->scene.context = offscreenContextId();
    if (d->scene.context != 0) particlesGlStart(&d->scene, frame->width, frame->height);
    particlesReset(&d->scene, startSeed(&d->page));
    d->scene.clockOrigin = particlesClock(d);
}

void particlesFrame(AppState* state, Frame* frame, void* data) {
    ParticlesPageData* d = static_cast<ParticlesPageData*>(data);
    ParticleScene* s = &d->scene;
    const double t = particlesClock(d) - s->clockOrigin;
    const double dt = t - s->previousTime;
    s->previousTime = t;
    particlesAdvance(s, t, dt);
    if (!haveContext(state, frame, &d->page)) return;
    // The picture of the last turn is collected once this one is drawn, so
    // the renderer threads finish the last while this one is laid out.
    // Whichever call brings a picture into the frame, its particles follow:
    // where the fountain may hide them, and elsewhere from the layer the
    // sprite worker added them to while the renderer drew the picture.
    particlesGlDraw(s, t);
    const bool collected = offscreenCollect(frame, 0);
    // The depths are read before the hand-over: read after it, they would
    // wait for the renderer to finish the picture just handed over. The
    // sprites go in once the renderer has that picture to draw.
    if (collected) particlesReadDepths(s, kParticlesDrawnBefore);
    offscreenPresent(frame, 0);
    const ParticlePicture picture = collected ? kParticlesDrawnBefore : kParticlesLastDrawn;
    if (!collected) particlesReadDepths(s, picture);
    particlesBeginSprites(s, picture, frame);
    particlesFinishSprites(s);
    // This turn's picture comes with the next turn's collect.
    if (collected) particlesBeginLayer(s);
}

void particlesStop(void* data) {
    ParticleScene* s = &static_cast<ParticlesPageData*>(data)->scene;
    if (ownsContext(s->context)) {
        particlesGlStop(s);
        offscreenStop();
    }
    particlesGlForget(s);
    s->context = 0;
}

// --- RC

// Reads the track on the first start that finds the file. A missing file,
// or one that describes no track, leaves the page saying why (and a notice
// says it at each start); the program goes on.
bool rideTrackReady(AppState* state, RidePageData* d) {
    RideScene* s = &d->scene;
    if (s->trackRead) return true;
    if (s->track.points == nullptr && !trackInit(&s->track)) return false;
    const char* path = d->trackPath != nullptr ? d->trackPath : appFilePath(state, kFileTrack);
    const TrackLoad load = trackLoadFile(&s->track, path);
    d->trackProblem[0] = '\0';
    if (load == kTrackLoaded) {
        s->trackRead = true;
        if (s->track.cut > 0) {
            std::fprintf(stderr, "rc.def: the track is longer than %d points; %d left out\n",
                         kTrackMaxPoints, s->track.cut);
            postStatus(&state->ui, "track cut at %d points", kTrackMaxPoints);
        }
        return true;
    }
    if (load == kTrackMissing) {
        std::fprintf(stderr, "Failed to open file 'rc.def'.\n");
        std::snprintf(d->trackProblem, sizeof d->trackProblem, "'%s' is missing", path);
    } else {
        std::fprintf(stderr, "rc.def: '%s' describes no track (it needs two points or more)\n",
                     path);
        std::snprintf(d->trackProblem, sizeof d->trackProblem, "'%s' describes no track", path);
    }
    postStatus(&state->ui, "no track to ride: %s", d->trackProblem);
    return false;
}

void rideStart(AppState* state, Frame* frame, void* data) {
    RidePageData* d = static_cast<RidePageData*>(data);
    RideScene* s = &d->scene;
    rideReset(&s->ride);
    d->lastEmptyMs = nowMs(state);
    if (!rideTrackReady(state, d)) return;
    offscreenStart(frame, kOffscreenCreateContext);
    s->context = offscreenContextId();
    if (s->context != 0) rideGlStart(s, frame->width, frame->height, startSeed(&d->page));
}

void rideStop(void* data);

void rideFrame(AppState* state, Frame* frame, void* data) {
    RidePageData* d = static_cast<RidePageData*>(data);
    RideScene* s = &d->scene;
    if (!s->trackRead) {
        // The scene stays set up while another page shows over it (the
        // launcher): coming back is a new start as far as the file goes.
        const uint32_t now = nowMs(state);
        if (now - d->lastEmptyMs > kRideReentryMs) {
            rideStop(data);
            rideStart(state, frame, data);
        }
        d->lastEmptyMs = now;
    }
    if (!s->trackRead) {
        clearFrame(frame);
        if (d->trackProblem[0] != '\0') {
            drawCaption(frame, kPixFontHeading, frame->height / 2 - 24, 0xFFFFFFFFu, 0xFF000000u,
                        "No track to ride");
            drawCaption(frame, kPixFontList, frame->height / 2 + 4, 0xFFFFC45Cu, 0xFF000000u,
                        d->trackProblem);
        }
        return;
    }
    rideStep(&s->ride, &s->track);
    if (!haveContext(state, frame, &d->page)) return;
    // The last picture is collected once this one is handed over, so the
    // renderer threads finish the last while this one is laid out.
    rideGlDraw(s);
    offscreenCollect(frame, 0);
    offscreenPresent(frame, 0);
}

void rideStop(void* data) {
    RideScene* s = &static_cast<RidePageData*>(data)->scene;
    if (ownsContext(s->context)) {
        rideGlStop(s);
        offscreenStop();
    }
    s->context = 0;
}

// The track outlives the ride's starts; it goes when the page closes.
void rideRelease(void* data) {
    RideScene* s = &static_cast<RidePageData*>(data)->scene;
    trackFree(&s->track);
    rideMeshFree(&s->mesh);
    s->trackRead = false;
}

const SceneOps kLorenzOps = {kPageLorenz, lorenzStart, lorenzFrame, lorenzStop, nullptr};
const SceneOps kParticlesOps = {kPageParticles, particlesStart, particlesFrame, particlesStop,
                                nullptr};
const SceneOps kRideOps = {kPageRide, rideStart, rideFrame, rideStop, rideRelease};

// --- The page callbacks the three share

ScenePage* scenePage(void* data) {
    return static_cast<ScenePage*>(data);
}

int32_t sceneOpen(void* data) {
    scenePage(data)->sceneRunning = 0;
    return 1;
}

int32_t sceneClose(const SceneOps& ops, void* data) {
    if (scenePage(data)->sceneRunning != 0) ops.stop(data);
    scenePage(data)->sceneRunning = 0;
    return 1;
}

void sceneRender(const SceneOps& ops, AppState* state, Frame* frame, void* data) {
    ScenePage* page = scenePage(data);
    if (state->currentScene != ops.id) {
        state->currentScene = ops.id;
        if (page->sceneRunning != 0) ops.stop(data);
        ops.start(state, frame, data);
        page->sceneRunning = 1;
    }
    markActivity(state);
    ops.step(state, frame, data);
}

int32_t sceneInput(PageId id, InputEvent* event, int32_t kind, void* context) {
    AppState* state = static_cast<AppState*>(context);
    if (kind != kEventPress || event->interval < kMinInterval) return 0;
    ScenePage* page = static_cast<ScenePage*>(pageData(state, id));
    if (page == nullptr || event->gestureId <= page->lastGesture) return 0;
    page->lastGesture = event->gestureId;
    goBack(state);
    return 0;
}

template <const SceneOps& Ops>
int32_t scenePageOpen(AppState*, Frame*, void* data) {
    return sceneOpen(data);
}
template <const SceneOps& Ops>
int32_t scenePageClose(AppState*, Frame*, void* data) {
    const int32_t result = sceneClose(Ops, data);
    if (Ops.release != nullptr) Ops.release(data);
    return result;
}
template <const SceneOps& Ops>
void scenePageRender(AppState* state, Frame* frame, void* data) {
    sceneRender(Ops, state, frame, data);
}
template <const SceneOps& Ops>
int32_t scenePageInput(InputEvent* event, int32_t kind, void* context) {
    return sceneInput(Ops.id, event, kind, context);
}
template <const SceneOps& Ops>
constexpr ScenePageCallbacks kCallbacks = {scenePageOpen<Ops>, scenePageClose<Ops>,
                                           scenePageRender<Ops>, scenePageInput<Ops>};
}  // namespace

const ScenePageCallbacks kLorenzPage = kCallbacks<kLorenzOps>;
const ScenePageCallbacks kParticlesPage = kCallbacks<kParticlesOps>;
const ScenePageCallbacks kRidePage = kCallbacks<kRideOps>;
