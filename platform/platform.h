// platform: the operating-system services Quorbel uses, behind one header.
//
// Events, mutexes, threads, the periodic frame timer, clocks, the per-user
// runtime folder, the single-instance lock, the message window (a message
// queue owned by one thread, reachable from other processes of the same user
// through a Unix-domain socket) and the program folder.
// Every operation reports failure as a value; none throws.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Events (auto-reset unless created manual-reset)

struct PlatEvent;
/** A new event, or null. */
PlatEvent* eventCreate(bool manualReset = false, bool initiallySet = false);
void eventFree(PlatEvent* ev);
void eventSet(PlatEvent* ev);
void eventReset(PlatEvent* ev);
/** Waits until the event is set or timeoutMs passes (negative: no limit).
 *  Returns 1 when it was set (an auto-reset event is then cleared), 0 on
 *  timeout or a null event. */
int eventWait(PlatEvent* ev, int timeoutMs);
/** Makes the event set itself at the end of every periodMs on the monotonic
 *  clock, as a periodic timer setting it would, but without a thread: the
 *  waiter wakes at each period's end (ticks never drift; ticks missed while
 *  nobody waited count as one). A tick counts only while `gate` (when not
 *  null; it must outlive the period) holds a non-zero value. 0 stops it.
 *  Returns a non-zero number naming this period, or 0 when stopped or for a
 *  null event. */
uint32_t eventSetPeriod(PlatEvent* ev, uint32_t periodMs,
                        const std::atomic<int32_t>* gate = nullptr);

// ---------------------------------------------------------------------------
// Mutexes (recursive, with timed waits)

struct PlatMutex;
PlatMutex* mutexCreate();
void mutexFree(PlatMutex* m);
/** Takes the mutex, waiting at most timeoutMs (negative: no limit).
 *  Returns true when taken; false on timeout or a null mutex. */
bool mutexLock(PlatMutex* m, int timeoutMs = -1);
void mutexUnlock(PlatMutex* m);

// ---------------------------------------------------------------------------
// Threads

struct PlatThread;
using PlatThreadFn = void (*)(void* arg);
/** Starts fn(arg) on a new thread; `name` is shown by debuggers (max 15
 *  chars). Returns null when no thread could be started. */
PlatThread* threadStart(PlatThreadFn fn, void* arg, const char* name);
/** Waits for the thread to end and frees the handle; null is ignored. */
void threadJoin(PlatThread* t);
/** Best effort: raises the calling thread's priority. Never fatal. */
void threadRaisePriority();

// ---------------------------------------------------------------------------
// Clocks

/** Monotonic nanoseconds since an arbitrary start. */
uint64_t platMonotonicNs();
/** The millisecond tick: monotonic milliseconds truncated to 32 bits. */
uint32_t platTickMs();
/** Sleeps at least ms milliseconds. */
void platSleepMs(int ms);

// ---------------------------------------------------------------------------
// Periodic timer

using PlatTimerFn = void (*)(void* user);
/** Calls fn(user) every periodMs milliseconds on a timer thread, paced on the
 *  monotonic clock with absolute sleeps. Returns the timer id (> 0), or 0 for
 *  a period of 0 or when no thread could be started. */
uint32_t timerStartPeriodic(uint32_t periodMs, PlatTimerFn fn, void* user);
/** Stops the timer and waits until its callback is no longer running; after
 *  it returns, fn is never called again. Unknown ids are ignored. */
void timerKill(uint32_t id);

// ---------------------------------------------------------------------------
// Per-user runtime folder and single instance

/** The per-user folder for sockets and locks: $XDG_RUNTIME_DIR/quorbel when
 *  that is ours with mode 0700, else /tmp/quorbel-<uid>. Created 0700 when
 *  missing; refused (empty result) when it is a symlink, not ours or open to
 *  others. QUORBEL_RUNTIME_DIR overrides the base folder (tests); an
 *  override that is not an absolute private folder of ours gives "". */
std::string platRuntimeDir();

struct PlatInstanceLock;
/** Tries to become the only running instance called `name`.
 *  Returns 1 and sets *out when this process now holds the lock (it is held
 *  until instanceLockRelease or exit, and not inherited by children);
 *  0 when another process holds it; -1 when the lock cannot be made. */
int instanceLockAcquire(const char* name, PlatInstanceLock** out);
void instanceLockRelease(PlatInstanceLock* lock);

// ---------------------------------------------------------------------------
// Message window
//
// A message queue owned by one thread. Local threads post or send to it;
// other processes of the same user reach it through the Unix-domain socket
// <runtime dir>/<name> (peer credentials are checked: other users are
// refused). Sent messages wait for the window procedure's result. Peers may
// send only messages from 0x0400 up; lower numbers (quit, hotkeys, keys) are
// answered 0 without reaching the window. Each peer message carries its
// connection as `sender`; once a connection that sent anything is closed,
// its requests still queued are dropped and kMsgPeerGone with that sender
// follows, so that whatever it left half-done can be dropped too. A
// connection that sends no whole request within a second of its start or of
// its last reply is closed, and when every connection slot is taken a new
// one replaces the one idle longest (when that one has been idle a tenth of
// a second).

struct PlatMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint64_t sender = 0;  // the peer connection it came through; 0 from this process
};

enum : uint32_t {
    kMsgPeerGone = 0x0020,  // the window's own: peer `sender` hung up or was closed
    kMsgQuit = 0x0012,      // ends msgWindowGet
    kMsgHotkey = 0x0312,    // wParam: hotkey id, lParam: key code in bits 16-31
    kMsgKeyDown = 0x0100,
    kMsgChar = 0x0102,
};

struct PlatMsgWindow;
/** Window procedure: runs on the thread that calls msgWindowDispatch. */
using PlatMsgProc = intptr_t (*)(PlatMsgWindow* w, const PlatMessage& msg, void* user);

/** Creates the window and its socket. Returns null when the socket cannot be
 *  made (for example another instance owns the name). */
PlatMsgWindow* msgWindowCreate(const char* name, PlatMsgProc proc, void* user);
/** Closes the socket, drops queued messages (senders still waiting get 0)
 *  and frees the window. Only the owner thread calls it. */
void msgWindowDestroy(PlatMsgWindow* w);
/** Waits for the next message (local or from a peer). Returns 1 with *out
 *  filled, 0 for kMsgQuit. A sent message taken but not dispatched is
 *  answered 0 by the next call. */
int msgWindowGet(PlatMsgWindow* w, PlatMessage* out);
/** Runs the window procedure on the message and answers a waiting sender. */
intptr_t msgWindowDispatch(PlatMsgWindow* w, const PlatMessage& msg);
/** Queues a message without waiting. Returns 1, 0 for a null window. */
int msgWindowPost(PlatMsgWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam);
/** Queues a message and waits for its result (from another thread of this
 *  process; on the owner thread the procedure is called directly). */
intptr_t msgWindowSend(PlatMsgWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam);
void msgWindowPostQuit(PlatMsgWindow* w);

struct PlatMsgPeer;
/** Connects to the window called `name` of another process of this user.
 *  Null when there is none. */
PlatMsgPeer* msgPeerFind(const char* name);
/** Sends a message and waits at most timeoutMs (negative: no limit) for its
 *  result. Returns 1 with *result set, 0 on timeout or a broken connection;
 *  after a 0 every later send on this peer returns 0 too (a late reply
 *  would otherwise be taken for the next one). */
int msgPeerSend(PlatMsgPeer* peer, uint32_t message, uintptr_t wParam, intptr_t lParam,
                int timeoutMs, intptr_t* result);
void msgPeerClose(PlatMsgPeer* peer);

// ---------------------------------------------------------------------------
// Clipboard

/** The desktop clipboard's text as UTF-8 into *out. False, with *out empty,
 *  when there is no clipboard or it holds no text. Waits at most a short
 *  moment for the clipboard's owner. */
bool clipboardGetText(std::string* out);

// ---------------------------------------------------------------------------
// Program folder

/** The folder holding the running program's executable (no trailing slash). */
std::string platExecutableFolder();
/** The program folder: the folder that holds "qrbskin/". The executable's
 *  folder or one of its parents (the build tree), or QUORBEL_HOME when set.
 *  Empty when none is found. */
std::string platProgramFolder();
/** Makes the program folder the working directory. Returns 1, 0 when there
 *  is none (the working directory is left as it is). */
int platEnterProgramFolder();

// ---------------------------------------------------------------------------
// Heap

/** Bounds glibc's per-thread malloc arenas to a few, shared by all threads:
 *  libvlc, Mesa and the program start and end many threads, and each one that
 *  allocates would otherwise keep an arena of its own (tens of them, each
 *  holding megabytes freed long ago). A MALLOC_ARENA_MAX in the environment
 *  wins. Call once, before any thread starts. */
void platMemoryLimitArenas();
/** Hands the heap's free memory back to the system; for the end of large,
 *  short-lived work (a 3D scene, a big load). Takes a few milliseconds. */
void platMemoryTrim();
/** Has the system map the pages inside [p, p + n) at once, as they are about
 *  to be written: one call instead of a page fault for each 4 KB, which a
 *  big load would otherwise pay tens of thousands of times. Pages already
 *  there stay as they are; a hint, nothing happens where it is refused. */
void platMemoryPrefault(void* p, size_t n);
/** Size and alignment of the blocks below: one huge page of the system. */
constexpr size_t kPlatHugeBlock = 2 * 1024 * 1024;
/** A zeroed block of kPlatHugeBlock bytes at a multiple of its size, mapped
 *  from the system. With hugePage it is asked to be backed by one huge page:
 *  one page fault and one page for 2 MB instead of 512 of each; without, or
 *  where the system has none, it has ordinary pages. Null when the system
 *  has no memory. */
void* platMemoryHugeBlock(bool hugePage);
/** Gives a block of platMemoryHugeBlock back to the system. */
void platMemoryHugeFree(void* block);
