// A large settings file: a 1 MB config.cfg of 36,000 keys in 720 sections,
// each with a comment. Goal: it loads in under 50 ms and is written back in
// about as long; iniparser_load, which looks every key up among all before
// it, is shown for comparison.
#include <benchmark/benchmark.h>
#include <iniparser.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "config/settings_file.h"

namespace {

constexpr size_t kFileBytes = 1 << 20;

// The file, made once: sections of 50 keys with a user's comment each.
const std::string& settingsFile() {
    static std::string path;
    if (!path.empty()) return path;
    const char* tmp = getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorbel-settings-bench-" +
           std::to_string(getpid()) + ".cfg";
    std::string text = "; the user's settings\n[general]\nfps = 25 \t; GUI update rate\n";
    for (int key = 0; text.size() < kFileBytes; ++key) {
        if (key % 50 == 0) text += "\n[section" + std::to_string(key / 50) + "]\n";
        text += "key" + std::to_string(key) + " = value " + std::to_string(key * 7) + " ; note\n";
    }
    text.resize(text.rfind('\n', kFileBytes) + 1);
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return path;
}

void BM_SettingsLoad1MB(benchmark::State& state) {
    const std::string& path = settingsFile();
    for (auto _ : state) {
        SettingsFile* file = settingsLoad(path.c_str());
        if (file == nullptr || settingsRejected(file)) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(settingsGetInt(file, "general:fps", 0));
        settingsFree(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_SettingsLoad1MB)->Name("BM_SettingsLoad1MB/ours")->Unit(benchmark::kMillisecond);

void BM_SettingsLoad1MBIniparser(benchmark::State& state) {
    const std::string& path = settingsFile();
    for (auto _ : state) {
        dictionary* d = iniparser_load(path.c_str());
        if (d == nullptr) state.SkipWithError("not loaded");
        iniparser_freedict(d);
    }
}
BENCHMARK(BM_SettingsLoad1MBIniparser)
    ->Name("BM_SettingsLoad1MB/iniparser_load")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Writing it back as at exit: the program's values set, the whole file
// replaced through a temporary file.
void BM_SettingsWrite1MB(benchmark::State& state) {
    const std::string& path = settingsFile();
    const std::string copy = path + ".written";
    SettingsFile* file = settingsLoad(path.c_str());
    for (auto _ : state) {
        settingsSetInt(file, "general:fps", 30, "GUI update rate");
        if (!settingsWrite(file, copy.c_str())) state.SkipWithError("not written");
    }
    settingsFree(file);
    unlink(copy.c_str());
}
BENCHMARK(BM_SettingsWrite1MB)->Name("BM_SettingsWrite1MB/ours")->Unit(benchmark::kMillisecond);

}  // namespace
