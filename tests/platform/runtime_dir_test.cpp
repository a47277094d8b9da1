/*
 * Runs platRuntimeDir against a table of folder states and checks whether it accepts, falls back
 * or returns an empty string. Each case gets a fresh temporary base, lets its setup function
 * change it, and then names it in one of two environment variables with the other unset.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform_test_util.h"

namespace {

using namespace plattest;

// A bad override is refused outright, while a bad XDG_RUNTIME_DIR leads to the per-user folder in
// /tmp.
enum class Expect { kUnderBase, kTmpFallback, kRefused };

struct RuntimeCase {
    const char* what;
    bool viaXdg;  // base given as XDG_RUNTIME_DIR instead of the override
    std::function<void(const std::string& base)> setup;
    Expect expect;
};

void makeDir(const std::string& path, mode_t mode) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    // chmod sets the exact bits because the umask cuts the mode given to mkdir: under umask 077 a
    // request for 0755 would give 0700, and the case would no longer be open to others.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

const RuntimeCase kRuntimeCases[] = {
    {"fresh base: folder is made", false, [](const std::string&) {}, Expect::kUnderBase},
    {"existing private folder", false, [](const std::string& b) { makeDir(b + "/quorbel", 0700); },
     Expect::kUnderBase},
    {"folder open to others", false, [](const std::string& b) { makeDir(b + "/quorbel", 0755); },
     Expect::kRefused},
    {"folder readable by the group", false,
     [](const std::string& b) { makeDir(b + "/quorbel", 0740); }, Expect::kRefused},
    {"symlink to a private folder", false,
     [](const std::string& b) {
         // The target is private, so the link itself is what has to cause the refusal.
         makeDir(b + "/elsewhere", 0700);
         ASSERT_EQ(symlink((b + "/elsewhere").c_str(), (b + "/quorbel").c_str()), 0);
     },
     Expect::kRefused},
    {"a file in the way", false, [](const std::string& b) { std::ofstream(b + "/quorbel") << "x"; },
     Expect::kRefused},
    {"override base open to others", false,
     [](const std::string& b) { ASSERT_EQ(chmod(b.c_str(), 0755), 0); }, Expect::kRefused},
    {"private XDG folder", true, [](const std::string&) {}, Expect::kUnderBase},
    {"XDG folder open to others falls back to /tmp", true,
     [](const std::string& b) { ASSERT_EQ(chmod(b.c_str(), 0755), 0); }, Expect::kTmpFallback},
};

TEST(RuntimeDir, AcceptsOnlyPrivateFoldersOfOurOwn) {
    for (const RuntimeCase& c : kRuntimeCases) {
        SCOPED_TRACE(c.what);
        TempDir base;
        // A failed ASSERT inside setup leaves only that function; this wrapper makes it end the
        // test too.
        ASSERT_NO_FATAL_FAILURE(c.setup(base.path()));
        ScopedEnv over("QUORBEL_RUNTIME_DIR", c.viaXdg ? nullptr : base.path().c_str());
        ScopedEnv xdg("XDG_RUNTIME_DIR", c.viaXdg ? base.path().c_str() : nullptr);
        std::string dir = platRuntimeDir();
        switch (c.expect) {
            case Expect::kRefused:
                EXPECT_EQ(dir, "");
                break;
            case Expect::kTmpFallback:
                EXPECT_EQ(dir, "/tmp/quorbel-" + std::to_string(getuid()));
                break;
            case Expect::kUnderBase: {
                EXPECT_EQ(dir, base.path() + "/quorbel");
                struct stat st;
                // lstat does not follow links, so this proves the folder itself is real.
                ASSERT_EQ(lstat(dir.c_str(), &st), 0);
                EXPECT_TRUE(S_ISDIR(st.st_mode));
                EXPECT_EQ(st.st_mode & 0777, 0700u);
                break;
            }
        }
    }
}

TEST(RuntimeDir, RelativeOverrideIsRefused) {
    ScopedEnv over("QUORBEL_RUNTIME_DIR", "relative/base");
    EXPECT_EQ(platRuntimeDir(), "");
}

}  // namespace
