// The program's first minutes on a machine as a new user meets it: how it
// starts, what it says, and that it always ends with the user's library and
// settings saved.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/program_fixture.h"

namespace {

const char kBom[] = "\xEF\xBB\xBF#EXTM3U\r\n";

// A library as another program might have left it: no byte-order mark,
// LF line ends. A save by the player rewrites it in its own form.
const char kForeignLibrary[] =
    "#EXTM3U\n#EXTPYL:qrbplaylist\n#EXTINF:215,Some Artist - Some Title\n/m/one.mp3\n"
    "/m/two.mp3\n/m/three.mp3\n";

bool started(void* arg) {
    return testProcessOutput(*static_cast<TestProcess*>(arg)).find("quorbel: started:") !=
           std::string::npos;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Pixels of a 320 x 240 XRGB8888 stand-in that are not black.
int litPixels(const std::string& fb) {
    const std::string bytes = readTextFile(fb);
    if (bytes.size() != 320u * 240u * 4u) return 0;
    int lit = 0;
    for (size_t i = 0; i < bytes.size(); i += 4)
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 0) ++lit;
    return lit;
}

class ProgramStart : public Program {
protected:
    // Runs the program until it started (or gave up) and stops it with
    // SIGTERM; returns its exit code.
    int runAndQuit(const ProgramEnv& e, const std::vector<std::string>& args,
                   const char* log = "run.log") {
        TestProcess proc;
        if (!start(&proc, e, log, args)) return -1;
        EXPECT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
        output = testProcessOutput(proc);
        const int rc = testProcessStop(&proc, SIGTERM, 10000);
        output = testProcessOutput(proc);
        return rc;
    }
    // A folder of the home with a real, playable sound file in it.
    std::string music(const std::string& name) {
        mkdir(home.file("music").c_str(), 0755);
        const std::string path = home.file("music/" + name);
        writeTextFile(path, readTextFile(QUORBEL_TEST_DATA "/media/tone.wav"));
        return path;
    }
    // The framebuffer stand-in, with the program drawing on it.
    ProgramEnv panelEnv() {
        ProgramEnv e = env(false);
        writeTextFile(home.file("fb0"), "");
        envSet(&e, "QUORBEL_FB_DEVICE", home.file("fb0"));
        return e;
    }
    // Waits until the stand-in shows a drawn page (a good part of it lit).
    bool panelShowsAPage() {
        const std::string fb = home.file("fb0");
        return testWaitFor(
            10000, [](void* a) { return litPixels(*static_cast<const std::string*>(a)) > 5000; },
            const_cast<std::string*>(&fb));
    }
    std::string output;
};

TEST_F(ProgramStart, ACleanQuitEndsWithCodeZeroWithoutTheTestsHelpers) {
    // As a user runs the sanitizer build: no preloaded helper, no leak
    // suppressions of the tests.
    ProgramEnv e = env(false);
    envSet(&e, "LD_PRELOAD", "");
    envSet(&e, "LSAN_OPTIONS", "");
    EXPECT_EQ(runAndQuit(e, {}), 0) << output;
}

TEST_F(ProgramStart, AnItemOnTheCommandLineIsAddedToTheSavedLibrary) {
    writeTextFile(home.file("qrbplaylist.m3u8"), kForeignLibrary);
    const std::string song = music("song.wav");
    for (int run = 0; run < 2; ++run) {
        // The second start with the same file plays it where it is.
        EXPECT_EQ(runAndQuit(env(false), {song}), 0) << output;
        const std::string saved = library();
        EXPECT_EQ(saved.rfind(kBom, 0), 0u) << "saved by the player\n" << saved;
        for (const char* track : {"/m/one.mp3", "/m/two.mp3", "/m/three.mp3"})
            EXPECT_EQ(count(saved, track), 1) << track << "\n" << saved;
        EXPECT_NE(saved.find("Some Artist - Some Title"), std::string::npos) << saved;
        EXPECT_EQ(count(saved, song), 1) << saved;
        EXPECT_NE(saved.find("#EXTPYL:qrbplaylist\r\n"), std::string::npos)
            << "the playlist keeps its name\n"
            << saved;
    }
}

TEST_F(ProgramStart, OptionsAreReadBeforeTheItem) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quorbel"},
        {{"-h"}, 0, "QUORBEL_RUNTIME_DIR"},
        {{"--help"}, 0, "qrbplaylist.m3u8"},
        {{"--help"}, 0, "4 when a save at exit failed"},
        {{"--version"}, 0, "quorbel 0."},
        {{"-v"}, 0, "quorbel 0."},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"-x", "song.mp3"}, 2, "unknown option '-x'"},
    };
    for (const Case& c : cases) {
        TestProcess proc;
        ASSERT_TRUE(start(&proc, env(false), "options.log", c.args));
        EXPECT_EQ(testProcessWait(&proc, 10000), c.code) << c.args[0];
        if (proc.pid > 0) testProcessStop(&proc, SIGKILL, 1000);
        const std::string out = testProcessOutput(proc);
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args[0] << ":\n" << out;
        EXPECT_EQ(out.find("running on"), std::string::npos) << c.args[0] << ":\n" << out;
    }
    // "--" ends the options: a file whose name starts with "-" is queued.
    const std::string dashed = music("-x.wav");
    EXPECT_EQ(runAndQuit(env(false), {"--", dashed}), 0) << output;
    EXPECT_NE(library().find(dashed + "\r\n"), std::string::npos) << library();
}

TEST_F(ProgramStart, WithoutAnyDisplayItSaysSoAndEndsWithCodeOne) {
    ProgramEnv e = env(false);
    envSet(&e, "SDL_VIDEODRIVER", "");
    envSet(&e, "QUORBEL_FB_DEVICE", home.file("no-panel"));
    TestProcess proc;
    ASSERT_TRUE(start(&proc, e, "nodisplay.log"));
    EXPECT_EQ(testProcessWait(&proc, 20000), 1) << testProcessOutput(proc);
    EXPECT_NE(testProcessOutput(proc).find("no display"), std::string::npos)
        << testProcessOutput(proc);
    EXPECT_EQ(count(testProcessOutput(proc), "DDRAW: no display"), 1) << testProcessOutput(proc);
    if (proc.pid > 0) testProcessStop(&proc, SIGKILL, 1000);
}

// The status line of a GET of `target` on the loopback port, with `cookie`.
std::string httpStatus(int port, const std::string& target, const std::string& cookie = "") {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string status;
    if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
        std::string request = "GET " + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n";
        if (!cookie.empty()) request += "Cookie: qrbpanel=" + cookie + "\r\n";
        request += "\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[512];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) status.assign(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return status.substr(0, status.find("\r\n"));
}

TEST_F(ProgramStart, WithoutAnyDisplayTheWebPanelAloneShowsIt) {
    ProgramEnv e = env(false);
    envSet(&e, "SDL_VIDEODRIVER", "");
    envSet(&e, "QUORBEL_FB_DEVICE", home.file("no-panel"));
    envSet(&e, "QUORBEL_WEBPANEL", "auto");
    TestProcess proc;
    ASSERT_TRUE(start(&proc, e, "web.log"));
    ASSERT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
    const std::string out = testProcessOutput(proc);
    EXPECT_NE(out.find("running on the web panel only"), std::string::npos) << out;
    const std::string token = readTextFile(home.file("qrbskin/data/webpanel.token"));
    ASSERT_EQ(token.size(), 33u) << "32 hex digits and a newline";
    struct stat st {};
    ASSERT_EQ(stat(home.file("qrbskin/data/webpanel.token").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string lead = "web panel at http://127.0.0.1:";
    const size_t at = out.find(lead);
    ASSERT_NE(at, std::string::npos) << out;
    const int port = std::atoi(out.c_str() + at + lead.size());
    EXPECT_NE(out.find("/?token=" + token.substr(0, 32)), std::string::npos) << out;
    EXPECT_EQ(httpStatus(port, "/"), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(httpStatus(port, "/?token=" + std::string(32, '0')), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(httpStatus(port, "/?token=" + token.substr(0, 32)), "HTTP/1.1 303 Redirect");
    EXPECT_EQ(httpStatus(port, "/", token.substr(0, 32)), "HTTP/1.1 200 OK");
    EXPECT_EQ(httpStatus(port, "/etc/passwd", token.substr(0, 32)), "HTTP/1.1 404 Not Found")
        << "nothing of the file system is served";
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
    // The port of this one run is not the user's setting.
    EXPECT_NE(config().find("webpanel = 0 "), std::string::npos) << config();
}

TEST_F(ProgramStart, ASkinThatIsNotThereGivesWayToTheDefaultWithOneMessage) {
    for (const std::string& skin : {std::string("Nope"), std::string("\xC3\x28-not-utf8")}) {
        writeTextFile(home.file("qrbskin/data/config.cfg"), "[general]\nskin = " + skin + "\n");
        TestProcess proc;
        ASSERT_TRUE(start(&proc, panelEnv(), "skin.log"));
        ASSERT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
        EXPECT_TRUE(panelShowsAPage()) << "the launcher is drawn in the default skin";
        EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
        const std::string out = testProcessOutput(proc);
        EXPECT_EQ(count(out, "not found in qrbskin/; using GlassLite320"), 1) << out;
        EXPECT_EQ(out.find("unable to load image"), std::string::npos) << out;
        // The user's choice stays in the settings file.
        EXPECT_NE(config().find("skin = " + skin), std::string::npos) << config();
    }
}

TEST_F(ProgramStart, AMissingSkinFolderIsNamedOnceAndOnThePanel) {
    ASSERT_EQ(unlink(home.file("qrbskin/GlassLite320").c_str()), 0);
    struct Case {
        const char* settings;
        const char* says;
    };
    const Case cases[] = {
        {"", "the skin folder qrbskin/GlassLite320 is missing"},
        {"[general]\nskin = GlassLite320\n", "the skin folder qrbskin/GlassLite320 is missing"},
        {"[general]\nskin = Nope\n",
         "the skin folders qrbskin/Nope and qrbskin/GlassLite320 are missing"},
    };
    for (const Case& c : cases) {
        writeTextFile(home.file("qrbskin/data/config.cfg"), c.settings);
        TestProcess proc;
        ASSERT_TRUE(start(&proc, panelEnv(), "noskin.log"));
        ASSERT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
        // Its two lines of text are on the otherwise black panel.
        const std::string fb = home.file("fb0");
        EXPECT_TRUE(testWaitFor(
            10000, [](void* a) { return litPixels(*static_cast<const std::string*>(a)) > 300; },
            const_cast<std::string*>(&fb)))
            << c.says;
        EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
        const std::string out = testProcessOutput(proc);
        EXPECT_EQ(count(out, c.says), 1) << out;
        for (const char* never :
             {"unable to load image", "cannot open image", "using GlassLite320"})
            EXPECT_EQ(out.find(never), std::string::npos) << never << "\n" << out;
    }
}

TEST_F(ProgramStart, WithoutAFrameRateTheFirstPageIsStillDrawn) {
    for (const char* fps : {"0", "-3"}) {
        writeTextFile(home.file("qrbskin/data/config.cfg"),
                      std::string("[general]\nfps = ") + fps + "\n");
        TestProcess proc;
        ASSERT_TRUE(start(&proc, panelEnv(), "fps.log"));
        ASSERT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
        EXPECT_TRUE(panelShowsAPage()) << "fps " << fps;
        EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
    }
}

// A library big enough to take a good while to read in a sanitizer build.
std::string bigLibrary() {
    std::string text = std::string(kBom) + "#EXTPYL:qrbplaylist\r\n";
    for (int i = 0; i < 300000; ++i)
        text += "#EXTINF:200,Artist " + std::to_string(i / 100) + " - Title " + std::to_string(i) +
                "\r\n/music/artist " + std::to_string(i / 100) + "/track " + std::to_string(i) +
                ".mp3\r\n";
    return text;
}

bool firstFrameDrawn(void* arg) {
    return testProcessOutput(*static_cast<TestProcess*>(arg)).find("first frame drawn") !=
           std::string::npos;
}

TEST_F(ProgramStart, ThePanelIsDrawnAndAQuitTakenWhileABigLibraryLoads) {
    const std::string text = bigLibrary();
    writeTextFile(home.file("qrbplaylist.m3u8"), text);
    TestProcess proc;
    ASSERT_TRUE(start(&proc, panelEnv(), "big.log"));
    ASSERT_TRUE(testWaitFor(20000, firstFrameDrawn, &proc)) << testProcessOutput(proc);
    // The first frame is out before the load is done, and the load goes on
    // behind a live panel.
    EXPECT_EQ(testProcessOutput(proc).find("quorbel: started:"), std::string::npos)
        << testProcessOutput(proc);
    EXPECT_TRUE(panelShowsAPage());
    // A quit during the load ends the program at once; the library file,
    // only partly read, keeps all it held.
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 5000), 0) << testProcessOutput(proc);
    EXPECT_NE(testProcessOutput(proc).find("the library was not read to its end"),
              std::string::npos)
        << testProcessOutput(proc);
    EXPECT_TRUE(library() == text) << "the library file changed";
}

TEST_F(ProgramStart, ATrackHandedOverWhileTheLibraryLoadsIsKeptByAQuitDuringTheLoad) {
    const std::string text = bigLibrary();
    writeTextFile(home.file("qrbplaylist.m3u8"), text);
    const std::string added = music("added.wav");
    TestProcess proc;
    ASSERT_TRUE(start(&proc, panelEnv(), "big.log"));
    ASSERT_TRUE(testWaitFor(20000, firstFrameDrawn, &proc)) << testProcessOutput(proc);
    TestProcess second;
    ASSERT_TRUE(start(&second, panelEnv(), "second.log", {added}));
    EXPECT_EQ(testProcessWait(&second, 10000), 0) << testProcessOutput(second);
    // Still loading: the quit cuts the read short.
    ASSERT_EQ(testProcessOutput(proc).find("quorbel: started:"), std::string::npos)
        << "the library was read before the quit\n"
        << testProcessOutput(proc);
    EXPECT_EQ(testProcessStop(&proc, SIGTERM, 5000), 0) << testProcessOutput(proc);
    EXPECT_NE(testProcessOutput(proc).find("the 1 track added meanwhile was added at its end"),
              std::string::npos)
        << testProcessOutput(proc);
    // Every byte the file held, then the track handed over.
    const std::string saved = library();
    EXPECT_EQ(saved.substr(0, text.size()), text);
    EXPECT_EQ(saved.substr(text.size()),
              "#EXTPYL:qrbplaylist\r\n#EXTINF:0," + added + "\r\n" + added + "\r\n");
}

TEST_F(ProgramStart, TheXServerGoingAwaySavesTheLibraryAndTheSettings) {
    TestXServer server;
    if (!testXServerStart(&server)) GTEST_SKIP() << "no Xvfb";
    writeTextFile(home.file("qrbplaylist.m3u8"), kForeignLibrary);
    ProgramEnv e = env(true);
    envSet(&e, "DISPLAY", server.display);
    TestProcess proc;
    ASSERT_TRUE(start(&proc, e, "xloss.log"));
    ASSERT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
    // A second launch is answered once the hotkey thread is past opening
    // its own connection (Xlib ends a process whose server goes away in the
    // middle of opening a display).
    TestProcess second;
    ASSERT_TRUE(start(&second, e, "second.log"));
    ASSERT_EQ(testProcessWait(&second, 10000), 0) << testProcessOutput(second);
    testXServerStop(&server);
    EXPECT_EQ(testProcessWait(&proc, 15000), 0) << testProcessOutput(proc);
    if (proc.pid > 0) testProcessStop(&proc, SIGKILL, 1000);
    const std::string saved = library();
    EXPECT_EQ(saved.rfind(kBom, 0), 0u) << saved;
    for (const char* track : {"/m/one.mp3", "/m/two.mp3", "/m/three.mp3"})
        EXPECT_NE(saved.find(track), std::string::npos) << track << "\n" << saved;
    EXPECT_NE(config().find("[general]"), std::string::npos) << "settings written";
    EXPECT_NE(testProcessOutput(proc).find("X server went away"), std::string::npos)
        << testProcessOutput(proc);
}

}  // namespace
