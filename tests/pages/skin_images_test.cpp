#include <sys/stat.h>

#include <string>

#include "page_fixture.h"
#include "pages/launcher_page.h"
#include "pages/skin_images.h"

namespace {

TEST(DefaultSkin, HoldsEveryImageTheProgramLoads) {
    const std::string skin = std::string(QUORBEL_SOURCE_DIR) + "/qrbskin/GlassLite320/";
    for (const char* name : kSkinImageNames) {
        struct stat st {};
        EXPECT_EQ(stat((skin + name).c_str(), &st), 0) << name;
        EXPECT_GT(st.st_size, 0) << name;
    }
}

// Opening the pages on the default skin finds every image.
class PagesOnTheDefaultSkin : public PageFixture {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        PageFixture::SetUp();
        output = testing::internal::GetCapturedStdout();
    }
    std::string output;
};

TEST_F(PagesOnTheDefaultSkin, OpenWithoutAMissingImage) {
    EXPECT_EQ(output.find("unable to load image"), std::string::npos) << output;
    // The swatch was read: the hover shadow colour of most controls.
    EXPECT_NE(state->pageColours[kPagePlaylist][1], 0u);
}

}  // namespace
