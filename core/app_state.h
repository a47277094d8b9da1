// AppState: the one record of the running program, and the small records the
// core shares with every page, action and thread (pages, actions, input
// events). Allocated zero-filled at start-up and owned by main until exit.
#pragma once

#include <atomic>
#include <cstdint>

#include "media/player_session.h"
#include "pixlane/pixlane.h"

struct AppState;
struct PlatEvent;
struct PlatMutex;
struct PlatThread;
struct PlatMsgWindow;
struct SettingsFile;
struct InputQueue;
struct QuitSignals;
struct PlaylistManager;
struct TrackTagStore;

// ---------------------------------------------------------------------------
// Pages

using PageId = int32_t;  // 0..21, -1 none
enum : PageId {
    kPageNone = -1,
    kPageVideo = 0,
    kPagePrimaryControl = 1,
    kPageAccess = 2,
    kPageBrowser = 3,
    kPageClock = 4,
    kPageConfig = 5,
    kPageSubtitle = 6,
    kPageImage = 7,
    kPageChapter = 8,
    kPageExit = 9,
    kPageMeta = 10,
    kPagePlaylist = 11,
    kPageSecondaryControl = 12,
    kPagePlaylists = 13,
    kPagePlaylistsShelf = 14,
    kPageAlbumShelf = 15,
    kPageProgramGuide = 16,
    kPageCodecInfo = 17,
    kPageLorenz = 18,
    kPageParticles = 19,
    kPageRide = 20,
    kPageTetris = 21,
};
constexpr int kPageCount = 22;
constexpr int kHistoryLength = 16;

struct InputEvent;
using PageInputFn = int32_t (*)(InputEvent* event, int32_t kind, void* context);
using PageRenderFn = void (*)(AppState* state, Frame* frame, void* data);
using PageOpenFn = int32_t (*)(AppState* state, Frame* frame, void* data);
using PageCloseFn = int32_t (*)(AppState* state, Frame* frame, void* data);

enum : uint8_t { kCbEnabled = 1, kCbCallable = 2, kCbOpened = 4 };

struct PageRecord {
    PageInputFn input;
    void* inputContext;
    std::atomic<uint8_t> inputFlags;
    PageRenderFn render;
    Frame* renderFrame;
    void* renderData;
    std::atomic<uint8_t> renderFlags;
    PageOpenFn open;
    Frame* openFrame;
    void* openData;
    uint8_t openFlags;
    PageCloseFn close;
    Frame* closeFrame;
    void* closeData;
    uint8_t closeFlags;
    PageId id;
    int32_t inUse;
    void* data;  // owned, zero-filled private block or null
    char* name;  // owned copy
};

struct HistoryPair {
    PageId page;
    PageId overlay;
};

// ---------------------------------------------------------------------------
// Deferred actions

using ActionId = int32_t;  // 0..17
enum : ActionId {
    kActionOverlayTimeout = 0,
    kActionHighlightEnd = 1,
    kActionStreamInfo1 = 2,
    kActionStreamInfo2 = 3,
    kActionStreamInfo3 = 4,
    kActionTrackEnded = 5,
    kActionProgramsToPlaylist = 6,
    kActionPreviousTrack = 7,
    kActionNextTrack = 8,
    kActionTogglePause = 9,
    kActionStop = 10,
    kActionVolumeUp = 11,
    kActionVolumeDown = 12,
    kActionQuit = 13,
    kActionRestartInPlace = 14,
    kActionReconnectDisplay = 15,
    kActionAddVirtualDevice = 16,
    kActionRemoveVirtualDevice = 17,
};
constexpr int kActionCount = 18;

using ActionFn = void (*)(AppState* state);

struct ActionSlot {
    std::atomic<int32_t> pendingCount;
    std::atomic<uint64_t> dueTime;  // nowMs at or after which it may run
    ActionFn handler;
    int32_t spare;
};

// ---------------------------------------------------------------------------
// Input events

enum : int32_t {
    kEventPress = 0,
    kEventDrag = 1,
    kEventRelease = 3,
    kEventFromPointer = 0x1000,  // added by the pointer mapping
};

struct InputEvent {
    int32_t x, y;        // panel coordinates
    int32_t time;        // nowMs when made
    int32_t interval;    // ms since the previous pointer event (below 80: bounce)
    int32_t attribute1;  // 100
    int32_t attribute2;  // 100
    int32_t spare;       // 0
    uint8_t penUp;       // 0 press, 1 drag or release
    uint8_t attribute3;  // 100
    uint32_t gestureId;  // stamped by dispatchInput
};

// ---------------------------------------------------------------------------
// The application state

struct AppState {
    // Video picture hand-over
    uint8_t* decodePixels;
    uint8_t* displayPixels;
    uint32_t videoBytes;
    PlatEvent* frameReadyEvent;
    PlatMutex* videoMutex;
    Frame* decodeFrame;
    Frame* displayFrame;

    // Input timing and idle
    float lastDispatchMs;
    std::atomic<uint64_t> lastActivity;  // platTickMs of the last user activity
    int32_t idleTimeoutMs;
    int32_t overlayTimeMs;
    double idleFps;
    std::atomic<int32_t> activityArmed;
    int32_t idleDisabled;

    // Hotkey letters
    char cursorKey, consoleKey, snapshotKey;

    // Settings held here until their pages exist
    int32_t showFps;
    int32_t visual;
    int32_t aspectMode;
    int32_t fps;
    char* skinName;  // owned, UTF-8
    int32_t currentScene;
    uint32_t frameCounter;

    // Threads
    PlatThread* hotkeyThread;
    PlatThread* inputThread;
    PlatMutex* inputQueueMutex;
    PlatEvent* inputQueueEvent;
    InputQueue* inputQueue;  // owned
    std::atomic<PlatMsgWindow*> messageWindow;
    QuitSignals* quitSignals;

    // Cursor mapping
    int32_t cursorX, cursorY;
    int32_t cursorMode;
    int32_t pressState;

    // Shared locks
    PlatMutex* mediaMutex;
    PlatMutex* renderMutex;
    PlatMutex* historyMutex;

    // Player
    PlayerSession session;
    PlayerSession* player;

    // Pages, history, actions
    PageRecord pages[kPageCount];
    HistoryPair history[kHistoryLength];
    ActionSlot actions[kActionCount];

    // Gesture rule of dispatchInput
    std::atomic<uint32_t> pressCounter;
    uint32_t lastAcceptedPress;

    // Settings dictionary
    SettingsFile* config;

    // --- UI toolkit and pages: skin image cache, control lists, highlighted
    // control, notices, swatch colours (fields added by those modules) -----
    struct ImageCache* imageCache;                    // owned; made before pages open
    struct ControlList* controlLists[kPageCount];     // one per PageId, owned by the page
    std::atomic<struct Control*> highlightedControl;  // showing its press image
    struct NoticeList* statusNotices;                 // owned by the Video page
    int32_t swatchImageId;                            // "swatch.png" in the image cache
    uint32_t pageColours[kPageCount][32];             // swatch colours per PageId
    int32_t clockImageIds[4];                         // face, hour, minute, second hand
    int32_t exitImageIds[2];                          // "exitbox.png", "exit2.png"
    // --- end of UI toolkit and pages -------------------------------------

    // Library
    PlaylistManager* playlists;  // owned
    TrackTagStore* tagStore;     // owned
    int32_t playingPlaylist;
    int32_t displayedPlaylist;

    // Clocks
    uint64_t clockStartNs;
    int32_t audioOnly;

    // Frame timer
    std::atomic<uint32_t> frameTimer;
    std::atomic<int32_t> running;
    float lastFrameTime;
    float frameIntervals[8];
    PlatEvent* tickEvent;

    // Display
    PixLib* displayHandle;
    Frame* mainFrame;  // the 320 x 240 frame every page draws into
    int32_t deviceId;
    std::atomic<int32_t> virtualDevice;
    bool renderHeldAtShutdown;  // shutdown holds renderMutex while pages close
};

/** Milliseconds since start-up on the monotonic clock, truncated to 32 bits:
 *  the clock of actions, frame timing and input events. */
uint32_t nowMs(const AppState* state);

/** Notes user activity for the idle timer. Called on every user input. */
void markActivity(AppState* state);

/** A zero-filled state, or null. Freed with appStateFree. */
AppState* appStateNew();
void appStateFree(AppState* state);
