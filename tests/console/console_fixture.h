// The pages opened as at start-up with a small library (paths that need not
// exist), no playback, and the console with the program's commands. Lines
// go in through submitConsoleLine; status lines come back from the status
// notice list.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../pages/library_fixture.h"
#include "console/console.h"
#include "media/player_session.h"
#include "playlist/library.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/notices.h"
#include "ui/text16.h"

class ConsoleFixture : public LibraryPages {
protected:
    void SetUp() override {
        LibraryPages::SetUp();
        if (state == nullptr) return;
        ASSERT_EQ(consoleStart(state), 1);
        console = state->console.record;
    }
    void TearDown() override {
        if (state != nullptr) killFrameTimer(state);  // `fps` starts one
        LibraryPages::TearDown();
    }
    void afterPagesClosed() override { consoleStop(state); }

    /** Runs a typed line; returns submitConsoleLine's result. */
    int run(const std::string& line) {
        const std::u16string text = utf8ToText16(line.c_str());
        return submitConsoleLine(console, text.c_str(), static_cast<int>(text.size()), state);
    }
    /** The status lines posted so far, oldest first. */
    std::vector<std::string> status() {
        std::vector<std::string> out;
        NoticeList* list = state->ui.statusNotices;
        for (int i = 0; list != nullptr && i < list->lineCount; ++i)
            if (list->lines[i].text[0] != '\0') out.push_back(list->lines[i].text);
        return out;
    }
    std::string lastStatus() {
        const std::vector<std::string> lines = status();
        return lines.empty() ? std::string() : lines.back();
    }
    /** The edit line as text. */
    std::string editLine() {
        return text16ToUtf8(console->edit.text, static_cast<size_t>(console->edit.length));
    }

    Playlist* playlistAt(int slot) { return playlistManagerGet(state->library.playlists, slot); }
    Playlist* root() { return playlistAt(0); }
    Playlist* named(const char* name) {
        return playlistManagerFind(state->library.playlists, name);
    }
    /** Adds tracks "/nowhere/<name>.mp3" with a title and tags. */
    void addTrack(Playlist* playlist, const std::string& name, const char* artist = nullptr,
                  const char* album = nullptr) {
        const std::string path = "/nowhere/" + name + ".mp3";
        const int index = playlistAdd(playlist, path.c_str());
        ASSERT_GE(index, 0);
        playlistSetTitle(playlist, index, name.c_str(), true);
        if (artist != nullptr)
            tagAdd(state->library.tagStore, path.c_str(), kTagArtist, artist, true);
        if (album != nullptr) tagAdd(state->library.tagStore, path.c_str(), kTagAlbum, album, true);
        // Counted as retrieved, so the metadata worker leaves it alone.
        tagAdd(state->library.tagStore, path.c_str(), kTagFileName, "x.mp3", true);
    }
    std::vector<std::string> titles(Playlist* playlist) {
        std::vector<std::string> out;
        char title[kTextMax];
        for (int i = 0; i < playlistGetCount(playlist); ++i)
            out.push_back(playlistGetTitle(playlist, i, title, sizeof title));
        return out;
    }
    int selected(Playlist* playlist) { return playlist->view->selected; }

    Console* console = nullptr;
};
