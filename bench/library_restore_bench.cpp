// Restoring a library of a million tracks, as start-up does (the file in
// the form the player writes it): how long the read takes, what the loaded
// library keeps in memory and how far above that the read peaks. Goals:
// within a second, the peak within 1.2 times what is kept.
// scripts/startup-cost.sh measures the same load in the running program.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "playlist/library.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

namespace {

constexpr int kTracks = 1000000;

std::string libraryPath;  // removed when the benchmarks end

void removeLibrary() {
    if (!libraryPath.empty()) unlink(libraryPath.c_str());
}

// The million-track library, written once per run of the benchmarks.
const std::string& millionTrackLibrary() {
    std::string& path = libraryPath;
    if (!path.empty()) return path;
    const char* tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorbel-restore-XXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd < 0) return path;
    FILE* f = fdopen(fd, "wb");
    fputs("\xEF\xBB\xBF#EXTM3U\r\n#EXTPYL:qrbplaylist\r\n", f);
    for (int i = 0; i < kTracks; ++i) {
        const int a = i / 120, b = i / 12;
        fprintf(f,
                "#EXTALB:Album number %d of the artist called %d\r\n"
                "#EXTINF:%d,The artist called %d - Title of the track numbered %d\r\n"
                "/home/listener/Music/The artist called %d/Album number %d of the artist called "
                "%d/%02d Title of the track numbered %d.mp3\r\n",
                b, a, 120 + i % 300, a, i, a, b, a, i % 12 + 1, i);
    }
    fclose(f);
    path = name;
    atexit(removeLibrary);
    return path;
}

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char* key) {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    const size_t n = std::string(key).size();
    while (fgets(line, sizeof line, f))
        if (std::string(line).compare(0, n, key) == 0 && line[n] == ':') kb = atof(line + n + 1);
    fclose(f);
    return kb * 1024;
}

// The peak resident size starts again from the present one.
void resetPeak() {
    if (FILE* f = fopen("/proc/self/clear_refs", "w")) {
        fputs("5", f);
        fclose(f);
    }
}

void BM_LibraryRestore1M(benchmark::State& state) {
    const std::string& path = millionTrackLibrary();
    if (path.empty()) {
        state.SkipWithError("cannot write the library");
        return;
    }
    int tracks = 0;
    double keptMb = 0, peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TrackTagStore* store = tagStoreNew();
        PlaylistManager* manager = playlistManagerNew();
        const int root = libraryCreateRoot(manager);
        resetPeak();
        const double before = statusBytes("VmRSS");
        state.ResumeTiming();
        PlaylistLoad load;
        playlistLoadInit(&load);
        tracks = libraryRestore(manager, store, root, path.c_str(), &load).tracks;
        state.PauseTiming();
        keptMb = (statusBytes("VmRSS") - before) / 1048576.0;
        peakMb = (statusBytes("VmHWM") - before) / 1048576.0;
        playlistManagerFree(manager);
        tagStoreFree(store);
        state.ResumeTiming();
    }
    if (tracks != kTracks) state.SkipWithError("wrong track count");
    state.counters["tracks"] = tracks;
    state.counters["kept_MB"] = keptMb;
    state.counters["peak_MB"] = peakMb;
    state.counters["peak_per_kept"] = keptMb > 0 ? peakMb / keptMb : 0;
}
BENCHMARK(BM_LibraryRestore1M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
