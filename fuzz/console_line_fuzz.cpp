// libFuzzer target: any typed line through submitConsoleLine.
//
// Each input is one line (UTF-8, read as the edit line's UTF-16) run on a
// small library without playback or pages, in a folder of the target's
// own. Lines naming anything outside that folder ("/" or "..") are
// skipped, and the commands that wait for frames or playback (snapshot,
// getlengths, getmeta) answer nothing, so every run stays short and
// touches only its own folder. What a command wrote there (saved
// playlists, for one) is removed after each line, and the folder at exit.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "core/actions.h"
#include "core/pages.h"
#include "fuzz/fuzz_folder.h"
#include "media/player_session.h"
#include "platform/platform.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/text16.h"

namespace {

void ignore(const char16_t*, int, AppState*, int32_t, int32_t) {}

bool enterOwnFolder() {
    static bool entered = false;
    if (!entered) entered = chdir(fuzzfolder::make("qrb-console-fuzz").c_str()) == 0;
    return entered;
}

void addTracks(AppState* state, Playlist* playlist, int count, const char* prefix) {
    for (int i = 0; i < count; ++i) {
        const std::string path = std::string("/nowhere/") + prefix + std::to_string(i) + ".mp3";
        const int index = playlistAdd(playlist, path.c_str());
        playlistSetTitle(playlist, index, (prefix + std::to_string(i)).c_str(), true);
        tagAdd(state->library.tagStore, path.c_str(), kTagArtist, i % 2 ? "Miles" : "Bill", true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 600 || !enterOwnFolder()) return 0;
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('/') != std::string::npos || line.find("..") != std::string::npos ||
        line.find('\0') != std::string::npos)
        return 0;

    AppState* state = appStateNew();
    state->loop.tickEvent = eventCreate();
    state->video.frameReadyEvent = eventCreate();
    state->renderMutex = mutexCreate();
    state->mediaMutex = mutexCreate();
    state->player = playerSessionNew();
    playerSessionReset(state->player);
    resetHistory(state);
    state->loop.running.store(1);
    state->library.playlists = playlistManagerNew();
    state->library.tagStore = tagStoreNew();
    Playlist* first = playlistManagerCreate(state->library.playlists, "qrbplaylist");
    addTracks(state, first, 6, "a");
    addTracks(state, playlistManagerCreate(state->library.playlists, "second"), 3, "b");
    state->library.displayedPlaylist = 0;
    consoleStart(state);
    for (CommandEntry& entry : state->console.record->commands) {
        const std::string name = text16ToUtf8(entry.name, text16Length(entry.name));
        if (name == "snapshot" || name == "getlengths" || name == "getmeta") entry.handler = ignore;
    }

    const std::u16string text = utf8ToText16(line.c_str());
    submitConsoleLine(state->console.record, text.c_str(), static_cast<int>(text.size()), state);
    // What a command left on the line is typed and run too.
    const std::u16string typed = editSubmit(&state->console.record->edit);
    if (!typed.empty())
        submitConsoleLine(state->console.record, typed.c_str(), static_cast<int>(typed.size()),
                          state);

    killFrameTimer(state);
    consoleStop(state);
    playlistManagerFree(state->library.playlists);
    tagStoreFree(state->library.tagStore);
    eventFree(state->loop.tickEvent);
    eventFree(state->video.frameReadyEvent);
    mutexFree(state->renderMutex);
    mutexFree(state->mediaMutex);
    playerSessionFree(state->player);
    appStateFree(state);
    fuzzfolder::empty();
    return 0;
}
