/*
 * Checks how a picture is scaled into a box and how the image viewer shows, steps through, rotates
 * and closes the pictures of a folder. The fixture writes four files, two of which cannot be
 * shown, and a test opens one of them with imageViewerShowFile(). It then drives the viewer by
 * button ids, touches or soft key codes and reads the index, size and position back from the
 * page's data.
 */
#include <fstream>
#include <string>

#include "display/display.h"
#include "page_fixture.h"
#include "pages/image_viewer_page.h"
#include "support/temp_dir.h"
#include "ui/notices.h"

namespace {

// The tighter side sets the scale: 1000 x 500 becomes 316 wide and 500 * 316 / 1000 = 158 high,
// while 500 x 1000 becomes 236 high and 118 wide. Small pictures are enlarged, as 10 x 10 shows. A
// width of 0 or 9000 comes out as if it were the box's own 316.
TEST(ImageFit, KeepsTheAspectInsideTheBox) {
    const struct {
        int iw, ih, w, h;
    } cases[] = {
        {1000, 500, 316, 158}, {500, 1000, 118, 236}, {316, 236, 316, 236},
        {10, 10, 236, 236},    {0, 50, 316, 50},      {9000, 236, 316, 236},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        imageFitInside(316, 236, c.iw, c.ih, &w, &h);
        EXPECT_EQ(w, c.w) << c.iw << "x" << c.ih;
        EXPECT_EQ(h, c.h) << c.iw << "x" << c.ih;
    }
}

// A folder of generated pictures: a.png 1000 x 500, b.png 500 x 1000, then
// c.png, which is no picture at all, and d.png, wider than the loader takes.
class ImageViewer : public PageFixture {
protected:
    // The base setup must come first, because picture() makes its frames with the display handle.
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(dir.ok());
        picture("a.png", 1000, 500, 0xFFFF0000);
        picture("b.png", 500, 1000, 0xFF00FF00);
        std::ofstream(dir.file("c.png")) << "not a picture";
        picture("d.png", 8193, 1, 0xFF0000FF);
    }
    // Writes a picture of one opaque colour. The rectangle's far corner is its last pixel, hence w
    // - 1 and h - 1.
    void picture(const char* name, int w, int h, uint32_t colour) {
        Frame* f = lNewFrame(state->display.handle, w, h, kPixFormatArgb);
        ASSERT_NE(f, nullptr);
        lDrawRectangleFilled(f, 0, 0, w - 1, h - 1, colour);
        ASSERT_EQ(lSaveImage(f, dir.file(name).c_str(), kPixImagePng, kPixSaveOpaque, 0), 1);
        lDeleteFrame(f);
    }
    ImageViewerData* viewer() { return static_cast<ImageViewerData*>(pageData(state, kPageImage)); }
    // The picture drawn with its frame line: size and top-left, or 0 x 0.
    struct Shown {
        int w, h, x, y;
    };
    // The picture is read only when the viewer says one is shown. Its size includes the frame
    // line, so it is 2 more each way than the fitted size.
    Shown shown() {
        ImageViewerData* v = viewer();
        if (v->shown == 0) return {0, 0, 0, 0};
        return {v->picture->width, v->picture->height, v->x, v->y};
    }
    // Needs at least one notice in the list, so call it only after a step that posts one.
    std::string lastNotice() {
        NoticeList* n = state->ui.statusNotices;
        return n->lines[n->lineCount - 1].text;
    }
    TempDir dir;
};

TEST_F(ImageViewer, ShowsAFileFittedAndCentredOverTheVideoPage) {
    showPage(state, kPageBrowser);
    ASSERT_TRUE(imageViewerShowFile(state, dir.file("a.png").c_str()));
    EXPECT_EQ(currentPage(state), kPageVideo);
    EXPECT_EQ(currentOverlay(state), kPageImage);
    // 1000 x 500 fits as 316 x 158, and the line around it makes 318 x 160. Centred on 320 x 240
    // that leaves (320 - 318) / 2 = 1 and (240 - 160) / 2 = 40.
    const Shown s = shown();
    EXPECT_EQ(s.w, 318);
    EXPECT_EQ(s.h, 160);
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.y, 40);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "image-viewer"));
}

TEST_F(ImageViewer, StepsRotatesRefusesAndWraps) {
    ASSERT_TRUE(imageViewerShowFile(state, dir.file("a.png").c_str()));
    // A quarter turn makes it 500 x 1000, which fits as 118 x 236, or 120 x 238 with the line.
    imageViewerPress(state, kIvRotate);
    EXPECT_EQ(shown().w, 120);
    EXPECT_EQ(shown().h, 238);
    imageViewerPress(state, kIvRotate);
    EXPECT_EQ(shown().w, 318);

    imageViewerPress(state, kIvNext);  // b.png
    EXPECT_EQ(viewer()->index, 1);
    EXPECT_EQ(shown().w, 120);
    EXPECT_EQ(shown().h, 238);
    // A file that cannot be shown still takes its place in the order: the index moves onto it, so
    // the next press gets past it.
    imageViewerPress(state, kIvNext);  // c.png: broken
    EXPECT_EQ(shown().w, 0);
    EXPECT_EQ(lastNotice(), "cannot show 'c.png'");
    imageViewerPress(state, kIvNext);  // d.png: too wide for the loader
    EXPECT_EQ(shown().w, 0);
    EXPECT_EQ(lastNotice(), "cannot show 'd.png'");
    imageViewerPress(state, kIvNext);  // wraps to a.png
    EXPECT_EQ(viewer()->index, 0);
    EXPECT_EQ(shown().w, 318);
    imageViewerPress(state, kIvPrevious);  // wraps to d.png
    EXPECT_EQ(viewer()->index, 3);
}

TEST_F(ImageViewer, ATouchBelowTheButtonsClosesItAndOnTheRowDoesNothing) {
    showPage(state, kPageBrowser);
    ASSERT_TRUE(imageViewerShowFile(state, dir.file("b.png").c_str()));
    // On the height of the button row but on no button, so the viewer stays open.
    tap(10, 30);
    EXPECT_EQ(currentOverlay(state), kPageImage);
    tap(316, 10);  // next
    EXPECT_EQ(viewer()->index, 2);
    tap(160, 200);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    EXPECT_EQ(currentPage(state), kPageBrowser);
    // Closing also drops the list of images, besides going back to the page the viewer was opened
    // from.
    EXPECT_EQ(viewer()->images, nullptr);
}

TEST_F(ImageViewer, ThePanelSoftKeysPressTheButtonsAndClose) {
    showPage(state, kPageBrowser);
    ASSERT_TRUE(imageViewerShowFile(state, dir.file("a.png").c_str()));
    // Stands in for what the display library hands to its key callback; the state travels in the
    // second field.
    PixKeyCallbackRecord record{nullptr, state};
    displaySoftKey(512, &record);  // next
    EXPECT_EQ(viewer()->index, 1);
    displaySoftKey(256, &record);  // previous
    EXPECT_EQ(viewer()->index, 0);
    displaySoftKey(4096, &record);  // rotate
    EXPECT_EQ(shown().w, 120);
    displaySoftKey(8192, &record);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    EXPECT_EQ(currentPage(state), kPageBrowser);
    // Back leaves it as its own close does: to the page it was opened from.
    ASSERT_TRUE(imageViewerShowFile(state, dir.file("a.png").c_str()));
    displaySoftKey(2048, &record);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    EXPECT_EQ(currentPage(state), kPageBrowser);
    EXPECT_EQ(viewer()->images, nullptr);
}

}  // namespace
