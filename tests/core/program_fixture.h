// The real program, started as a user starts it, in a private home folder
// (the real skin beside an empty data folder) and a private runtime folder,
// on the virtual window under the test's X server or without any display.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

using ProgramEnv = std::vector<std::pair<std::string, std::string>>;

inline std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

/** Sets (or replaces) one variable of a program environment. */
inline void envSet(ProgramEnv* e, const std::string& name, const std::string& value) {
    for (auto& kv : *e)
        if (kv.first == name) {
            kv.second = value;
            return;
        }
    e->push_back({name, value});
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.ok() && runtime.ok());
        ASSERT_EQ(mkdir(home.file("qrbskin").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(home.file("qrbskin/data").c_str(), 0755), 0);
        // The real skin, read-only beside a private data folder.
        ASSERT_EQ(symlink(QUORBEL_SOURCE_DIR "/qrbskin/GlassLite320",
                          home.file("qrbskin/GlassLite320").c_str()),
                  0);
    }
    ProgramEnv env(bool withDisplay) {
        ProgramEnv e = {
            {"QUORBEL_HOME", home.path()},
            {"QUORBEL_RUNTIME_DIR", runtime.path()},
            {"QUORBEL_ZOOM", "1"},
            {"QUORBEL_VLC_ARGS", "--aout=adummy"},
            // libvlc's plugins stay loaded so that leak reports name them.
            {"LD_PRELOAD", QUORBEL_KEEP_LOADED},
            {"ASAN_OPTIONS", "verify_asan_link_order=0"},
        };
        if (withDisplay) {
            const char* display = testXDisplay();
            if (display != nullptr) e.push_back({"DISPLAY", display});
        } else {
            e.push_back({"DISPLAY", ""});
            e.push_back({"SDL_VIDEODRIVER", "offscreen"});
        }
        return e;
    }
    bool start(TestProcess* proc, const ProgramEnv& e, const std::string& log,
               const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {QUORBEL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        return testProcessStart(proc, argv, e, home.file(log));
    }
    static bool running(void* arg) {
        return testProcessOutput(*static_cast<TestProcess*>(arg)).find("quorbel: running on") !=
               std::string::npos;
    }
    std::string config() { return readTextFile(home.file("qrbskin/data/config.cfg")); }
    std::string library() { return readTextFile(home.file("qrbplaylist.m3u8")); }

    TempDir home;
    TempDir runtime;
};
