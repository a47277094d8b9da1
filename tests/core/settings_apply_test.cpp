// Settings into the program and back: defaults of a first start, the value
// rules (frame rate, visual, aspect, flags), shortcuts and hotkey letters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/config_test_util.h"
#include "config/settings_file.h"
#include "config/settings_keys.h"
#include "config/settings_names.h"
#include "core/app_state.h"
#include "core/settings_apply.h"
#include "core/settings_slots.h"
#include "support/temp_dir.h"

namespace {

// Each test goes through start(), which loads a file and applies it to the state, and mostly
// through finish(), which stores the state into the same SettingsFile and writes it back to the
// same path. start() overwrites `file` without freeing it, so a test that starts again must free
// the old one first.
class SettingsApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What the video page's open sets before the settings are applied.
        settingsSetDefaults(state.get());
    }
    void TearDown() override {
        // A test that frees `file` itself must set it to null or start again, or it would be freed
        // twice here.
        settingsFree(file);
        std::free(state->ui.skinName);
    }
    // Loads `text` (no file at all when null), reads and applies it.
    void start(const char* text) {
        // With null nothing is written, but a config.cfg from an earlier finish() in the same test
        // is still there and gets loaded. The restart tests rely on this.
        if (text != nullptr) writeText(path, text);
        // Keeps the loader's messages out of the test output. GoogleTest allows one stderr capture
        // at a time, so a test must not call start() while it is capturing itself.
        testing::internal::CaptureStderr();
        file = settingsLoad(path.c_str());
        testing::internal::GetCapturedStderr();
        // A failed ASSERT leaves start() but not the test that called it, which then goes on with
        // what it has.
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(settingsReadSkinName(state.get(), file));
        settingsApplyValues(state.get(), file);
        settingsReadHotkeys(state.get(), file);
    }
    // Stores and writes the settings and returns the file's text.
    std::string finish() {
        settingsStore(state.get(), file);
        EXPECT_TRUE(settingsWrite(file, path.c_str()));
        return readText(path);
    }
    static bool hasLine(const std::string& text, const std::string& line) {
        // Matches whole lines: the newline put in front lets the first line match too, and keeps
        // "fps = 5" from being found in "idlefps = 5" or "fps = 50". A last line without a newline
        // is not found.
        return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
    }

    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    TempDir dir;
    // Must stay below `dir`: members are initialised in the order they are declared, and this one
    // calls dir.file().
    std::string path = dir.file("config.cfg");
    SettingsFile* file = nullptr;
};

TEST_F(SettingsApplyTest, FirstStartRunsOnDefaultsAndLeavesACompleteCommentedFile) {
    start(nullptr);
    EXPECT_EQ(state->fps, 25);
    EXPECT_EQ(state->timing.idleTimeoutMs, 120000);
    EXPECT_DOUBLE_EQ(state->timing.idleFps, 0.1);
    EXPECT_EQ(state->timing.overlayTimeMs, 6000);
    EXPECT_STREQ(state->ui.skinName, "GlassLite320");
    EXPECT_EQ(settingsBrowser(file)->filter, 0);
    EXPECT_EQ(settingsBrowser(file)->sort, 1);
    // Compares the complete text, comments and spacing included, so a changed default, key or
    // comment needs the same change in default.cfg.
    EXPECT_EQ(finish(), readText(QUORBEL_TEST_DATA "/config/default.cfg"));
}

// Every value the program keeps has a slot of its key's type, and the
// defaults applied before any file is read are the table's.
TEST_F(SettingsApplyTest, EveryProgramKeyHasASlotAndStartsAtItsDefault) {
    for (const SettingKey& key : kSettingKeys) {
        SCOPED_TRACE(key.key);
        const SettingSlot& slot = settingSlot(key.id);
        const bool program = key.home == SettingHome::kProgram || key.home == SettingHome::kHotkeys;
        // settingSlot also returns something for keys the program does not hold; a matching id is
        // what tells a real slot from that.
        EXPECT_EQ(slot.id == key.id, program);
        if (!program) continue;
        // These three types share the integer pointer. Checking all four pointers against the type
        // shows that a slot has exactly the one its type calls for.
        const bool integer = key.type == SettingType::kInt || key.type == SettingType::kPlainInt ||
                             key.type == SettingType::kAspect;
        EXPECT_EQ(slot.integer != nullptr, integer);
        EXPECT_EQ(slot.real != nullptr, key.type == SettingType::kReal);
        EXPECT_EQ(slot.letter != nullptr, key.type == SettingType::kLetter);
        EXPECT_EQ(slot.text != nullptr, key.type == SettingType::kText);
    }
    // start() is not called in this test, so these values come from SetUp alone.
    EXPECT_EQ(state->timing.idleTimeoutMs, 120000);
    EXPECT_DOUBLE_EQ(state->timing.idleFps, 0.1);
    EXPECT_EQ(state->timing.overlayTimeMs, 6000);
    EXPECT_EQ(state->fps, 0);  // no frame timer until the settings are applied
    EXPECT_EQ(state->hotkeys.consoleKey, 'L');
    EXPECT_EQ(state->aspectMode, 0);
}

// A sleep time outside the list becomes 0, as 45 and -15 do, instead of moving to the nearest
// choice. A resume of 7 is stored as 1, a missing one gives 1, and text that is no number gives 0.
TEST_F(SettingsApplyTest, SleepTimeIsOneOfTheChoicesAndResumeAFlag) {
    const struct {
        const char* written;
        int32_t sleep, resume;
    } cases[] = {{"sleeptimer = 30\nresume = 0\n", 30, 0},
                 {"sleeptimer = 90\nresume = 7\n", 90, 1},
                 {"sleeptimer = 45\n", 0, 1},
                 {"sleeptimer = -15\nresume = x\n", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        start((std::string("[general]\n") + c.written).c_str());
        EXPECT_EQ(state->sleepMinutes, c.sleep);
        EXPECT_EQ(state->resumeInTrack, c.resume);
        // The file gets the value in use and not the one read: 45 comes back as 0.
        const std::string written = finish();
        EXPECT_TRUE(hasLine(written, "sleeptimer = " + std::to_string(c.sleep) +
                                         " \t; Pause "
                                         "playback this many minutes after the start, fading out "
                                         "(0 = off, 15, 30, 60, 90)"))
            << written;
        settingsFree(file);
        file = nullptr;
    }
}

TEST_F(SettingsApplyTest, SectionsWhereValuesAreExpectedGiveTheDefaults) {
    // Keys are addressed as section:key, so a section called general:fps takes the very name under
    // which the frame rate is looked up, yet holds no value. The result must be the default 25,
    // not 0.
    start("[general]\n[general:fps]\n[general:idlefps]\n[hotkeys:enablecursor]\n");
    EXPECT_EQ(state->fps, 25);
    EXPECT_DOUBLE_EQ(state->timing.idleFps, 0.1);
    EXPECT_EQ(state->hotkeys.cursorKey, 'A');
}

struct FpsCase {
    int32_t written;
    int32_t expected;
};
// Readable names for the cases in test listings.
void PrintTo(const FpsCase& c, std::ostream* os) {
    *os << c.written << "->" << c.expected;
}

class FrameRate : public SettingsApplyTest, public ::testing::WithParamInterface<FpsCase> {};

// Rates go down to a multiple of 5, so 4 gives 0, 27 gives 25 and 44 gives 40. From 45 on the
// cases fall back to 5, and negative rates give 0, which is also what the file then says.
TEST_P(FrameRate, IsQuantisedToTheUpdateRateButtons) {
    const std::string text = "[general]\nfps = " + std::to_string(GetParam().written) + "\n";
    start(text.c_str());
    EXPECT_EQ(state->fps, GetParam().expected);
    EXPECT_TRUE(
        hasLine(finish(), "fps = " + std::to_string(GetParam().expected) + " \t; GUI update rate"));
}

INSTANTIATE_TEST_SUITE_P(Settings, FrameRate,
                         ::testing::Values(FpsCase{0, 0}, FpsCase{4, 0}, FpsCase{5, 5},
                                           FpsCase{27, 25}, FpsCase{44, 40}, FpsCase{45, 5},
                                           FpsCase{50, 5}, FpsCase{-3, 0}, FpsCase{-70, 0}));

// For the aspect the expected number is a table index and not a ratio: 21:9 (2.33) becomes entry
// 12, written as 47:20 (2.35), while trailing text as in 16:9x gives auto. For swaprb the lowest
// bit counts, so 3 gives 1 and 2 gives 0. The idle timeout is read in seconds and kept in
// milliseconds: 9999999 would be 9999999000, beyond int32_t, and stops at INT32_MAX. The overlay
// time is not scaled.
TEST_F(SettingsApplyTest, ValuesFollowTheirRulesAndAreWrittenBack) {
    struct Case {
        const char* line;   // in the file read
        const char* field;  // what to look at
        int32_t expected;
        const char* written;  // line expected in the rewritten file
    } cases[] = {
        {"aspectratio = 1.85", "aspect", 10, "aspectratio = 3:7 \t; auto, 16:9, 4:3, etc.."},
        {"aspectratio = 21:9", "aspect", 12, "aspectratio = 47:20 \t; auto, 16:9, 4:3, etc.."},
        {"aspectratio = AUTO", "aspect", 0, "aspectratio = auto \t; auto, 16:9, 4:3, etc.."},
        {"aspectratio = 16:9x", "aspect", 0, "aspectratio = auto \t; auto, 16:9, 4:3, etc.."},
        {"visual = 8", "visual", 8, nullptr},
        {"visual = 9", "visual", 0, nullptr},
        {"visual = -1", "visual", 0, nullptr},
        {"visual = 23", "visual", 0, nullptr},
        {"showfps = 7", "showfps", 1, "showfps = 1"},
        {"swaprb = 3", "swaprb", 1,
         "swaprb = 1 \t; Swap Blue and Red colour components of video playback"},
        {"swaprb = 2", "swaprb", 0, nullptr},
        {"random = 1", "random", 1, "random = 1 \t; Random track playback"},
        {"moverlaytime = 3", "overlay", 3,
         "moverlaytime = 3 \t; How long the media controls stay up, in milliseconds"},
        {"idletimeout = 30", "idle", 30000,
         "idletimeout = 30 \t; Inactivity time before idle mode is enabled, in seconds"},
        {"idletimeout = 9999999", "idle", INT32_MAX, nullptr},
    };
    for (const Case& c : cases) {
        // Puts the defaults back, since a case may leave a value that a file without that key
        // would not reset, such as the idle timeout.
        SetUp();
        // Null on the first pass, the previous case's file afterwards; the last one is left to
        // TearDown.
        settingsFree(file);
        const std::string text = std::string("[general]\n") + c.line + "\n";
        start(text.c_str());
        // The last branch takes whatever name is left, so a misspelt field would silently be
        // compared with the idle timeout.
        const int32_t got = !std::strcmp(c.field, "aspect")    ? state->aspectMode
                            : !std::strcmp(c.field, "visual")  ? state->visual
                            : !std::strcmp(c.field, "showfps") ? state->showFps
                            : !std::strcmp(c.field, "swaprb")  ? state->swapRedBlue
                            : !std::strcmp(c.field, "random")  ? state->randomPlay
                            : !std::strcmp(c.field, "overlay") ? state->timing.overlayTimeMs
                                                               : state->timing.idleTimeoutMs;
        EXPECT_EQ(got, c.expected) << c.line;
        const std::string out = finish();
        // Null means that the rewritten line is not checked for this case.
        if (c.written != nullptr) {
            EXPECT_TRUE(hasLine(out, c.written)) << c.line << "\n" << out;
        }
    }
}

// 70000 is above 65535, the highest port, and -1 is below the range; both turn the panel off. The
// address is kept even when its port is refused, as ::1 shows.
TEST_F(SettingsApplyTest, TheWebPanelIsOffUnlessAPortIsNamed) {
    const struct {
        const char* written;
        int32_t port;
        const char* bind;
    } cases[] = {{"", 0, "127.0.0.1"},
                 {"webpanel = 8320\nwebbind = 192.168.1.5\n", 8320, "192.168.1.5"},
                 {"webpanel = 70000\nwebbind = ::1\n", 0, "::1"},
                 {"webpanel = -1\n", 0, "127.0.0.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        start((std::string("[general]\n") + c.written).c_str());
        EXPECT_EQ(state->display.webPanelPort, c.port);
        EXPECT_EQ(state->display.webBind, c.bind);
        const std::string written = finish();
        EXPECT_NE(written.find("webpanel = " + std::to_string(c.port) + " \t; Port of the panel"),
                  std::string::npos)
            << written;
        EXPECT_NE(written.find(std::string("webbind = ") + c.bind + " \t; Address"),
                  std::string::npos)
            << written;
        settingsFree(file);
        file = nullptr;
    }
}

TEST_F(SettingsApplyTest, MissingIdleTimeoutKeepsTheCurrentOne) {
    // Set after the defaults and before the file is applied. The 120000 of a first start therefore
    // comes from SetUp, and applying a file without the key must not bring it back.
    state->timing.idleTimeoutMs = 45000;
    start("[general]\n");
    EXPECT_EQ(state->timing.idleTimeoutMs, 45000);
}

// A bad entry is skipped and reading goes on, so 1 and 6 make up the list. The label is measured
// in characters, which is why the two-byte letter fails. The first separator splits the entry and
// a later one belongs to the label. Entry 11 is well formed but lies outside the numbers that are
// read.
TEST_F(SettingsApplyTest, ShortcutsNeedTheSeparatorAndATwoCharacterLabel) {
    start(
        "[browser]\n"
        "shortcut1 = /music<|>Mu\n"
        "shortcut2 = /music\n"
        "shortcut3 = /music<|>M\n"
        "shortcut4 = /x<|>\xC3\xA9\n"  // one character, two bytes
        "shortcut5 = <|>ab\n"          // five characters in all
        "shortcut6 = /a<|>b<|>c\n"
        "shortcut11 = /z<|>zz\n");
    const auto& list = settingsBrowser(file)->shortcuts;
    // Stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, "/music");
    EXPECT_EQ(list[0].label, "Mu");
    EXPECT_EQ(list[1].path, "/a");
    EXPECT_EQ(list[1].label, "b<|>c");

    // Written one per shortcut from 1 on; entries past the list stay as read.
    const std::string out = finish();
    // The second list entry came from shortcut6 and now replaces the unusable shortcut2, so
    // numbers in the file can change after a save.
    for (const char* line : {"shortcut1 = /music<|>Mu", "shortcut2 = /a<|>b<|>c",
                             "shortcut3 = /music<|>M", "shortcut11 = /z<|>zz"})
        EXPECT_TRUE(hasLine(out, line)) << line << "\n" << out;
}

// Names are matched without regard to case and written in their standard form: Playlist returns as
// playlists, TypeD as typed. A hotkey takes the first letter of its text, so Qx gives Q, and an
// empty or missing one gets its default.
TEST_F(SettingsApplyTest, BrowserNamesAndHotkeyLettersRoundTrip) {
    start(
        "[browser]\nfilterby = Playlist\nsortby = TypeD\n"
        "[hotkeys]\nenablecursor = Qx\nenableconsole =\n"
        "[general]\nskin = My Skin\n");
    EXPECT_EQ(settingsBrowser(file)->filter, 2);
    EXPECT_EQ(settingsBrowser(file)->sort, 10);
    EXPECT_EQ(state->hotkeys.cursorKey, 'Q');
    EXPECT_EQ(state->hotkeys.consoleKey, 'L');
    EXPECT_EQ(state->hotkeys.snapshotKey, 'S');
    EXPECT_STREQ(state->ui.skinName, "My Skin");
    const std::string out = finish();
    for (const char* line :
         {"filterby = playlists \t; audio, video, playlists, image, media and all",
          "enablecursor = Q \t; Hook mouse for UI control (+ Ctrl + Shift)",
          "enableconsole = L \t; Enabled internal console (+ Ctrl + Shift)",
          "skin = My Skin \t; Skin location"})
        EXPECT_TRUE(hasLine(out, line)) << line << "\n" << out;
    EXPECT_NE(out.find("sortby = typed \t; "), std::string::npos);
}

TEST_F(SettingsApplyTest, HotkeyLettersTheFileCanHoldComeBackTheRestKeepTheOldLine) {
    // Characters that carry meaning in the file's syntax, such as quotes, comment signs and the
    // blank, and so need care when written.
    for (const char letter : {'"', '\'', ';', '#', ' ', '\\', '=', '['}) {
        SCOPED_TRACE(std::string("letter ") + letter);
        start("[hotkeys]\nenablecursor = A\n");
        state->hotkeys.cursorKey = letter;
        finish();
        settingsFree(file);
        // Null here reloads what finish() has just written.
        start(nullptr);
        EXPECT_EQ(state->hotkeys.cursorKey, letter) << readText(path);
        // The neighbouring key must survive too; a badly written quote or comment sign could spoil
        // more than its own line.
        EXPECT_EQ(state->hotkeys.consoleKey, 'L');
        settingsFree(file);
        file = nullptr;
    }
    start("[hotkeys]\nenablecursor = A\n");
    // A line break cannot stand inside a one-line value. The store names the key on stderr and
    // leaves the old line, while the write itself still succeeds.
    state->hotkeys.cursorKey = '\n';
    testing::internal::CaptureStderr();
    const std::string out = finish();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("hotkeys:enablecursor"),
              std::string::npos);
    EXPECT_TRUE(hasLine(out, "enablecursor = A")) << out;
}

TEST_F(SettingsApplyTest, ShortcutsComeBackAsTheyWereAfterARestart) {
    start(
        "[browser]\n"
        "shortcut1 = /music\n"  // not a shortcut: the list starts at the next one
        "shortcut2 = /films<|>Films\n"
        "shortcut3 = \"/a;b<|>Semi colon\"\n"
        "shortcut4 = /c\rr<|>Carriage return\n"
        "shortcut5 = \"\"x'y<|>Both quotes\n");  // neither quote holds it
    // A copy, because the list belongs to `file`, which is freed in the loop below.
    const std::vector<BrowserShortcut> first = settingsBrowser(file)->shortcuts;
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[1].path, "/a;b");
    // The first pass reloads values the user wrote, the second reloads what the program wrote from
    // its own output, so quoting that grows or decays with each save would show.
    for (int restart = 0; restart < 2; ++restart) {
        finish();
        settingsFree(file);
        start(nullptr);
        const auto& list = settingsBrowser(file)->shortcuts;
        // The four shortcuts were read from 2 to 5 and are written from 1 to 4. If the old fifth
        // line stayed behind as a usable entry, the list would now have five.
        ASSERT_EQ(list.size(), first.size()) << readText(path);
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].path, first[i].path);
            EXPECT_EQ(list[i].label, first[i].label);
        }
    }
}

// One name holds a byte that is not valid UTF-8, the other a semicolon. Each is refused on its
// own: the write succeeds and the line keeps the text it had.
TEST_F(SettingsApplyTest, ASkinNameThatCannotBeWrittenKeepsTheOldText) {
    start("[general]\nskin = Old\n");
    for (const char* bad : {"bad\xFFname", "semi;colon"}) {
        std::free(state->ui.skinName);
        // Allocated with strdup because TearDown releases the name with free().
        state->ui.skinName = strdup(bad);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(hasLine(finish(), "skin = Old")) << bad;
        testing::internal::GetCapturedStderr();
    }
}

// Unknown names fall back to different entries: 0 for a filter, 1 for a sort order.
TEST(SettingsNames, FilterAndSortTables) {
    struct Filter {
        const char* name;
        int32_t index;
    } filters[] = {{"audio", 0}, {"VIDEO", 1}, {"playlists", 2}, {"Playlist", 2},
                   {"image", 3}, {"media", 4}, {"All", 5},       {"bogus", 0}};
    for (const Filter& f : filters) EXPECT_EQ(settingsFilterFromName(f.name), f.index) << f.name;
    struct Sort {
        const char* name;
        int32_t index;
    } sorts[] = {{"none", 0},     {"UNSORTED", 0}, {"namea", 1},  {"named", 2},   {"modifiedd", 4},
                 {"createda", 5}, {"sized", 8},    {"typed", 10}, {"sideways", 1}};
    for (const Sort& s : sorts) EXPECT_EQ(settingsSortFromName(s.name), s.index) << s.name;
    EXPECT_STREQ(settingsSortName(0), "unsorted");
    // An index past the table gives the name of entry 1, the same fallback as for an unknown name.
    EXPECT_STREQ(settingsSortName(11), "namea");
    EXPECT_STREQ(settingsFilterName(2), "playlists");
    // Takes each index to its name and back, so a sort order added to one direction but not the
    // other fails here.
    for (int32_t i = 0; i < kSortCount; ++i)
        EXPECT_EQ(settingsSortFromName(settingsSortName(i)), i);
}

}  // namespace
