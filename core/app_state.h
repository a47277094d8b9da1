// AppState: the one record of the running program, and the small records the
// core shares with every page, action and thread (pages, actions, input
// events). Allocated zero-filled at start-up and owned by main until exit.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/notify.h"
#include "pixlane/pixlane.h"
#include "platform/file_places.h"
#include "ui/input_event.h"
#include "ui/page_ids.h"
#include "ui/toolkit.h"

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
struct PlayerSession;
struct PictureKey;
struct PictureCache;
struct PlanarSink;

// ---------------------------------------------------------------------------
// Pages

constexpr int kHistoryLength = 16;

struct InputEvent;
using PageInputFn = int32_t (*)(InputEvent* event, int32_t kind, void* context);
using PageRenderFn = void (*)(AppState* state, Frame* frame, void* data);
using PageOpenFn = int32_t (*)(AppState* state, Frame* frame, void* data);
using PageCloseFn = int32_t (*)(AppState* state, Frame* frame, void* data);
/** Adds to `key` all that the page's render would draw on `frame` with its
 *  `data`, or marks it unknown while the page's picture moves on its own. */
using PagePictureKeyFn = void (*)(AppState* state, const Frame* frame, void* data, PictureKey* key);

enum : uint8_t { kCbEnabled = 1, kCbCallable = 2, kCbOpened = 4 };

struct PageRecord {
    PageInputFn input;
    void* inputContext;
    std::atomic<uint8_t> inputFlags;
    PageRenderFn render;
    Frame* renderFrame;
    void* renderData;
    std::atomic<uint8_t> renderFlags;
    PagePictureKeyFn pictureKey;  // null: the page's picture is not told by a key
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

using ActionId = int32_t;  // 0..18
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
    kActionBrowserOpen = 18,  // the Browser's play or DVD button, opened on the main thread
};
constexpr int kActionCount = 19;

using ActionFn = void (*)(AppState* state);

struct ActionSlot {
    std::atomic<int32_t> pendingCount;
    std::atomic<uint64_t> dueTime;  // nowMs at or after which it may run
    ActionFn handler;
};

// ---------------------------------------------------------------------------
// The application state

// The decoded video picture, handed from libvlc's video thread to the main loop.
struct VideoHandOver {
    uint8_t* decodePixels;
    uint8_t* displayPixels;
    uint32_t bytes;
    PlatEvent* frameReadyEvent;
    PlatMutex* mutex;  // videoMutex: guards the picture between the two threads
    Frame* decodeFrame;
    Frame* displayFrame;
    // The decoder's own picture while it comes planar (media/video_sink.cpp
    // owns it); the take-over then scales and converts it into displayFrame.
    PlanarSink* planar;
    HistoryPair audioDrawnFor;  // page and overlay the audio background was last drawn under
};

// Input timing, the gesture rule of dispatchInput and the idle timer.
struct InputTiming {
    float lastDispatchMs;
    std::atomic<uint32_t> pressCounter;
    uint32_t lastAcceptedPress;
    std::atomic<uint64_t> lastActivity;  // platTickMs of the last user activity
    int32_t idleTimeoutMs;
    int32_t overlayTimeMs;
    double idleFps;
    std::atomic<int32_t> activityArmed;
    int32_t idleDisabled;
    int32_t blankAfterMs;  // time in the idle state before the panel goes dark; 0 never
    std::atomic<uint64_t> idleSinceMs;  // platTickMs when the idle state began
    std::atomic<int32_t> dark;          // BlankState of the panel
};

// The hooked cursor in cursor mode: written by the mouse hook's callback and
// the hotkey thread, read by the main loop for drawing.
struct CursorMapping {
    std::atomic<int32_t> x, y;        // the panel cursor
    std::atomic<int32_t> mode;        // 0 off, -1 just switched on, 1 tracking
    std::atomic<int32_t> pressState;  // 0 none, 1 pressed, 2 dragging
    int32_t anchorX, anchorY;         // desktop position the pointer is held at
    int32_t savedX, savedY;           // desktop pointer when cursor mode began
};

struct ThreadSet {
    PlatThread* hotkey;
    PlatThread* input;
    PlatMutex* queueMutex;
    PlatEvent* queueEvent;
    InputQueue* queue;  // owned
    std::atomic<PlatMsgWindow*> messageWindow;
    PlatEvent* hotkeysReady;  // set by the hotkey thread once its hotkeys are registered
    QuitSignals* quitSignals;
};

// The main loop's clock and frame timer.
struct LoopClock {
    uint64_t clockStartNs;
    std::atomic<uint32_t> frameTimer;
    std::atomic<int32_t> running;
    float lastFrameTime;
    float frameIntervals[8];  // ms between the last turns, by frameCounter & 7
    uint32_t frameCounter;
    PlatEvent* tickEvent;
};

struct DisplaySet {
    PixLib* handle;
    Frame* mainFrame;  // the 320 x 240 frame every page draws into
    int32_t deviceId;
    std::atomic<int32_t> virtualDevice;
    bool renderHeldAtShutdown;  // shutdown holds renderMutex while pages close
    PictureCache* turnPicture;  // owned: the last turn's picture under the figures, and its key
    int32_t webPanelPort;       // "general:webpanel": 0 off
    std::string webBind;        // "general:webbind": the address the web panel listens on
    int32_t webDevice;          // the open web panel device, 0 none
    // owned: what mainFrame holds since the last turn (that turn's key and
    // its figures), while nothing else has drawn into it; null or unknown
    // when that is not known
    PictureKey* shownKey;
};

struct Library {
    PlaylistManager* playlists;  // owned
    TrackTagStore* tagStore;     // owned
    int32_t playingPlaylist;
    int32_t displayedPlaylist;
    struct BrowserModel* browser;  // the Browser page's file system tree while it is open
};

// Images of single pages kept in the image cache.
struct PageImages {
    int32_t clock[4];  // face, hour, minute, second hand
    int32_t exit[2];   // "exitbox.png", "exit2.png"
    int32_t cursor;    // "cursor.png", the hooked pointer (loaded by the media controls)
};

// The library and command-line load of start-up, which runs on a thread of
// its own while the main loop shows the panel.
enum StartupLoadPhase : int32_t {
    kStartupLoadNone = 0,     // no start-up load runs (before it, and once it is done)
    kStartupLoadLibrary = 1,  // the saved library is read
    kStartupLoadItem = 2,     // the command line's item is queued
};
struct StartupLoad {
    std::atomic<int32_t> phase;   // StartupLoadPhase
    std::atomic<int32_t> tracks;  // tracks the running phase added so far
    std::atomic<int32_t> stop;    // 1 once the main loop ended: the load stops
};

// The jobs a user started that run on threads of their own
// (core/background_job.h), by BackgroundJobKind.
constexpr int kBackgroundJobSlots = 2;
struct BackgroundJobSlots {
    std::mutex lock;  // a leaf: held only to read or change the slots
    PlatThread* threads[kBackgroundJobSlots];
    bool running[kBackgroundJobSlots];
    bool closed;  // shutdown began: no job starts
};

struct HotkeyLetters {
    char cursorKey, consoleKey, snapshotKey;
};

// What the main loop asks of the media engine. Without a hook it behaves as
// if nothing played.
struct MediaHooks {
    /** Takes over the newest decoded picture for the main loop's frame. */
    void (*takePicture)(AppState* state);
    /** The player's PlayState. */
    int32_t (*playState)(const AppState* state);
    /** Paints what lies under the pages (the video picture). */
    void (*drawBackground)(AppState* state, Frame* frame);
    /** Adds to `key` all that drawBackground would paint on `frame`, or
     *  marks it unknown (a moving picture). */
    void (*backgroundKey)(AppState* state, const Frame* frame, PictureKey* key);
};

// The console as the core and the message window reach it: its record, the
// edit line the keys go to, and what it does with a completed line and with
// a path a second launch handed over. Set at start-up by the console; null
// hooks do nothing.
struct ConsoleHooks {
    struct Console* record;  // owned by the console: command table and edit line
    struct EditBox* edit;    // the line the typed keys change
    /** Runs a completed line; nonzero when the console stays open. */
    int (*runLine)(AppState* state, const char16_t* line, int length);
    /** Queues a path a second launch sent; its index, -1 when it was not
     *  queued. */
    int (*queuePath)(AppState* state, const char* path);
    /** Draws the console over the frame (main loop, under renderMutex);
     *  returns the lowest row of its line box, below which the status
     *  lines go while it is open. */
    int (*draw)(AppState* state, Frame* frame);
    struct HandOffTable* handOff;   // the transfers arriving; the hotkey thread's
    std::atomic<bool> open{false};  // see core/console_state.h
};

struct AppState {
    VideoHandOver video;
    InputTiming timing;
    CursorMapping cursor;
    ThreadSet threads;
    LoopClock loop;
    DisplaySet display;
    Library library;
    UiToolkit ui;
    PageImages pageImages;
    HotkeyLetters hotkeys;
    StartupLoad startup;
    BackgroundJobSlots jobs;

    // Settings held here until their pages exist
    int32_t showFps;
    int32_t visual;
    int32_t aspectMode;
    int32_t fps;
    std::atomic<int32_t> audioOnly;  // written by whoever opens a medium, read by the main loop
    int32_t swapRedBlue;             // exchange red and blue of video pictures
    int32_t randomPlay;              // next track at random
    int32_t resumeInTrack;           // keep the place at exit and cue it at the next start
    int32_t sleepMinutes;            // the sleep timer set at start-up, 0 none

    // Shared locks
    PlatMutex* mediaMutex;
    PlatMutex* renderMutex;
    PlatMutex* historyMutex;

    PlayerSession* player;  // owned by start-up (the media engine's record)
    NotifyList notify;      // what the player tells the pages

    // Pages, history, actions
    PageRecord pages[kPageCount];
    HistoryPair history[kHistoryLength];
    PageId currentScene;  // the 3D scene page that set itself up last, 0 at start
    ActionSlot actions[kActionCount];

    SettingsFile* config;     // the settings dictionary
    const FilePlaces* files;  // where the files are; owned by start-up, null: a portable tree
    int32_t saveFailures;     // saves at exit that failed (main thread): the exit code says so

    MediaHooks media;      // set at start-up by the application
    ConsoleHooks console;  // set at start-up by the console
};

/** Milliseconds since start-up on the monotonic clock, truncated to 32 bits:
 *  the clock of actions, frame timing and input events. */
uint32_t nowMs(const AppState* state);

/** Notes user activity for the idle timer. Called on every user input. */
void markActivity(AppState* state);

/** The path of one of the program's files: from `files` when start-up set
 *  it, else the portable tree's name (relative to the working directory). */
const char* appFilePath(const AppState* state, FileKind kind);

/** Points the UI toolkit's host record at this state. */
void appStateSetUiHost(AppState* state);

/** A zero-filled state with the toolkit's host set, or null. Freed with appStateFree. */
AppState* appStateNew();
/** Frees what the state owns itself (the skin name, the history lock) and
 *  the state; the player, the input queue and the rest belong to their
 *  modules and are freed before. */
void appStateFree(AppState* state);
