// Text arenas and the pool of huge pages their chunks come from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "playlist/text_arena.h"

namespace {

struct Block {
    char* at;
    size_t size;
    char fill;
};

// Arenas filled side by side keep every block whole, share the pool's huge
// pages, and give them back to the system once released.
TEST(TextArena, ArenasShareHugePagesAndGiveThemBack) {
    const size_t before = arenaPoolBytes();
    constexpr int kArenas = 3;
    TextArena arenas[kArenas];
    std::vector<Block> blocks;
    for (int round = 0; round < 3000; ++round) {
        for (int a = 0; a < kArenas; ++a) {
            // Texts of many sizes, entries aligned as records are, and now
            // and then a block larger than a quarter chunk.
            const size_t size = round % 500 == 7 ? 100000 : 1 + (round * 37 + a * 11) % 700;
            const size_t align = round % 3 == 0 ? 16 : round % 3 == 1 ? 8 : 1;
            char* at = arenaTake(&arenas[a], size, align);
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % align, 0u);
            const char fill = static_cast<char>('a' + (round * kArenas + a) % 26);
            memset(at, fill, size);
            blocks.push_back({at, size, fill});
        }
    }
    const size_t held = arenaPoolBytes();
    EXPECT_GT(held, before);
    EXPECT_EQ(held % kPlatHugeBlock, 0u);
    auto whole = [&](int arena) {
        for (size_t i = static_cast<size_t>(arena); i < blocks.size(); i += kArenas) {
            const Block& b = blocks[i];
            for (size_t k = 0; k < b.size; ++k)
                if (b.at[k] != b.fill) return false;
        }
        return true;
    };
    for (int a = 0; a < kArenas; ++a) EXPECT_TRUE(whole(a)) << a;
    arenaRelease(&arenas[0]);
    arenaRelease(&arenas[1]);
    EXPECT_TRUE(whole(2)) << "an arena's blocks outlive the others' release";
    // A released arena takes blocks again.
    char* again = arenaTake(&arenas[0], 10);
    ASSERT_NE(again, nullptr);
    memcpy(again, "123456789", 10);
    EXPECT_TRUE(whole(2));
    arenaRelease(&arenas[0]);
    arenaRelease(&arenas[2]);
    EXPECT_EQ(arenaPoolBytes(), before);
}

}  // namespace
