/*
 * Checks that each name in kSkinImageNames is a file with content in the source tree's default
 * skin folder, reporting the names that fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "ui/skin_images.h"

namespace {

TEST(DefaultSkin, HoldsEveryImageTheProgramLoads) {
    const std::string skin = std::string(QUORBEL_SOURCE_DIR) + "/qrbskin/GlassLite320/";
    for (const char* name : kSkinImageNames) {
        struct stat st {};
        EXPECT_EQ(stat((skin + name).c_str(), &st), 0) << name;
        EXPECT_GT(st.st_size, 0) << name;
    }
}

}  // namespace
