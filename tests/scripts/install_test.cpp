// What `make install` lays out, installed from this build into a scratch
// prefix, and checked with the tools a desktop and a packager check it with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

// Runs a command found on PATH to its end; returns its exit code, its
// output in *out.
int run(const std::vector<std::string>& command, const TempDir& dir, std::string* out,
        const std::vector<std::pair<std::string, std::string>>& env = {}) {
    // env does the PATH search, so the program started is one fixed absolute path. A tool that is
    // not installed makes env exit with 127, which fails the caller's check for 0 instead of
    // skipping it.
    std::vector<std::string> argv = {"/usr/bin/env"};
    argv.insert(argv.end(), command.begin(), command.end());
    TestProcess proc;
    // When the start itself fails, *out keeps whatever it held before the call.
    if (!testProcessStart(&proc, argv, env, dir.file("run.log"))) return -1;
    const int rc = testProcessWait(&proc, 120000);
    if (out != nullptr) *out = testProcessOutput(proc);
    return rc;
}

// True for a regular file, or a link to one, that has at least the permission bits in mask. Extra
// bits do no harm: 0755 & 0644 is 0644 and passes, while 0600 & 0644 is 0600 and fails. A mask of
// 0 accepts any mode.
bool isFile(const std::string& path, mode_t mask = 0) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & mask) == mask;
}

TEST(Install, LaysOutTheProgramsTheSkinAndTheDesktopFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string prefix = dir.file("usr");
    std::string out;
    // cmake --install copies what is already built and builds nothing itself. Everything below
    // reads the installed tree, so a failure here ends the test.
    ASSERT_EQ(run({"cmake", "--install", QUORBEL_BUILD_DIR, "--prefix", prefix}, dir, &out), 0)
        << out;

    const struct {
        const char* path;
        mode_t mode;
    } files[] = {
        {"bin/quorbel", 0755},
        {"bin/quorbel-trigger", 0755},
        {"share/quorbel/qrbskin/GlassLite320/swatch.png", 0644},
        {"share/quorbel/qrbskin/GlassLite320/pagelaunch/overlay.png", 0644},
        {"share/quorbel/qrbskin/data/rc.def", 0644},
        {"share/applications/quorbel.desktop", 0644},
        {"share/metainfo/org.quorbel.Quorbel.metainfo.xml", 0644},
        {"share/icons/hicolor/scalable/apps/quorbel.svg", 0644},
        {"share/icons/hicolor/16x16/apps/quorbel.png", 0644},
        {"share/icons/hicolor/48x48/apps/quorbel.png", 0644},
        {"share/icons/hicolor/256x256/apps/quorbel.png", 0644},
        {"share/man/man1/quorbel.1.gz", 0644},
        {"share/man/man1/quorbel-trigger.1.gz", 0644},
        {"share/doc/quorbel/copyright", 0644},
        {"lib/systemd/user/quorbel.service", 0644},
    };
    for (const auto& f : files) EXPECT_TRUE(isFile(prefix + "/" + f.path, f.mode)) << f.path;
    // What a development run writes beside the skin is not installed.
    for (const char* absent :
         {"share/quorbel/qrbskin/data/config.cfg", "share/quorbel/qrbskin/data/resume.cfg",
          "share/quorbel/qrbskin/src"}) {
        // A plain stat rather than isFile: a directory left at one of these paths must fail too,
        // and isFile would report it as no file.
        struct stat st;
        EXPECT_NE(stat((prefix + "/" + absent).c_str(), &st), 0) << absent;
    }

    const struct {
        std::vector<std::string> argv;
        const char* says;  // in the output, null: only the exit code counts
    } checks[] = {
        {{"desktop-file-validate", prefix + "/share/applications/quorbel.desktop"}, nullptr},
        {{"appstreamcli", "validate", "--no-net",
          prefix + "/share/metainfo/org.quorbel.Quorbel.metainfo.xml"},
         nullptr},
        {{"man", "-l", prefix + "/share/man/man1/quorbel.1.gz"},
         "XDG_CONFIG_HOME/quorbel/config.cfg"},
        {{"man", "-l", prefix + "/share/man/man1/quorbel-trigger.1.gz"}, "EXIT STATUS"},
        {{"systemd-analyze", "verify", "--man=no", prefix + "/lib/systemd/user/quorbel.service"},
         nullptr},
    };
    for (const auto& c : checks) {
        // The last argument of each row is the file being checked, so the trace names both tool
        // and file.
        SCOPED_TRACE(c.argv[0] + " " + c.argv.back());
        // The wide page keeps a searched phrase from being broken across two lines, and cat as the
        // pager passes the text through without waiting for a key.
        EXPECT_EQ(run(c.argv, dir, &out, {{"MANWIDTH", "200"}, {"MANPAGER", "cat"}}), 0) << out;
        if (c.says != nullptr) {
            EXPECT_NE(out.find(c.says), std::string::npos) << out;
        }
    }
}

}  // namespace
