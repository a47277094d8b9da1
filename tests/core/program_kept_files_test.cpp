// The files the user keeps, as the real program treats them across a run:
// the library and the settings are never lost, emptied or replaced behind
// the user's back, a refusal is said once, and a save that fails is said
// with its reason and in the exit code.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "core/program_fixture.h"

namespace {

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool started(void* arg) {
    return testProcessOutput(*static_cast<TestProcess*>(arg)).find("quorbel: started:") !=
           std::string::npos;
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000;
}

class ProgramKeepsFiles : public Program {
protected:
    // Runs the program (through a shell that sets `limits` first, e.g. a
    // umask) until it started, stops it with SIGTERM and returns its exit code.
    int runAndQuit(const std::vector<std::string>& args, const std::string& limits = "") {
        std::vector<std::string> argv = {"/bin/sh", "-c", limits + " exec \"$0\" \"$@\"",
                                         QUORBEL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        TestProcess proc;
        if (!testProcessStart(&proc, argv, env(false), home.file("run.log"))) return -1;
        EXPECT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
        const int rc = testProcessStop(&proc, SIGTERM, 10000);
        output = testProcessOutput(proc);
        return rc;
    }
    std::string song() {
        mkdir(home.file("music").c_str(), 0755);
        const std::string path = home.file("music/song.wav");
        writeTextFile(path, readTextFile(QUORBEL_TEST_DATA "/media/tone.wav"));
        return path;
    }
    std::string output;
};

const char kLibrary[] =
    "#EXTM3U\n#EXTPYL:qrbplaylist\n#EXTINF:215,Some Artist - Some Title\n"
    "/m/one.mp3\n/m/two.mp3\n";
const char kSettings[] = "; my own comment line\n[general]\nfps = 30\n";

TEST_F(ProgramKeepsFiles, StaleTemporariesOfKilledSavesAreRemovedAndTheUsersFilesAreNot) {
    struct Name {
        const char* path;
        bool removed;
    };
    const Name names[] = {
        {".qrbplaylist.m3u8.saving-aB3xYz", true},
        {"qrbskin/data/.config.cfg.saving-k2m9Q0", true},
        {"qrbskin/data/.resume.cfg.saving-000000", true},
        // The user's backups, named as people name them.
        {"qrbplaylist.m3u8.backup", false},
        {"qrbplaylist.m3u8.old001", false},
        {"qrbplaylist.m3u8.copy01", false},
        {"qrbplaylist.m3u8.Backup", false},
        {"qrbplaylist.m3u8.2024v1", false},
        {"qrbskin/data/config.cfg.tmp-backup", false},
        {"qrbskin/data/resume.cfg.tmp", false},
        // Near misses of the program's own names.
        {".qrbplaylist.m3u8.saving-aB3xYz7", false},
        {".qrbplaylist.m3u8.saving-aB-xYz", false},
        {".other.m3u8.saving-aB3xYz", false},
    };
    for (const Name& n : names) writeTextFile(home.file(n.path), "the user's");
    writeTextFile(home.file("qrbplaylist.m3u8"), kLibrary);
    EXPECT_EQ(runAndQuit({}), 0) << output;
    for (const Name& n : names) {
        struct stat st;
        EXPECT_EQ(stat(home.file(n.path).c_str(), &st) != 0, n.removed) << n.path;
    }
    EXPECT_EQ(count(output, "removed 3 temporary file(s) of an interrupted save"), 1) << output;
    // The saves of this run left no temporary file of their own.
    for (const char* folder : {"", "qrbskin/data"}) {
        DIR* dir = opendir(home.file(folder).c_str());
        ASSERT_NE(dir, nullptr);
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.find(".saving-") == std::string::npos) continue;
            EXPECT_TRUE(name == ".qrbplaylist.m3u8.saving-aB3xYz7" ||
                        name == ".qrbplaylist.m3u8.saving-aB-xYz" ||
                        name == ".other.m3u8.saving-aB3xYz")
                << name;
        }
        closedir(dir);
    }
}

TEST_F(ProgramKeepsFiles, ALibraryThatCannotBeReadIsKeptAndThisRunsLibraryGoesAside) {
    // A link to a file that is not there (a drive not mounted, say).
    ASSERT_EQ(symlink(home.file("elsewhere/qrbplaylist.m3u8").c_str(),
                      home.file("qrbplaylist.m3u8").c_str()),
              0);
    const std::string played = song();
    EXPECT_EQ(runAndQuit({played}), 0) << output;
    EXPECT_EQ(count(output, "qrbplaylist.m3u8 was not read whole (it is a link to a missing file)"),
              1)
        << output;
    struct stat st;
    ASSERT_EQ(lstat(home.file("qrbplaylist.m3u8").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_NE(readTextFile(home.file("qrbplaylist-not-replaced.m3u8")).find(played + "\r\n"),
              std::string::npos)
        << output;
}

TEST_F(ProgramKeepsFiles, FilesTheUserMadeReadOnlyStayAsTheyAreAndSaySo) {
    const std::string library = home.file("qrbplaylist.m3u8");
    const std::string settings = home.file("qrbskin/data/config.cfg");
    writeTextFile(library, kLibrary);
    writeTextFile(settings, kSettings);
    chmod(library.c_str(), 0444);
    chmod(settings.c_str(), 0444);
    EXPECT_EQ(runAndQuit({song()}), 0) << output;
    EXPECT_EQ(readTextFile(library), kLibrary);
    EXPECT_EQ(readTextFile(settings), kSettings);
    EXPECT_EQ(modeOf(library), 0444u);
    EXPECT_EQ(count(output, "qrbplaylist.m3u8 is read-only"), 1) << output;
    EXPECT_EQ(count(output, "config.cfg: it is read-only"), 1) << output;
}

TEST_F(ProgramKeepsFiles, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    struct Case {
        const char* umask;
        int before;  // mode of files there before the run, 0: none
        unsigned after;
    } cases[] = {
        {"077", 0, 0600},
        {"022", 0, 0644},
        {"077", 0640, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.umask + std::string(" ") + std::to_string(c.before));
        const std::string library = home.file("qrbplaylist.m3u8");
        const std::string settings = home.file("qrbskin/data/config.cfg");
        unlink(library.c_str());
        unlink(settings.c_str());
        if (c.before != 0) {
            writeTextFile(library, kLibrary);
            writeTextFile(settings, kSettings);
            chmod(library.c_str(), c.before);
            chmod(settings.c_str(), c.before);
        }
        EXPECT_EQ(runAndQuit({song()}, std::string("umask ") + c.umask + ";"), 0) << output;
        EXPECT_EQ(modeOf(library), c.after);
        EXPECT_EQ(modeOf(settings), c.after);
    }
}

TEST_F(ProgramKeepsFiles, ASaveThatFailsSaysWhyAndEndsWithItsExitCode) {
    const std::string library = home.file("qrbplaylist.m3u8");
    const std::string settings = home.file("qrbskin/data/config.cfg");
    std::string tracks = kLibrary;
    for (int i = 0; i < 40; ++i) tracks += "/m/track" + std::to_string(i) + ".mp3\n";
    writeTextFile(library, tracks);
    writeTextFile(settings, kSettings);
    // A full disk, as far as this program is concerned: no file may grow
    // beyond 512 bytes, and a write past that fails instead of killing it.
    EXPECT_EQ(runAndQuit({song()}, "trap '' XFSZ; ulimit -f 1;"), 4) << output;
    EXPECT_NE(output.find("the library could not be saved (File too large)"), std::string::npos)
        << output;
    EXPECT_NE(output.find("cannot write qrbskin/data/config.cfg: File too large"),
              std::string::npos)
        << output;
    EXPECT_EQ(readTextFile(library), tracks);
    EXPECT_EQ(readTextFile(settings), kSettings);
}

}  // namespace
