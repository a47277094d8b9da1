// The web panel's token file: made once, owner-only, kept across starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "display/web_token.h"
#include "support/temp_dir.h"

namespace {

// Exercises webTokenLoad on real files in temporary folders. A first load creates 32 lowercase hex
// digits with mode 0600 and a second load returns the same token; a file with wider permissions is
// tightened without losing its token, and unusable content gives way to a new one. modeOf yields
// the permission bits, or -1 when stat fails, so a missing file cannot pass for 0600.
int modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(WebToken, MadeOnceOwnerOnlyAndKept) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("webpanel.token");
    std::string first, again, error;
    ASSERT_TRUE(webTokenLoad(path.c_str(), &first, &error)) << error;
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(modeOf(path), 0600);
    ASSERT_TRUE(webTokenLoad(path.c_str(), &again, &error)) << error;
    EXPECT_EQ(again, first) << "the address opened before still works";

    TempDir other;
    std::string elsewhere;
    ASSERT_TRUE(webTokenLoad(other.file("webpanel.token").c_str(), &elsewhere, &error));
    EXPECT_NE(elsewhere, first) << "each home its own random token";
}

TEST(WebToken, AFileOthersCanReadIsClosedAndABrokenOneReplaced) {
    TempDir dir;
    const std::string path = dir.file("webpanel.token");
    const std::string kept = "00112233445566778899aabbccddeeff";
    std::ofstream(path) << kept << "\n";
    chmod(path.c_str(), 0644);
    std::string token, error;
    ASSERT_TRUE(webTokenLoad(path.c_str(), &token, &error)) << error;
    EXPECT_EQ(token, kept);
    EXPECT_EQ(modeOf(path), 0600);

    // The last value has the full 32 characters but begins with two that are not hex digits, so a
    // check of the length alone would accept it.
    for (const char* broken : {"", "short", "zz112233445566778899aabbccddeeff"}) {
        std::ofstream(path) << broken;
        ASSERT_TRUE(webTokenLoad(path.c_str(), &token, &error)) << error;
        EXPECT_EQ(token.size(), 32u) << broken;
        EXPECT_NE(token, kept);
        EXPECT_EQ(modeOf(path), 0600);
    }
    // The parent folder does not exist, so the load has to fail.
    EXPECT_FALSE(webTokenLoad(dir.file("no/such/folder/token").c_str(), &token, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
