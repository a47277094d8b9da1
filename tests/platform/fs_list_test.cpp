// Directory listings with attributes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

struct Seen {
    uint32_t attributes;
    uint64_t size;
};

// Gathers entries in the order they are reported; user must point to a vector of exactly this
// type. Returning true asks for the next entry.
bool collect(const FsListEntry& e, void* user) {
    auto* out = static_cast<std::vector<std::pair<std::string, Seen>>*>(user);
    out->push_back({e.name, {e.attributes, e.size}});
    return true;
}

// Counts its calls in user: the first gives 1 < 2 and goes on, the second 2 < 2 and stops.
bool stopAtTwo(const FsListEntry&, void* user) {
    return ++*static_cast<int*>(user) < 2;
}

TEST(FsList, AttributesAndOrder) {
    TempDir dir;
    std::ofstream(dir.file("b.mp3")) << "12345";
    std::ofstream(dir.file("A.txt")) << "";
    std::ofstream(dir.file(".hidden")) << "";
    mkdir(dir.file("Sub").c_str(), 0755);
    mkfifo(dir.file("pipe").c_str(), 0600);
    symlink("Sub", dir.file("linked").c_str());
    symlink("missing", dir.file("broken").c_str());
    std::ofstream(dir.file("ro")) << "";
    chmod(dir.file("ro").c_str(), 0444);

    std::vector<std::pair<std::string, Seen>> got;
    // Eight entries were made, and the link to a missing target is left out, which leaves 7.
    EXPECT_EQ(fsListDirectory(dir.path().c_str(), collect, &got), 7);
    std::vector<std::string> order;
    std::map<std::string, Seen> byName;
    // The vector keeps the order for the next check, the map finds attributes by name.
    for (auto& g : got) {
        order.push_back(g.first);
        byName[g.first] = g.second;
    }
    // Name order ignoring case; no ".", "..", nor the broken link.
    EXPECT_EQ(order, (std::vector<std::string>{".hidden", "A.txt", "b.mp3", "linked", "pipe", "ro",
                                               "Sub"}));
    struct Case {
        const char* name;
        uint32_t attributes;
    } cases[] = {
        {".hidden", kFsAttrHidden}, {"b.mp3", 0},
        {"Sub", kFsAttrDirectory},  {"linked", kFsAttrDirectory | kFsAttrLink},
        {"pipe", kFsAttrSystem},    {"ro", kFsAttrReadOnly},
    };
    // Exact comparison, so an extra flag fails too. The link to Sub has the directory flag of its
    // target as well as its own link flag, and the fifo counts as a system file.
    for (const Case& c : cases) EXPECT_EQ(byName[c.name].attributes, c.attributes) << c.name;
    EXPECT_EQ(byName["b.mp3"].size, 5u);

    int calls = 0;
    // The entry at which the callback stops is included in the count.
    EXPECT_EQ(fsListDirectory(dir.path().c_str(), stopAtTwo, &calls), 2);
    // A missing folder and a plain file both give -1, which keeps them apart from an empty folder.
    EXPECT_EQ(fsListDirectory(dir.file("nothing").c_str(), collect, &got), -1);
    EXPECT_EQ(fsListDirectory(dir.file("b.mp3").c_str(), collect, &got), -1);

    EXPECT_TRUE(fsIsDirectory(dir.file("linked").c_str()));
    EXPECT_FALSE(fsIsDirectory(dir.file("b.mp3").c_str()));
    EXPECT_FALSE(fsIsDirectory(""));
}

TEST(FsList, TimesAndBigSizes) {
    TempDir dir;
    std::string big = dir.file("big.bin");
    { std::ofstream(big) << ""; }
    // 5 << 30 is 5,368,709,120 bytes, more than 32 bits can hold, so a size cut short anywhere
    // would show. The ll suffix keeps the shift itself from overflowing int.
    ASSERT_EQ(truncate(big.c_str(), 5ll << 30), 0);  // sparse: takes no disk space
    // The first element is the access time, the second the modification time checked below.
    struct timespec times[2] = {{1000000000, 5}, {1000000000, 5}};
    utimensat(AT_FDCWD, big.c_str(), times, 0);
    struct Got {
        uint64_t size, modified, created;
    } got{};
    // The lambda captures nothing so that it converts to a plain function pointer; the result
    // travels through user.
    fsListDirectory(
        dir.path().c_str(),
        [](const FsListEntry& e, void* user) {
            *static_cast<Got*>(user) = {e.size, e.modified, e.created};
            return true;
        },
        &got);
    EXPECT_EQ(got.size, 5ull << 30);
    // Seconds become nanoseconds since 1970: 1,000,000,000 * 1,000,000,000 + 5. The 5 shows that
    // the nanosecond part is kept.
    EXPECT_EQ(got.modified, 1000000000ull * 1000000000ull + 5);
    EXPECT_GT(got.created, got.modified);  // made now, dated 2001
}

}  // namespace
