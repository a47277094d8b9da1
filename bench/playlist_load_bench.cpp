// Hostile loads within the default budget: nine small playlist files that
// each name the next one eight times (8^8 tracks when followed blindly), and
// a folder line "/" (the whole file system). Goal: the nine files load in
// well under 2 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

namespace {

std::string tempFolder() {
    const char* tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorbel-load-bench-XXXXXX";
    return mkdtemp(&name[0]) ? name : std::string();
}

void writeText(const std::string& path, const std::string& text) {
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fputs(text.c_str(), f);
        fclose(f);
    }
}

// Loads `file` into a fresh library; reports the tracks it got.
void loadOnce(benchmark::State& state, const std::string& file) {
    int tracks = 0;
    for (auto _ : state) {
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* manager = playlistManagerNew();
        Playlist* root = playlistManagerCreate(manager, "qrbplaylist");
        PlaylistLoad load;
        playlistLoadInit(&load);
        tracks = playlistLoadFile(&load, manager, root, store, file.c_str());
        playlistManagerFree(manager);
        tagStoreFree(store);
    }
    state.counters["tracks"] = tracks;
}

void BM_PlaylistLoadNineNestedFiles(benchmark::State& state) {
    const std::string dir = tempFolder();
    for (int i = 1; i <= 9; ++i) {
        std::string text;
        for (int k = 0; k < 8; ++k)
            text += i < 9 ? dir + "/n" + std::to_string(i + 1) + ".m3u8\n"
                          : "/m/t" + std::to_string(k) + ".mp3\n";
        writeText(dir + "/n" + std::to_string(i) + ".m3u8", text);
    }
    loadOnce(state, dir + "/n1.m3u8");
    for (int i = 1; i <= 9; ++i) unlink((dir + "/n" + std::to_string(i) + ".m3u8").c_str());
    rmdir(dir.c_str());
}
BENCHMARK(BM_PlaylistLoadNineNestedFiles)->Unit(benchmark::kMillisecond);

void BM_PlaylistLoadRootFolderLine(benchmark::State& state) {
    const std::string dir = tempFolder();
    writeText(dir + "/root.m3u8", "/\n");
    loadOnce(state, dir + "/root.m3u8");
    unlink((dir + "/root.m3u8").c_str());
    rmdir(dir.c_str());
}
BENCHMARK(BM_PlaylistLoadRootFolderLine)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
