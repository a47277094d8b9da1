// Where the files of a portable tree and of an installed program go, worked
// out from trees laid out on disk.
#include "platform/file_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform_test_util.h"

namespace fs = std::filesystem;

namespace {

using namespace plattest;

// One row of the table below: the folders to make, the environment to pretend, and the places that
// must come out. The expected strings go through expand(), so a path starting with "@" is absolute
// inside the tree, and one without it is relative to the working directory.
struct LayoutCase {
    const char* name;
    const char* const* folders;  // made under the tree, null-terminated
    const char* executable;      // the executable's folder in the tree
    const char* quorbelHome;     // in the tree, null: unset
    bool xdgSet;                 // XDG_* point into the tree, else HOME's defaults
    FileLayout layout;
    const char* work;                                 // the working directory, in the tree
    const char *settings, *library, *resume, *track;  // "@" stands for the tree
    const char* skinRoots[kSkinRootCount];
};

// The skins lie one level above the executable's folder: the program is in src/build and qrbskin/
// is in src, so the expected working directory is src.
const char* const kBuildTree[] = {"src/qrbskin/GlassLite320", "src/qrbskin/data", "src/build",
                                  nullptr};
// "home" is made here without a qrbskin/ in it, which lets one row name it as QUORBEL_HOME and
// expect it to be passed over.
const char* const kInstalled[] = {"usr/bin", "usr/share/quorbel/qrbskin/GlassLite320",
                                  "usr/share/quorbel/qrbskin/data", "home", nullptr};
// Both the share folder and the user's data folder can hold a track here, so the row shows which
// of the two is preferred.
const char* const kInstalledOwnTrack[] = {"usr/bin", "usr/share/quorbel/qrbskin/data",
                                          "xdg/data/quorbel/qrbskin/data", nullptr};
const char* const kChosenHome[] = {"usr/bin", "usr/share/quorbel/qrbskin/data", "mine/qrbskin/data",
                                   nullptr};
// There is no opt/share/quorbel, so the share folder worked out from opt/bin does not exist and
// the second skin root stays empty.
const char* const kNoShare[] = {"opt/bin", "home", nullptr};

// Replaces the first "@" only. With the tree /tmp/t, "@/src" becomes "/tmp/t/src", while
// "qrbskin/data/rc.def" and "" come back unchanged.
std::string expand(const char* text, const std::string& tree) {
    std::string s = text;
    const size_t at = s.find('@');
    return at == std::string::npos ? s : s.replace(at, 1, tree);
}

TEST(FilePlaces, PortableTreesAndInstalledProgramsKeepTheirFilesApart) {
    const LayoutCase cases[] = {
        {"a build tree: everything beside the program, as before",
         kBuildTree,
         "src/build",
         nullptr,
         false,
         kLayoutPortable,
         "@/src",
         "qrbskin/data/config.cfg",
         "qrbplaylist.m3u8",
         "qrbskin/data/resume.cfg",
         "qrbskin/data/rc.def",
         {"qrbskin", ""}},
        {"installed, XDG folders from the environment",
         kInstalled,
         "usr/bin",
         nullptr,
         true,
         kLayoutInstalled,
         "@/xdg/data/quorbel",
         "@/xdg/config/quorbel/config.cfg",
         "@/xdg/data/quorbel/qrbplaylist.m3u8",
         "@/xdg/state/quorbel/resume.cfg",
         "@/usr/share/quorbel/qrbskin/data/rc.def",
         {"qrbskin", "@/usr/share/quorbel/qrbskin"}},
        {"installed, XDG unset or relative: the defaults under HOME",
         kInstalled,
         "usr/bin",
         nullptr,
         false,
         kLayoutInstalled,
         "@/home/.local/share/quorbel",
         "@/home/.config/quorbel/config.cfg",
         "@/home/.local/share/quorbel/qrbplaylist.m3u8",
         "@/home/.local/state/quorbel/resume.cfg",
         "@/usr/share/quorbel/qrbskin/data/rc.def",
         {"qrbskin", "@/usr/share/quorbel/qrbskin"}},
        {"installed, the user's own track wins",
         kInstalledOwnTrack,
         "usr/bin",
         nullptr,
         true,
         kLayoutInstalled,
         "@/xdg/data/quorbel",
         "@/xdg/config/quorbel/config.cfg",
         "@/xdg/data/quorbel/qrbplaylist.m3u8",
         "@/xdg/state/quorbel/resume.cfg",
         "@/xdg/data/quorbel/qrbskin/data/rc.def",
         {"qrbskin", "@/usr/share/quorbel/qrbskin"}},
        {"QUORBEL_HOME holding qrbskin/ is a portable tree",
         kChosenHome,
         "usr/bin",
         "mine",
         true,
         kLayoutPortable,
         "@/mine",
         "qrbskin/data/config.cfg",
         "qrbplaylist.m3u8",
         "qrbskin/data/resume.cfg",
         "qrbskin/data/rc.def",
         {"qrbskin", ""}},
        {"QUORBEL_HOME without qrbskin/ is passed over",
         kInstalled,
         "usr/bin",
         "home",
         true,
         kLayoutInstalled,
         "@/xdg/data/quorbel",
         "@/xdg/config/quorbel/config.cfg",
         "@/xdg/data/quorbel/qrbplaylist.m3u8",
         "@/xdg/state/quorbel/resume.cfg",
         "@/usr/share/quorbel/qrbskin/data/rc.def",
         {"qrbskin", "@/usr/share/quorbel/qrbskin"}},
        {"no skins anywhere: still the XDG folders, never the current one",
         kNoShare,
         "opt/bin",
         nullptr,
         false,
         kLayoutInstalled,
         "@/home/.local/share/quorbel",
         "@/home/.config/quorbel/config.cfg",
         "@/home/.local/share/quorbel/qrbplaylist.m3u8",
         "@/home/.local/state/quorbel/resume.cfg",
         "@/home/.local/share/quorbel/qrbskin/data/rc.def",
         {"qrbskin", ""}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The expected strings are built from this path, so links in it are resolved first;
        // otherwise two spellings of one folder would compare as different.
        const std::string tree = fs::canonical(dir.path());
        for (const char* const* f = c.folders; *f != nullptr; ++f)
            fs::create_directories(tree + "/" + *f);
        // Only rows that expect the track inside the tree try to write it. An ofstream makes no
        // folders, so in the row without skins the open fails quietly and the expected path is
        // tested with no file behind it.
        if (c.track[0] == '@') std::ofstream(expand(c.track, tree)) << "wait 3\n";

        // These strings are named locals because the input takes bare pointers into them; they
        // have to live until filePlacesFind has returned.
        const std::string home = tree + "/home", config = tree + "/xdg/config",
                          data = tree + "/xdg/data", state = tree + "/xdg/state",
                          chosen = c.quorbelHome ? tree + "/" + c.quorbelHome : "";
        FilePlacesInput input;
        input.home = home.c_str();
        input.quorbelHome = c.quorbelHome ? chosen.c_str() : nullptr;
        // Without xdgSet the three variables are unusable in three different ways, relative, empty
        // and null, and each has to lead to the default under HOME.
        input.configHome = c.xdgSet ? config.c_str() : "relative/config";
        input.dataHome = c.xdgSet ? data.c_str() : "";
        input.stateHome = c.xdgSet ? state.c_str() : nullptr;
        input.executableFolder = tree + "/" + c.executable;
        // Counted from the executable's folder: usr/bin with ../share/quorbel gives
        // usr/share/quorbel.
        input.shareFromExecutable = "../share/quorbel";

        const FilePlaces p = filePlacesFind(input);
        EXPECT_EQ(p.layout, c.layout);
        EXPECT_EQ(p.workFolder, expand(c.work, tree));
        EXPECT_EQ(p.files[kFileSettings], expand(c.settings, tree));
        EXPECT_EQ(p.files[kFileLibrary], expand(c.library, tree));
        EXPECT_EQ(p.files[kFileResume], expand(c.resume, tree));
        EXPECT_EQ(p.files[kFileTrack], expand(c.track, tree));
        // The array has a fixed size, so a root that is not there is expected as an empty string
        // and is compared like the others.
        for (int i = 0; i < kSkinRootCount; ++i)
            EXPECT_EQ(p.skinRoots[i], expand(c.skinRoots[i], tree)) << "root " << i;
        // Nothing is made before the program enters its places.
        EXPECT_FALSE(fs::exists(tree + "/home/.config"));
        // No row makes a config folder itself, so one found here could only come from
        // filePlacesFind. The data folder would not do for this check, since one row makes it
        // beforehand.
        EXPECT_FALSE(fs::exists(tree + "/xdg/config"));
    }
}

// The home folder is left unmade, so entering has to create it along with the deeper folders.
TEST(FilePlaces, EnteringMakesThePrivateFoldersAndTheWorkingDirectory) {
    TempDir dir;
    const std::string tree = fs::canonical(dir.path());
    fs::create_directories(tree + "/usr/bin");
    fs::create_directories(tree + "/usr/share/quorbel/qrbskin/data");
    const std::string home = tree + "/home";
    FilePlacesInput input;
    input.home = home.c_str();
    input.executableFolder = tree + "/usr/bin";
    input.shareFromExecutable = "../share/quorbel";
    const FilePlaces p = filePlacesFind(input);
    // Entering changes the working directory of the whole test process, so the old one is kept and
    // set again before other tests run.
    const fs::path saved = fs::current_path();
    ASSERT_EQ(filePlacesEnter(p), 1);
    // current_path reports a path without links, which matches only because the tree was made
    // canonical above.
    EXPECT_EQ(fs::current_path(), tree + "/home/.local/share/quorbel");
    fs::current_path(saved);
    for (const char* folder :
         {"/home/.config/quorbel", "/home/.local/share/quorbel", "/home/.local/state/quorbel"}) {
        struct stat st;
        ASSERT_EQ(stat((tree + folder).c_str(), &st), 0) << folder;
        // The mask drops the file type bits. What is left must be exactly 0700: full rights for
        // the owner, none for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    // The share folder is only read.
    EXPECT_TRUE(fs::is_empty(tree + "/usr/share/quorbel/qrbskin/data"));

    // A folder that cannot be made is said, and the rest still made.
    std::ofstream(tree + "/blocked") << "a file where a folder should be";
    // A regular file stands where the config base should be, so no quorbel folder can be made
    // beneath it.
    const std::string blocked = tree + "/blocked";
    input.configHome = blocked.c_str();
    // The same input is worked out afresh with only configHome changed; the one folder that fails
    // turns the result from 1 to 0.
    EXPECT_EQ(filePlacesEnter(filePlacesFind(input)), 0);
    // Goes back once more, whether or not the failed entry changed the directory.
    fs::current_path(saved);
}

}  // namespace
