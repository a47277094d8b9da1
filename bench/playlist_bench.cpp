// The playlist library at the scale of a large collection: 100,000 tracks in
// 10 playlists, with titles, artists, albums, lengths and artwork lines.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>
#include <vlc/vlc.h>

#include <condition_variable>
#include <mutex>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "playlist/text_arena.h"

namespace {

constexpr int kTracks = 100000;
constexpr int kPlaylists = 10;

// The library file, written once per run in the temporary folder. The last
// ten tracks are on an album whose name occurs nowhere else.
std::string& libraryPath() {
    static std::string path;
    return path;
}

const std::string& libraryFile() {
    std::string& path = libraryPath();
    if (!path.empty()) return path;
    const char* tmp = getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorbel-bench-" + std::to_string(getpid()) +
           ".m3u8";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fputs("\xEF\xBB\xBF#EXTM3U\r\n", f);
    for (int i = 0; i < kTracks; ++i) {
        if (i % (kTracks / kPlaylists) == 0) {
            if (i == 0)
                fputs("#EXTPYL:qrbplaylist\r\n", f);
            else
                fprintf(f, "#EXTPYL:Playlist %d\r\n", i / (kTracks / kPlaylists));
        }
        int artist = (i * 7919) % 2000;  // artists spread over the playlists
        int album = i / 10;
        const char* albumName = i >= kTracks - 10 ? "Zanzibar Sessions" : "Greatest Hits";
        fprintf(f, "#EXTART:file:///home/user/.cache/quorbel/art/artist%04d/album%05d.jpg\r\n",
                artist, album);
        fprintf(f, "#EXTALB:%s Vol. %d\r\n", albumName, album);
        fprintf(f, "#EXTINF:%d,The Artist %04d - Song Title Number %d\r\n", 60 + (i * 37) % 540,
                artist, i);
        fprintf(f,
                "/home/user/Music/The Artist %04d/%s Vol. %d/%02d - Song Title Number %d.flac\r\n",
                artist, albumName, album, i % 10 + 1, i);
    }
    fclose(f);
    return path;
}

struct Library {
    TrackTagStore* store = tagStoreNew();
    PlaylistManager* manager = playlistManagerNew();
    Playlist* root = playlistManagerCreate(manager, "qrbplaylist");
    // As the program links them: the store gives the entries their keys.
    Library() { playlistManagerSetTagStore(manager, store); }
    ~Library() {
        playlistManagerFree(manager);
        tagStoreFree(store);
    }
};

// The allocator's count, and the huge pages the arenas' chunks come from.
size_t heapInUse() {
    return mallinfo2().uordblks + arenaPoolBytes();
}

size_t residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void BM_M3uLoad100k(benchmark::State& state) {
    const std::string& path = libraryFile();
    int tracks = 0;
    double heapMb = 0, rssMb = 0;
    malloc_trim(0);  // the first load then grows the heap as a fresh program's does
    for (auto _ : state) {
        state.PauseTiming();
        size_t heap0 = heapInUse(), rss0 = residentBytes();
        auto* lib = new Library();
        state.ResumeTiming();
        tracks = m3uLoad(lib->manager, lib->root, lib->store, path.c_str());
        state.PauseTiming();
        heapMb = (heapInUse() - heap0) / 1048576.0;
        // The first load grows the process as at start-up; later ones reuse
        // the memory the previous one freed.
        if (rssMb == 0) rssMb = (static_cast<double>(residentBytes()) - rss0) / 1048576.0;
        delete lib;
        state.ResumeTiming();
    }
    if (tracks != kTracks) state.SkipWithError("wrong track count");
    state.counters["tracks"] = tracks;
    state.counters["heap_MB"] = heapMb;  // what the loaded library keeps
    state.counters["rss_MB"] = rssMb;
}
BENCHMARK(BM_M3uLoad100k)->Name("BM_M3uLoad100k/ours")->Unit(benchmark::kMillisecond);

// Everything the allocator holds for the program: small chunks and the
// large blocks it maps on their own, and the arenas' huge pages.
size_t heapHeld() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd + arenaPoolBytes();
}

// The bytes of text a loaded library holds, each text once: every entry's
// path, title and options, and every tag value of the tracks' records (a
// record's title counts only when it is not its entry's title already).
size_t textBytes(Library* lib) {
    std::unordered_map<uint32_t, const TrackEntry*> firstEntry;
    size_t bytes = 0;
    for (Playlist* p : lib->manager->slots) {
        if (p == nullptr) continue;
        for (const TrackEntry* e : p->tracks) {
            bytes += strlen(e->path) + 1;
            if (e->title) bytes += strlen(e->title) + 1;
            if (e->options) bytes += strlen(e->options) + 1;
            firstEntry.emplace(e->hash, e);
        }
    }
    for (const auto& [hash, e] : firstEntry) {
        for (int id = 0; id < kTagCount; ++id) {
            const char* v = _tagValue(lib->store, hash, id);
            if (v == nullptr || (id == kTagTitle && e->title && strcmp(v, e->title) == 0)) continue;
            bytes += strlen(v) + 1;
        }
    }
    return bytes;
}

// What the 100,000-track library costs in memory beyond its text, from the
// allocator's own count of what it holds before and after a load.
void BM_LibraryMemory100k(benchmark::State& state) {
    const std::string& path = libraryFile();
    double perTrack = 0, heapPerTrack = 0, textPerTrack = 0;
    malloc_trim(0);
    for (auto _ : state) {
        const size_t before = heapHeld();
        auto* lib = new Library();
        const int tracks = m3uLoad(lib->manager, lib->root, lib->store, path.c_str());
        const size_t held = heapHeld() - before;
        state.PauseTiming();
        const size_t text = textBytes(lib);
        if (tracks != kTracks) state.SkipWithError("wrong track count");
        heapPerTrack = static_cast<double>(held) / kTracks;
        textPerTrack = static_cast<double>(text) / kTracks;
        perTrack = (static_cast<double>(held) - static_cast<double>(text)) / kTracks;
        delete lib;
        state.ResumeTiming();
    }
    state.counters["bytes_per_track"] = perTrack;
    state.counters["heap_per_track"] = heapPerTrack;
    state.counters["text_per_track"] = textPerTrack;
}
BENCHMARK(BM_LibraryMemory100k)
    ->Name("BM_LibraryMemory100k/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The floor: read the same file and split it into one string per line.
// Returns the number of lines.
size_t splitFloor(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    std::string bytes(static_cast<size_t>(size), '\0');
    const bool whole = fread(&bytes[0], 1, bytes.size(), f) == bytes.size();
    fclose(f);
    if (!whole) return 0;
    std::vector<std::string> split;
    size_t i = 0, n = bytes.size();
    while (i < n) {
        while (i < n && (bytes[i] == '\r' || bytes[i] == '\n')) ++i;
        size_t start = i;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        if (i > start) split.emplace_back(bytes, start, i - start);
    }
    benchmark::DoNotOptimize(split.data());
    return split.size();
}

void BM_M3uLoad100kFloor(benchmark::State& state) {
    const std::string& path = libraryFile();
    size_t lines = 0;
    for (auto _ : state) lines = splitFloor(path);
    state.counters["lines"] = lines;
}
BENCHMARK(BM_M3uLoad100kFloor)->Name("BM_M3uLoad100k/floor")->Unit(benchmark::kMillisecond);

// --- in a fresh process --------------------------------------------------
//
// A program loads its library once, into a heap that has never held one.
// These cases start the benchmark program again for every load; the child
// times the load alone and reports it.

uint64_t nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// In a child started by freshLoadNs: loads, prints the nanoseconds, exits.
const bool kFreshChild = [] {
    const char* job = getenv("QUORBEL_BENCH_FRESH_LOAD");
    if (job == nullptr) return false;
    const std::string what(job);
    const size_t colon = what.find(':');
    const std::string path = what.substr(colon + 1);
    const uint64_t start = nowNs();
    if (what.compare(0, colon, "ours") == 0) {
        Library lib;
        if (m3uLoad(lib.manager, lib.root, lib.store, path.c_str()) != kTracks) _exit(1);
        printf("%llu\n", static_cast<unsigned long long>(nowNs() - start));
    } else {
        if (splitFloor(path) == 0) _exit(1);
        printf("%llu\n", static_cast<unsigned long long>(nowNs() - start));
    }
    fflush(stdout);
    _exit(0);
}();

// Nanoseconds a fresh copy of this program took for one load; 0 on failure.
uint64_t freshLoadNs(const char* kind) {
    const std::string command = std::string("QUORBEL_BENCH_FRESH_LOAD='") + kind + ":" +
                                libraryFile() + "' /proc/" + std::to_string(getpid()) + "/exe";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return 0;
    unsigned long long ns = 0;
    if (fscanf(child, "%llu", &ns) != 1) ns = 0;
    return pclose(child) == 0 ? ns : 0;
}

void freshLoads(benchmark::State& state, const char* kind) {
    for (auto _ : state) {
        const uint64_t ns = freshLoadNs(kind);
        if (ns == 0) {
            state.SkipWithError("the fresh load failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
}
void BM_M3uLoad100kFresh(benchmark::State& state) {
    freshLoads(state, "ours");
}
void BM_M3uLoad100kFloorFresh(benchmark::State& state) {
    freshLoads(state, "floor");
}
BENCHMARK(BM_M3uLoad100kFresh)
    ->Name("BM_M3uLoad100k/ours_fresh")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_M3uLoad100kFloorFresh)
    ->Name("BM_M3uLoad100k/floor_fresh")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// libvlc reading the same file into its sub-items: the player's own way to
// open a playlist. The instance is made outside the timing.
struct ParseWait {
    std::mutex lock;
    std::condition_variable done;
    bool parsed = false;
};

void onParsed(const libvlc_event_t* event, void* user) {
    if (event->u.media_parsed_changed.new_status != libvlc_media_parsed_status_done) return;
    auto* wait = static_cast<ParseWait*>(user);
    std::lock_guard<std::mutex> hold(wait->lock);
    wait->parsed = true;
    wait->done.notify_all();
}

void BM_M3uLoad100kLibvlc(benchmark::State& state) {
    const std::string& path = libraryFile();
    const char* args[] = {"--no-video", "--aout=adummy", "--quiet"};
    libvlc_instance_t* vlc = libvlc_new(3, args);
    if (!vlc) return state.SkipWithError("no libvlc");
    int items = 0;
    for (auto _ : state) {
        libvlc_media_t* media = libvlc_media_new_path(vlc, path.c_str());
        ParseWait wait;
        libvlc_event_attach(libvlc_media_event_manager(media), libvlc_MediaParsedChanged, onParsed,
                            &wait);
        libvlc_media_parse_with_options(media, libvlc_media_parse_local, -1);
        {
            std::unique_lock<std::mutex> hold(wait.lock);
            wait.done.wait(hold, [&] { return wait.parsed; });
        }
        libvlc_media_list_t* list = libvlc_media_subitems(media);
        items = list ? libvlc_media_list_count(list) : 0;
        if (list) libvlc_media_list_release(list);
        libvlc_event_detach(libvlc_media_event_manager(media), libvlc_MediaParsedChanged, onParsed,
                            &wait);
        libvlc_media_release(media);
    }
    libvlc_release(vlc);
    state.counters["items"] = items;
}
BENCHMARK(BM_M3uLoad100kLibvlc)
    ->Name("BM_M3uLoad100k/libvlc")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A loaded library shared by the cases below, with one more playlist that
// holds all 100,000 tracks in load order.
Library& loaded() {
    static Library* lib = [] {
        auto* l = new Library();
        m3uLoad(l->manager, l->root, l->store, libraryFile().c_str());
        Playlist* all = playlistManagerCreate(l->manager, "All");
        for (int s = 0; s < kPlaylists; ++s) {
            Playlist* p = playlistManagerGet(l->manager, s);
            for (const TrackEntry* e : p->tracks) {
                int i = playlistAdd(all, e->path);
                if (e->title) playlistSetTitle(all, i, e->title, true);
            }
        }
        return l;
    }();
    return *lib;
}

Playlist* allTracks() {
    return playlistManagerFind(loaded().manager, "All");
}

void BM_M3uWriteAll100k(benchmark::State& state) {
    Library& lib = loaded();
    Playlist* all = allTracks();
    // Only the 10 playlists of the file: set the big one aside.
    int slot = playlistManagerIndexOf(lib.manager, all);
    lib.manager->slots[slot] = nullptr;
    std::string out = libraryFile() + ".out";
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PlaylistFile* f = playlistFileNew();
        playlistFileOpen(f, out.c_str(), kM3uWrite);
        state.ResumeTiming();
        written = m3uWriteAll(f, lib.manager, lib.store);
        state.PauseTiming();
        playlistFileFree(f);  // flush, fsync and rename: not the writer's cost
        state.ResumeTiming();
    }
    lib.manager->slots[slot] = all;
    unlink(out.c_str());
    if (written != kTracks) state.SkipWithError("wrong track count");
    state.counters["tracks"] = written;
}
BENCHMARK(BM_M3uWriteAll100k)->Name("BM_M3uWriteAll100k/ours")->Unit(benchmark::kMillisecond);

// The whole exit-time save, with the fsync and rename that make it safe.
void BM_LibrarySave100k(benchmark::State& state) {
    Library& lib = loaded();
    Playlist* all = allTracks();
    int slot = playlistManagerIndexOf(lib.manager, all);
    lib.manager->slots[slot] = nullptr;
    std::string out = libraryFile() + ".save";
    for (auto _ : state) {
        PlaylistFile* f = playlistFileNew();
        playlistFileOpen(f, out.c_str(), kM3uWrite);
        m3uWriteAll(f, lib.manager, lib.store);
        playlistFileFree(f);
    }
    lib.manager->slots[slot] = all;
    unlink(out.c_str());
}
BENCHMARK(BM_LibrarySave100k)->Name("BM_LibrarySave100k/ours")->Unit(benchmark::kMillisecond);

void BM_PlaylistSearch100k(benchmark::State& state) {
    Library& lib = loaded();
    Playlist* all = allTracks();
    int found = -1;
    for (auto _ : state) {
        // Titles, paths and artists are searched to the end before the album
        // pass finds it in the last ten tracks.
        found = playlistSearch(all, lib.store, "zanzibar", 0);
        benchmark::DoNotOptimize(found);
    }
    if (found != kTracks - 10) state.SkipWithError("not found where expected");
}
BENCHMARK(BM_PlaylistSearch100k)->Name("BM_PlaylistSearch100k/ours")->Unit(benchmark::kMillisecond);

void BM_PlaylistSortArtist100k(benchmark::State& state) {
    Library& lib = loaded();
    Playlist* all = allTracks();
    std::vector<TrackEntry*> loadOrder = all->tracks;
    for (auto _ : state) {
        state.PauseTiming();
        all->tracks = loadOrder;
        state.ResumeTiming();
        playlistSort(all, lib.store, kTagArtist, 1);
    }
    all->tracks = loadOrder;
}
BENCHMARK(BM_PlaylistSortArtist100k)
    ->Name("BM_PlaylistSortArtist100k/ours")
    ->Unit(benchmark::kMillisecond);

void BM_PlaylistGetTrackLast100k(benchmark::State& state) {
    Playlist* all = allTracks();
    for (auto _ : state) benchmark::DoNotOptimize(playlistGetTrack(all, kTracks - 1));
}
BENCHMARK(BM_PlaylistGetTrackLast100k)->Name("BM_PlaylistGetTrackLast100k/ours");

// Removes the generated file when the benchmark binary exits. The path is
// made first, so it is destroyed after this.
struct Cleanup {
    Cleanup() { libraryPath(); }
    ~Cleanup() {
        if (!libraryPath().empty()) unlink(libraryPath().c_str());
    }
} cleanup;

}  // namespace
