// Desktop media control: the player on the session D-Bus as
// "org.mpris.MediaPlayer2.quorbel", with the MediaPlayer2 root and Player
// interfaces. Calls arrive on a thread of our own that runs the bus; the
// transport calls arm deferred actions, as the hotkeys do, and starting
// from a stop, seeking, volume and open calls use the player's locked
// operations, as the console does. Changes of the play state, the track and
// the volume are sent as PropertiesChanged signals, every jump in the track
// as Seeked.
#pragma once

#include "core/app_state.h"

struct MprisService;

/** The bus name the service takes. */
constexpr const char* kMprisBusName = "org.mpris.MediaPlayer2.quorbel";

/** Opens an item as the command line does (queued and played, a folder
 *  with what it holds). Returns how many entries were queued or played, 0
 *  when nothing could be. */
using MprisOpenFn = int (*)(AppState* state, const char* item);

/** Connects to the session bus and starts serving; OpenUri goes to `open`
 *  (null: refused). Without a session bus (or
 *  when the name is taken) it says once that desktop control is off and
 *  returns null; the player runs on. */
MprisService* mprisStart(AppState* state, MprisOpenFn open = nullptr);
/** Stops the thread, leaves the bus and frees the service; null is fine. */
void mprisStop(MprisService* service);
