#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform_test_util.h"

namespace fs = std::filesystem;

namespace {

using namespace plattest;

// Restores the working directory a test changed.
struct KeepCwd {
    fs::path saved = fs::current_path();
    ~KeepCwd() {
        std::error_code ec;
        fs::current_path(saved, ec);
    }
};

TEST(ProgramFolder, HomeOverrideCountsOnlyWhenItHoldsTheSkin) {
    TempDir home;
    KeepCwd keep;
    std::string real = fs::canonical(home.path());
    {
        ScopedEnv env("QUORBEL_HOME", (home.path() + "/").c_str());
        EXPECT_NE(platProgramFolder(), real) << "no qrbskin/ yet";
        ASSERT_EQ(mkdir((home.path() + "/qrbskin").c_str(), 0700), 0);
        EXPECT_EQ(platProgramFolder(), real);
        ASSERT_EQ(platEnterProgramFolder(), 1);
        EXPECT_EQ(fs::current_path(), real);
    }
}

// The executable's own folder and its parents, seen by a copy of this test
// binary placed in <tree>/build/tests/ under /tmp, away from the repository's
// own qrbskin/ (hard-linked when the file system allows).
TEST(ProgramFolder, FoundByWalkingUpFromTheExecutable) {
    std::string exe = fs::read_symlink("/proc/self/exe");
    TempDir tmp;
    std::string tree = tmp.path();
    fs::create_directories(tree + "/build/tests");
    std::string copy = tree + "/build/tests/probe-binary";
    if (link(exe.c_str(), copy.c_str()) != 0) fs::copy_file(exe, copy);

    const EnvList noHome = {{"QUORBEL_HOME", nullptr}};
    const struct {
        const char* skinAt;  // relative to the tree, null: nowhere
        std::string folder;
    } cases[] = {
        {"/build/tests/qrbskin", tree + "/build/tests"},
        {"/qrbskin", tree},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skinAt ? c.skinAt : "no skin");
        if (c.skinAt) fs::create_directory(tree + c.skinAt);
        std::string out = probeRun("folder", noHome, copy);
        if (c.folder.empty())
            EXPECT_EQ(out, "\n0\n" + fs::current_path().string() + "\n") << "cwd left alone";
        else
            EXPECT_EQ(out, c.folder + "\n1\n" + c.folder + "\n");
        if (c.skinAt) fs::remove(tree + c.skinAt);
    }
}

}  // namespace
