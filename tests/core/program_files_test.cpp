// Where the real program writes its files: an installed copy (bin/ beside
// share/quorbel/) started with an empty home folder, and a portable tree
// (the program beside a writable qrbskin/data/).
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/program_fixture.h"

namespace fs = std::filesystem;

namespace {

bool started(void* arg) {
    return testProcessOutput(*static_cast<TestProcess*>(arg)).find("quorbel: started:") !=
           std::string::npos;
}

// Every file and folder under root, relative to it.
std::set<std::string> listTree(const std::string& root) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        out.insert(fs::relative(it->path(), root).string());
    return out;
}

// The program file under the tree: a hard link where the file system
// allows (so that /proc/self/exe names the tree), else a copy.
void placeProgram(const std::string& at) {
    fs::create_directories(fs::path(at).parent_path());
    if (link(QUORBEL_BINARY, at.c_str()) != 0) fs::copy_file(QUORBEL_BINARY, at);
}

void placeSkin(const std::string& skins) {
    fs::create_directories(skins + "/data");
    fs::create_symlink(QUORBEL_SOURCE_DIR "/qrbskin/GlassLite320", skins + "/GlassLite320");
    fs::copy_file(QUORBEL_SOURCE_DIR "/qrbskin/data/rc.def", skins + "/data/rc.def");
}

class ProgramFiles : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        ASSERT_TRUE(trees.ok());
        // A sound file to queue, so that the library has something to save.
        fs::create_directories(trees.file("music"));
        fs::copy_file(QUORBEL_TEST_DATA "/media/tone.wav", trees.file("music/tone.wav"));
    }
    // Runs the program at `exe` until it started, then stops it the normal
    // way. The test's own QUORBEL_HOME and XDG folders are taken away.
    void runFrom(const std::string& exe, const std::string& userHome) {
        ProgramEnv e = env(false);
        for (const char* name : {"QUORBEL_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            envSet(&e, name, "");
        envSet(&e, "HOME", userHome);
        envSet(&e, "QUORBEL_FB_DEVICE", home.file("fb0"));
        writeTextFile(home.file("fb0"), "");
        TestProcess proc;
        ASSERT_TRUE(testProcessStart(&proc, {exe, trees.file("music/tone.wav")}, e,
                                     home.file("files.log")));
        ASSERT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
        EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
        const std::string out = testProcessOutput(proc);
        EXPECT_EQ(out.find("unable to load image"), std::string::npos) << out;
        EXPECT_EQ(out.find("quorbel: cannot"), std::string::npos) << out;
    }
    // Apart from the fixture's home, which is a portable tree itself.
    TempDir trees;
};

TEST_F(ProgramFiles, AnInstalledProgramWritesIntoTheXdgFoldersOnly) {
    const std::string prefix = trees.file("usr"), user = trees.file("user");
    placeProgram(prefix + "/bin/quorbel");
    placeSkin(prefix + "/share/quorbel/qrbskin");
    fs::create_directories(user);
    const std::set<std::string> before = listTree(prefix);

    runFrom(prefix + "/bin/quorbel", user);

    EXPECT_EQ(listTree(prefix), before) << "nothing is written under the prefix";
    const std::string settings = readTextFile(user + "/.config/quorbel/config.cfg");
    EXPECT_NE(settings.find("skin = GlassLite320"), std::string::npos) << settings;
    EXPECT_NE(readTextFile(user + "/.local/share/quorbel/qrbplaylist.m3u8").find("tone.wav"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(user + "/.local/state/quorbel"));
    for (const std::string& path : listTree(user))
        EXPECT_TRUE(path.rfind(".config", 0) == 0 || path.rfind(".local", 0) == 0 ||
                    path.rfind(".cache", 0) == 0)
            << path << " is outside the XDG folders";

    // --help names the files where they are.
    TestProcess help;
    ProgramEnv e = env(false);
    for (const char* name : {"QUORBEL_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        envSet(&e, name, "");
    envSet(&e, "HOME", user);
    ASSERT_TRUE(
        testProcessStart(&help, {prefix + "/bin/quorbel", "--help"}, e, home.file("help.log")));
    EXPECT_EQ(testProcessWait(&help, 10000), 0);
    const std::string usage = testProcessOutput(help);
    for (const std::string& path :
         {user + "/.config/quorbel/config.cfg", user + "/.local/share/quorbel/qrbplaylist.m3u8",
          prefix + "/share/quorbel/qrbskin/"})
        EXPECT_NE(usage.find(path), std::string::npos) << path << "\n" << usage;

    // The next start reads what the first one wrote.
    writeTextFile(user + "/.config/quorbel/config.cfg", "[general]\nidletimeout = 77\n");
    runFrom(prefix + "/bin/quorbel", user);
    EXPECT_NE(readTextFile(user + "/.config/quorbel/config.cfg").find("idletimeout = 77"),
              std::string::npos);
}

TEST_F(ProgramFiles, APortableTreeKeepsEverythingBesideTheProgram) {
    const std::string tree = trees.file("portable"), user = trees.file("user");
    placeProgram(tree + "/quorbel");
    placeSkin(tree + "/qrbskin");
    fs::create_directories(user);

    runFrom(tree + "/quorbel", user);

    EXPECT_NE(readTextFile(tree + "/qrbskin/data/config.cfg").find("[general]"), std::string::npos);
    EXPECT_NE(readTextFile(tree + "/qrbplaylist.m3u8").find("tone.wav"), std::string::npos);
    for (const char* xdg : {"/.config/quorbel", "/.local/share/quorbel", "/.local/state/quorbel"})
        EXPECT_FALSE(fs::exists(user + xdg)) << xdg;
}

}  // namespace
