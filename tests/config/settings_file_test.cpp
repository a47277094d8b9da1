// The settings dictionary: loading, safe lookups, values that read back,
// key order across a rewrite, and replacing the file on disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "config/config_test_util.h"
#include "config/settings_file.h"
#include "support/temp_dir.h"

namespace {

// iniparser reads a line into 1024 bytes, its line feed and end mark included.
constexpr size_t kLongestLine = 1022;

// Fixture for the tests below: a fresh temporary folder, the path of a settings file in it that
// does not exist yet, and one dictionary owned through `file`. TearDown frees whatever `file`
// holds, so a test that frees it early must set it back to null, or the same dictionary would be
// freed twice.
class SettingsFileTest : public ::testing::Test {
protected:
    // Puts the text on disk and loads it from there, so the real reading path is exercised. The
    // result is the same pointer as `file` and stays owned by the fixture. A dictionary already in
    // `file` is overwritten without being freed, so a test that loads in a loop frees the old one
    // first.
    SettingsFile* load(const std::string& text) {
        writeText(path, text);
        file = settingsLoad(path.c_str());
        return file;
    }
    void TearDown() override { settingsFree(file); }

    TempDir dir;
    // Declared after `dir` because members are initialised in order of declaration and this one
    // calls into it.
    std::string path = dir.file("config.cfg");
    SettingsFile* file = nullptr;
};

// Nothing is written before the load, so the path names no file. The loader still has to return a
// usable dictionary.
TEST_F(SettingsFileTest, MissingFileGivesTheThreeSectionsAndSaysSo) {
    testing::internal::CaptureStderr();
    file = settingsLoad(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(file, nullptr);
    EXPECT_NE(err.find("iniparser: cannot open " + path), std::string::npos) << err;
    // A missing file is not a rejected one: the dictionary stays open to changes, while a rejected
    // file refuses them.
    EXPECT_FALSE(settingsRejected(file));
    EXPECT_EQ(settingsDump(file), "\n[general]\n\n\n[hotkeys]\n\n\n[browser]\n\n\n");
}

// The last line of the text, "[general:fps]", is a section whose name looks exactly like the key
// "general:fps". It lets the lookups meet an entry that exists but has no value.
TEST_F(SettingsFileTest, LookupsNeverTreatASectionAsAValue) {
    // Sections have no value; iniparser's own getint crashes on them.
    ASSERT_NE(load("[general]\nhex = 0x10\noct = 010\nneg = -7\njunk = abc\nempty =\n"
                   "big = 99999999999\nreal = 2.5\n[general:fps]\n"),
              nullptr);
    // The default of 42 comes back where there is no value: a missing key, a section, or a key
    // without its section. A value that is present but holds no number gives 0 instead, as "abc"
    // and the empty one do. The prefix picks the base, so 0x10 is 16 and 010 is 8, and 99999999999
    // stops at INT32_MAX rather than wrapping.
    struct Case {
        const char* key;
        int32_t expected;
    } cases[] = {{"general:hex", 16},
                 {"GENERAL:HEX", 16},
                 {"general:oct", 8},
                 {"general:neg", -7},
                 {"general:junk", 0},
                 {"general:empty", 0},
                 {"general:big", INT32_MAX},
                 {"general:missing", 42},
                 {"general", 42},
                 {"general:fps", 42},
                 {"hex", 42},
                 {"nosection:hex", 42}};
    for (const Case& c : cases) EXPECT_EQ(settingsGetInt(file, c.key, 42), c.expected) << c.key;

    EXPECT_DOUBLE_EQ(settingsGetDouble(file, "general:real", 9), 2.5);
    // As with integers, text that is no number reads as 0, not as the default of 9.
    EXPECT_DOUBLE_EQ(settingsGetDouble(file, "general:junk", 9), 0);
    EXPECT_DOUBLE_EQ(settingsGetDouble(file, "general", 9), 9);
    EXPECT_DOUBLE_EQ(settingsGetDouble(file, "general:fps", 9), 9);
    EXPECT_EQ(settingsGetString(file, "general", "dflt"), "dflt");
    EXPECT_EQ(settingsGetString(file, "general:fps", "dflt"), "dflt");
    EXPECT_EQ(settingsGetString(file, "general:junk", "dflt"), "abc");
}

// A value is refused at the moment it is set, not when the file is written, so the dictionary
// holds nothing that the next load would read differently.
TEST_F(SettingsFileTest, ValuesThatWouldNotReadBackAreRefused) {
    ASSERT_NE(load("[general]\nskin = old\n"), nullptr);
    // Longer than the 1022 characters that fit on a line, even before the key is counted.
    const std::string longText(1100, 'x');
    // Written bare, ';' and '#' would start a comment, a line feed would end the line, enclosing
    // quotes and outer blanks would be stripped, and a final backslash would join the next line
    // on.
    const char* refused[] = {"a;b",      "a#b",       "two\nlines", "\"quoted\"",    "'quoted'",
                             " leading", "trailing ", "ends\\",     longText.c_str()};
    for (const char* text : refused) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(settingsSetText(file, "general:skin", text, "Skin location")) << text;
        EXPECT_FALSE(settingsSetPlainText(file, "general:skin", text)) << text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("general:skin"), std::string::npos);
        // A refusal must leave the earlier value in place, not an empty or shortened one.
        EXPECT_EQ(settingsGetString(file, "general:skin", ""), "old") << text;
    }
    // A key has to name its section before a colon.
    EXPECT_FALSE(settingsSetPlainText(file, "nocolon", "v"));
    // An '=' inside the key would move the point where the line is split: "a=b = v" reads back as
    // key "a".
    EXPECT_FALSE(settingsSetPlainText(file, "general:a=b", "v"));
    // The comment ends the line, so a backslash at its end would pull the next line into it.
    EXPECT_FALSE(settingsSetInt(file, "general:skin", 1, "comment ends in \\"));

    // What the rule allows really does read back.
    for (const char* text : {"x'y\"z", "a<|>b", "", "C:/music folder"}) {
        // The comment holds a ';' of its own, which is harmless because the comment has already
        // begun there.
        ASSERT_TRUE(settingsSetText(file, "general:skin", text, "with; its own comment")) << text;
        ASSERT_TRUE(settingsWrite(file, path.c_str()));
        SettingsFile* again = settingsLoad(path.c_str());
        EXPECT_EQ(settingsGetString(again, "general:skin", "?"), text);
        settingsFree(again);
    }
}

// The input mixes what the program does not know (top, mykey, [extra]) with a key it sets, and
// puts [browser] before [general], so that a rewrite in a fixed order of its own would show.
TEST_F(SettingsFileTest, RewriteKeepsUnknownKeysSectionsAndOrder) {
    ASSERT_NE(load("top = 1\n"
                   "[Browser]\n"
                   "Shortcut12 = /far<|>Far\n"
                   "[general]\n"
                   "mykey = kept\n"
                   "fps = 50 ; old comment\n"
                   "quoted = \"x;y\"\n"
                   "spaced = '  sp  '\n"
                   "[extra]\n"
                   "z = 1\n"),
              nullptr);
    ASSERT_TRUE(settingsSetInt(file, "general:fps", 25, "GUI update rate"));
    // Section and key are given in mixed case but are stored in lower case, so this adds showfps
    // at the end of the existing [general] section instead of opening a second one.
    ASSERT_TRUE(settingsSetPlainInt(file, "General:ShowFPS", 0));
    // No [newsection] exists yet; setting a key in it has to create the section too.
    ASSERT_TRUE(settingsSetPlainText(file, "newsection:k", "v"));
    ASSERT_TRUE(settingsWrite(file, path.c_str()));
    // Sections keep the order of the file. [hotkeys] was absent from it and follows the loaded
    // ones, and [newsection], made later still, comes last. The new comment on fps replaces the
    // old one, and the single quotes around "  sp  " turn into double quotes, without which the
    // blanks would be lost.
    EXPECT_EQ(readText(path),
              "top = 1\n"
              "\n[browser]\nshortcut12 = /far<|>Far\n\n"
              "\n[general]\nmykey = kept\nfps = 25 \t; GUI update rate\nquoted = \"x;y\"\n"
              "spaced = \"  sp  \"\nshowfps = 0\n\n"
              "\n[extra]\nz = 1\n\n"
              "\n[hotkeys]\n\n"
              "\n[newsection]\nk = v\n\n"
              "\n");

    SettingsFile* again = settingsLoad(path.c_str());
    EXPECT_EQ(settingsGetString(again, "general:quoted", ""), "x;y");
    EXPECT_EQ(settingsGetString(again, "general:spaced", ""), "  sp  ");
    // A key that stands before the first section belongs to the empty section name, hence the
    // leading colon.
    EXPECT_EQ(settingsGetInt(again, ":top", 0), 1);
    EXPECT_EQ(settingsGetInt(again, "general:fps", 0), 25);
    // Quoting is stable: reading what was written and writing it again
    // changes nothing.
    const std::string second = dir.file("second.cfg");
    // Written to a second file, so that the text compared below comes from this write and not from
    // the first one.
    ASSERT_TRUE(settingsWrite(again, second.c_str()));
    SettingsFile* third = settingsLoad(second.c_str());
    EXPECT_EQ(settingsDump(third), readText(second));
    settingsFree(third);
    settingsFree(again);
}

// Each text has a spot where a plain "key = value" rewrite would change meaning or fail to load.
// The test rewrites it, loads the result and looks the values up again.
TEST_F(SettingsFileTest, EveryWrittenLineReadsBackUnderItsOwnKey) {
    // The longest line iniparser takes, with no room for blanks around '='.
    const std::string longSkin(kLongestLine - 5, 's');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::string, std::string>> kept;  // key, value
    } cases[] = {
        // "[x = y]" would read as a section and swallow every key after it.
        {"key starting with '['",
         "[general]\n[x = y] ; a note\nfps = 30\nvisual = 3\n",
         {{"general:[x", "y]"}, {"general:fps", "30"}, {"general:visual", "3"}}},
        // In [a:] the key "a::" would be the empty name, which does not load.
        {"section names with ':'",
         "[a]\n: = 1\n[a:]\nk = 2\n[general]\nfps = 10\n",
         {{"a::", "1"}, {"a::k", "2"}, {"general:fps", "10"}}},
        {"key in a section's place", "[a:b]\n[a]\nb = 1\n", {{"a:b", "1"}}},
        {"empty section name",
         "x = 1\n[ ]\ny = 2\n[general]\nz = 3\n",
         {{":x", "1"}, {":y", "2"}, {"general:z", "3"}}},
        {"longest line", "[general]\nskin=" + longSkin + "\n", {{"general:skin", longSkin}}},
        // Neither quote can hold it, but it reads back bare.
        {"both quotes", "[general]\nk = ''x \"y\"\n", {{"general:k", "''x \"y\""}}},
        {"carriage return inside", "[general]\nk = a\rb\n", {{"general:k", "a\rb"}}},
        // Bare it would continue the line; an empty comment after it holds it.
        {"both quotes and a backslash at the end",
         "[general]\nk = x\"''\\ ; a note\n",
         {{"general:k", "x\"''\\"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(load(c.text), nullptr);
        ASSERT_FALSE(settingsRejected(file));
        // This overwrites the input file; from here on the path holds the rewritten text.
        ASSERT_TRUE(settingsWrite(file, path.c_str()));
        const std::string written = readText(path);
        SettingsFile* again = settingsLoad(path.c_str());
        ASSERT_FALSE(settingsRejected(again)) << written;
        // Dumping the reloaded dictionary must give the same text again, so a further rewrite has
        // nothing left to change.
        EXPECT_EQ(settingsDump(again), written);
        for (const auto& [key, value] : c.kept)
            EXPECT_EQ(settingsGetString(again, key.c_str(), "(missing)"), value) << key << "\n"
                                                                                 << written;
        settingsFree(again);
        settingsFree(file);
        // Left null for the next load and, after the last case, for TearDown.
        file = nullptr;
    }
}

struct RejectedCase {
    const char* name;
    std::string text;
};
// GoogleTest finds this overload through the type of its argument and shows the name in messages,
// where it would otherwise print the raw bytes of the struct.
void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds a parameter to the fixture, so each rejected text runs as a test of its own with its own
// folder.
class RejectedFile : public SettingsFileTest, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedFile, GivesDefaultsAndIsLeftUntouched) {
    const std::string original = GetParam().text;
    testing::internal::CaptureStderr();
    ASSERT_NE(load(original), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(settingsRejected(file));
    // The file says 30, and says so ahead of the faulty line. Getting the default shows that a
    // rejected file is dropped as a whole, not kept up to the error.
    EXPECT_EQ(settingsGetInt(file, "general:fps", 25), 25);
    // Changes are refused as well, so nothing can build up that a later write would put over the
    // user's file.
    EXPECT_FALSE(settingsSetInt(file, "general:fps", 30, "GUI update rate"));
    EXPECT_FALSE(settingsEnsureSection(file, "general"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settingsWrite(file, path.c_str()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readText(path), original);
    // One entry means that the refused write left no temporary file beside the settings.
    EXPECT_EQ(folderNames(dir.path()).size(), 1u);
}

// In LongLine, "skin = " and 1100 characters make 1107, beyond the 1022 a line may have. The names
// go into the test names, which is why they hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    Settings, RejectedFile,
    ::testing::Values(RejectedCase{"SyntaxError", "[general]\nfps = 30\nthis line has no equals\n"},
                      RejectedCase{"LongLine",
                                   "[general]\nfps = 30\nskin = " + std::string(1100, 's') + "\n"}),
    [](const ::testing::TestParamInfo<RejectedCase>& param) { return param.param.name; });

TEST_F(SettingsFileTest, WriteReplacesTheFileAndLeavesNoTemporary) {
    ASSERT_NE(load("[general]\nfps = 30\n"), nullptr);
    ASSERT_TRUE(settingsSetInt(file, "general:fps", 25, "GUI update rate"));
    ASSERT_TRUE(settingsWrite(file, path.c_str()));
    EXPECT_NE(readText(path).find("fps = 25 \t; GUI update rate\n"), std::string::npos);
    // Comparing the whole listing catches a leftover temporary under whatever name it has.
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"config.cfg"});

    testing::internal::CaptureStderr();
    EXPECT_FALSE(settingsWrite(file, dir.file("no/such/folder/config.cfg").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
}

// Replacing a file by renaming a new one over it would, done on the link itself, turn the link
// into a plain file. The write has to land on the target and carry over its mode.
TEST_F(SettingsFileTest, ALinkedFileIsReplacedBehindTheLinkWithItsPermissions) {
    const std::string real = dir.file("real.cfg");
    writeText(real, "[general]\nfps = 30\n");
    // Set explicitly to a mode that a newly created file would not usually get, so that losing it
    // shows.
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    file = settingsLoad(path.c_str());
    ASSERT_TRUE(settingsSetInt(file, "general:fps", 25, "GUI update rate"));
    ASSERT_TRUE(settingsWrite(file, path.c_str()));

    struct stat st {};
    // lstat looks at the link itself; stat, used next, follows it to the real file.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions, with the set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_NE(readText(real).find("fps = 25 \t; GUI update rate"), std::string::npos);
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFileWhole) {
    // A size limit makes the write fail half way, even for root; a writer
    // that truncated the old file first would lose it here.
    const std::string original = "[general]\nmykey = " + std::string(600, 'k') + "\n";
    ASSERT_NE(load(original), nullptr);
    ASSERT_TRUE(settingsSetInt(file, "general:fps", 25, "GUI update rate"));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again. The old file has 619 bytes, so a write of its content passes 100 partway.
    tight.rlim_cur = 100;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // code under test can handle.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    testing::internal::CaptureStderr();
    const bool written = settingsWrite(file, path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    // Limit and handler are put back before the checks, since both apply to the whole process and
    // would affect later file writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(err.find("the old file is kept"), std::string::npos) << err;
    EXPECT_EQ(readText(path), original);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"config.cfg"});
}

// The rewrite keeps comments from the file except on keys the program sets with a comment of its
// own: "; mine" on fps gives way to "GUI update rate". A final comment ending in a backslash is
// dropped, because it would swallow a line written after it.
TEST_F(SettingsFileTest, TheUsersCommentsStayWhereTheyStood) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> kept;  // lines the rewrite still holds
        std::vector<std::string> gone;
    } cases[] = {
        {"a comment line and a trailing comment",
         "; my own comment line\n[general]\nmystery = 42 ; unknown key\nfps = 30 ; mine\n",
         {"; my own comment line\n[general]\n", "mystery = 42 ; unknown key\n",
          "fps = 25 \t; GUI update rate\n"},
         {"; mine"}},
        {"comment lines above keys and sections, and at the end",
         "[general]\n# above fps\nfps = 30\n\n; above browser\n[browser]\n"
         "shortcut1 = /m<|>Music ; my music\n; the end\n",
         {"# above fps\nfps = 25 \t; GUI update rate\n", "; above browser\n[browser]\n",
          "shortcut1 = /m<|>Music ; my music\n", "; the end\n"},
         {}},
        {"a quoted value",
         "[general]\nskin = \"My Skin ; 2\" # the new one\n",
         {"skin = \"My Skin ; 2\" # the new one\n"},
         {}},
        {"a comment after a value ending in a backslash",
         "[general]\nk = x\\## ; #a note\n",
         {"k = \"x\\\"## ; #a note\n"},
         {}},
        {"a last line that would go on",
         "[general]\nk = 1\n; ends in \\",
         {"k = 1\n"},
         {"ends in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(load(c.text), nullptr);
        // The program's own values and comments, as at exit.
        ASSERT_TRUE(settingsSetInt(file, "general:fps", 25, "GUI update rate"));
        ASSERT_TRUE(settingsWrite(file, path.c_str()));
        const std::string written = readText(path);
        for (const std::string& line : c.kept)
            EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
        for (const std::string& part : c.gone)
            EXPECT_EQ(written.find(part), std::string::npos) << part << "\n" << written;
        // A second round trip changes nothing more.
        settingsFree(file);
        // Loaded again and written without setting anything, so the text must come out the same
        // from the file alone.
        file = settingsLoad(path.c_str());
        ASSERT_TRUE(settingsWrite(file, path.c_str()));
        EXPECT_EQ(readText(path), written);
        settingsFree(file);
        file = nullptr;
    }
}

// Three things can stand at the path that a save must not replace. Settings can still be changed
// in memory, but the save reports that it kept what is there.
TEST_F(SettingsFileTest, AFileThatIsThereButNotReadableIsKept) {
    struct Case {
        const char* name;
        const char* made;
        const char* why;
    } cases[] = {
        {"a link to nothing", "link", "not a regular file"},
        {"a folder", "folder", "not a regular file"},
        {"read-only", "readonly", "read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string made = c.made;
        // The target does not exist, so opening the path fails just as for a missing file,
        // although the link itself is there.
        if (made == "link") symlink(dir.file("gone.cfg").c_str(), path.c_str());
        if (made == "folder") mkdir(path.c_str(), 0755);
        if (made == "readonly") {
            writeText(path, "[general]\nfps = 30\n");
            chmod(path.c_str(), 0444);
        }
        testing::internal::CaptureStderr();
        file = settingsLoad(path.c_str());
        testing::internal::GetCapturedStderr();
        ASSERT_NE(file, nullptr);
        EXPECT_NE(settingsKeptReason(file).find(c.why), std::string::npos)
            << settingsKeptReason(file);
        EXPECT_TRUE(settingsSetInt(file, "general:fps", 25, "GUI update rate"));
        // Both setting a value and saving are tried, so it is the save that holds back, not a lack
        // of changes.
        EXPECT_EQ(settingsSave(file, path.c_str(), nullptr), kSettingsKept);
        struct stat st {};
        // lstat, because stat would fail on a link that leads nowhere.
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        if (made == "link") {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        } else if (made == "folder") {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        } else {
            EXPECT_EQ(readText(path), "[general]\nfps = 30\n");
        }
        settingsFree(file);
        file = nullptr;
        // Clears the path for the next case. The results go unchecked because some of these calls
        // are bound to fail: chmod on the dangling link, and unlink after rmdir has removed the
        // folder.
        chmod(path.c_str(), 0644);
        if (made == "folder") rmdir(path.c_str());
        unlink(path.c_str());
    }
}

}  // namespace
