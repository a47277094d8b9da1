#include <string>

#include "page_fixture.h"
#include "pages/launcher_page.h"

namespace {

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
    EXPECT_NE(state->ui.pageColours[kPagePlaylist][1], 0u);
}

}  // namespace
