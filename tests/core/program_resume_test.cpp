// Resuming inside a track across a restart of the real program.
#include <signal.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "core/program_fixture.h"
#include "platform/platform.h"

namespace {

// A minute of quiet 8 kHz 8-bit mono PCM: long enough to resume at 0:42.
void writeMinuteWav(const std::string& path) {
    // One byte per sample makes the rate the byte rate too: 8000 x 60 gives 480000 bytes of sound.
    const uint32_t rate = 8000, bytes = rate * 60;
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian, so the bytes go out lowest first whatever the host's order:
    // 8000 (0x1F40) becomes 40 1F 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    out << "RIFF";
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, plus the sound, 480036 in all.
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate);  // bytes per second
    u16(1);     // block size
    u16(8);     // bits
    out << "data";
    u32(bytes);
    // Unsigned 8-bit PCM is silent at its midpoint, 0x80; zero bytes would hold the signal at its
    // lowest level.
    out << std::string(bytes, '\x80');
}

// Runs the real program without a display on a library of two entries, with a resume record the
// tests write beforehand and read back afterwards.
class ProgramResume : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        track = home.file("minute.wav");
        writeMinuteWav(track);
        // The playable file is the second entry, which is track=1 in the record, counting from
        // zero. The first entry is only a name; no such file is created.
        writeTextFile(home.file("qrbplaylist.m3u8"),
                      "#EXTPYL:qrbplaylist\r\n" + home.file("other.wav") + "\r\n" + track + "\r\n");
    }
    std::string recordPath() { return home.file("qrbskin/data/resume.cfg"); }
    // Only the position, in milliseconds, and the path vary. A path that differs from the
    // library's entry makes a well-formed record that no longer fits.
    void writeRecord(int64_t ms, const std::string& path) {
        writeTextFile(recordPath(),
                      "# Quorbel: the track to resume at the next start\nplaylist=0\ntrack=1\n"
                      "position=" +
                          std::to_string(ms) + "\npath=" + path + "\n");
    }
    // Starts the program, waits until it has started, ends it with SIGTERM
    // and returns what it printed.
    std::string runOnce(const char* log) {
        TestProcess proc;
        EXPECT_TRUE(start(&proc, env(false), log));
        auto started = [](void* arg) {
            return testProcessOutput(*static_cast<TestProcess*>(arg)).find("quorbel: started:") !=
                   std::string::npos;
        };
        EXPECT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
        EXPECT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
        // Read again after the stop, so the text includes what the program printed while ending.
        return testProcessOutput(proc);
    }
    // Returns -1 without a position line, which then fails the lower bound in the test. The
    // leading newline ties the match to the start of a line, and 10 is the length of the searched
    // text.
    int64_t recordedMs() {
        const std::string text = readTextFile(recordPath());
        const size_t at = text.find("\nposition=");
        return at == std::string::npos ? -1 : std::stoll(text.substr(at + 10));
    }

    std::string track;
};

TEST_F(ProgramResume, QuitAt042AndStartAgainCuesTheSameTrackThere) {
    writeRecord(42000, track);
    const std::string first = runOnce("first.log");
    EXPECT_NE(first.find("resumed '" + track + "' at 0:42, paused"), std::string::npos) << first;
    // At exit the place is read back from the player, which sat paused at 0:42.
    const int64_t ms = recordedMs();
    // One second of leeway either way, as the player need not report exactly 42000.
    EXPECT_GE(ms, 41000) << readTextFile(recordPath());
    EXPECT_LE(ms, 43000) << readTextFile(recordPath());
    EXPECT_NE(readTextFile(recordPath()).find("track=1\n"), std::string::npos);

    const std::string second = runOnce("second.log");
    // The second start uses the place saved by the first, which may be slightly off, so any time
    // from 0:40 to 0:49 matches.
    EXPECT_NE(second.find("resumed '" + track + "' at 0:4"), std::string::npos) << second;
    // The library file is the one other programs read: the record never enters it.
    EXPECT_EQ(library().find("resume"), std::string::npos) << library();
}

TEST_F(ProgramResume, ATrackWhoseFileIsGoneStaysWaitingInsteadOfGivingWayToTheNext) {
    // "other.wav", the first entry, was never there; the minute after it is.
    writeTextFile(recordPath(),
                  "# Quorbel: the track to resume at the next start\nplaylist=0\ntrack=0\n"
                  "position=42000\npath=" +
                      home.file("other.wav") + "\n");
    TestProcess proc;
    ASSERT_TRUE(start(&proc, env(false), "gone.log"));
    auto started = [](void* arg) {
        return testProcessOutput(*static_cast<TestProcess*>(arg)).find("quorbel: started:") !=
               std::string::npos;
    };
    ASSERT_TRUE(testWaitFor(20000, started, &proc)) << testProcessOutput(proc);
    platSleepMs(1500);  // a failed open would have moved on to the next track by now
    ASSERT_EQ(testProcessStop(&proc, SIGTERM, 10000), 0) << testProcessOutput(proc);
    const std::string out = testProcessOutput(proc);
    EXPECT_NE(out.find("nothing to resume (qrbskin/data/resume.cfg: '" + home.file("other.wav") +
                       "' is gone)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("resumed '"), std::string::npos) << out;
    // Nothing played: the next track was not started from 0:00 in its place.
    EXPECT_EQ(readTextFile(recordPath()).find(track), std::string::npos)
        << readTextFile(recordPath());
}

struct IgnoredCase {
    const char* name;
    const char* settings;  // written to config.cfg, or null
    const char* record;    // written as the record; "@" stands for a good one, null: none
    const char* note;      // expected on stderr, or null for silence
};
// GoogleTest calls this to print a parameter in its messages; without it the struct would appear
// as raw bytes.
void PrintTo(const IgnoredCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramResumeIgnored : public ProgramResume,
                             public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(ProgramResumeIgnored, NothingIsCuedAndTheProgramRuns) {
    const IgnoredCase& c = GetParam();
    if (c.settings != nullptr) writeTextFile(home.file("qrbskin/data/config.cfg"), c.settings);
    if (c.record != nullptr && std::string(c.record) == "@")
        writeRecord(42000, track);
    else if (c.record != nullptr && std::string(c.record) == "@past_end")
        writeRecord(99999999, track);  // the track lasts a minute
    else if (c.record != nullptr)
        writeTextFile(recordPath(), c.record);
    const std::string out = runOnce("ignored.log");
    EXPECT_EQ(out.find("resumed '"), std::string::npos) << out;
    if (c.note != nullptr)
        EXPECT_NE(out.find(c.note), std::string::npos) << out;
    else
        EXPECT_EQ(out.find("nothing to resume"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Records, ProgramResumeIgnored,
    ::testing::Values(
        IgnoredCase{"setting_off", "[general]\nresume = 0\n", "@", nullptr},
        IgnoredCase{
            "missing",
            nullptr,
            nullptr,
            "nothing to resume (",
        },
        IgnoredCase{"garbage", nullptr, "\x01\x02 not a record", "the record is damaged"},
        IgnoredCase{"bad_number", nullptr,
                    "# Quorbel: the track to resume at the next start\nplaylist=0\ntrack=x1\n"
                    "position=42000\npath=/a.wav\n",
                    "the record is damaged"},
        IgnoredCase{"cut_off", nullptr,
                    "# Quorbel: the track to resume at the next start\nplaylist=0\ntrack=1",
                    "the record is damaged"},
        IgnoredCase{"past_the_end", nullptr, "@past_end", "the record is damaged"},
        IgnoredCase{"other_track", nullptr,
                    "# Quorbel: the track to resume at the next start\nplaylist=0\ntrack=1\n"
                    "position=42000\npath=/elsewhere/gone.wav\n",
                    "the library no longer holds it"}),
    [](const ::testing::TestParamInfo<IgnoredCase>& p) { return std::string(p.param.name); });

}  // namespace
