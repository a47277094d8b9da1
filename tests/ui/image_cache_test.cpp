/*
 * Runs the image cache against real PNG files: loading by name, finding frames by id, growing,
 * failed loads, the choice of skin folder and reloading in place. The fixture enters a temporary
 * folder before it writes any image, because the paths are relative, and returns to the old folder
 * at the end. Tests prepare files and folders, set the skin name or roots on the shared host, and
 * then call the cache, whose paths depend on those settings. A skin name is a heap string that the
 * test itself frees and resets to null.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>
#include <string>

#include "support/temp_dir.h"
#include "ui/image_cache.h"
#include "ui_host.h"

namespace {

// A skin folder of a few solid-colour PNGs in a temporary program folder,
// which becomes the working directory (image paths are relative to it).
class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        lib = lOpen("qrbskin/data/", "qrbskin/data/");
        ASSERT_NE(lib, nullptr);
        host = new TestUiHost(lib);
        // The capacity of 16 is what makes the seventeenth image force the cache to grow.
        host->ui.imageCache = createImageCache(16);
        ASSERT_NE(host->ui.imageCache, nullptr);
        // mkdir creates one level at a time and needs the parent to exist, so the folders are made
        // from the outside in, before the first image is saved.
        mkdir("qrbskin", 0700);
        mkdir("qrbskin/GlassLite320", 0700);
        mkdir("qrbskin/GlassLite320/media", 0700);
        writeImage("media/play.png", 4, 3, 0xFF102030);
        writeImage("a.png", 2, 2, 0xFFFF0000);
    }
    // The cache is destroyed while the host and the library still exist. The old working directory
    // is restored here, before the dir member goes away with the fixture.
    void TearDown() override {
        destroyImageCache(host->ui.imageCache);
        delete host;
        lClose(lib);
        ASSERT_EQ(chdir(saved), 0);
    }
    // Saves a one-colour PNG into a skin folder that must already exist. Writing the same name
    // again replaces the file, which is how the reload test changes an image on disk.
    void writeImage(const std::string& name, int w, int h, uint32_t colour,
                    const std::string& skin = "GlassLite320") {
        Frame* f = lNewFrame(lib, w, h, kPixFormatArgb);
        ASSERT_NE(f, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f->ops->setPixel(f, x, y, colour);
        std::string path = "qrbskin/" + skin + "/" + name;
        ASSERT_EQ(lSaveImage(f, path.c_str(), kPixImagePng, kPixSaveAlpha, 0), 1) << path;
        lDeleteFrame(f);
    }

    TempDir dir;
    char saved[4096] = {};
    PixLib* lib = nullptr;
    TestUiHost* host = nullptr;
};

TEST_F(ImageCacheTest, LoadsFromTheDefaultSkinAndFindsByIdAgain) {
    // A start value no load would give, so the check for 1 proves that addImage wrote the id.
    ImageId id = -5;
    Frame* f = addImage(&host->ui, "media/play.png", kPixFormatArgb, &id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(f->width, 4);
    EXPECT_EQ(f->height, 3);
    EXPECT_EQ(f->ops->getPixel(f, 3, 2), 0xFF102030u);
    EXPECT_EQ(findImage(&host->ui, id), f);
    // 0 is the id of a free entry, so looking it up must not return one. 2 is the next id, not yet
    // given out, and 1000 lies far beyond the entries.
    for (ImageId bad : {0, -1, 2, 1000}) EXPECT_EQ(findImage(&host->ui, bad), nullptr) << bad;
}

TEST_F(ImageCacheTest, TheSeventeenthImageGrowsTheCacheAndKeepsEarlierOnes) {
    Frame* frames[17] = {};
    ImageId ids[17] = {};
    for (int i = 0; i < 17; ++i) {
        // The same file is loaded each time, yet every call takes a new entry and a new id: the
        // cache does not share images by name.
        frames[i] = addImage(&host->ui, "a.png", kPixFormatArgb, &ids[i]);
        ASSERT_NE(frames[i], nullptr) << i;
    }
    // The capacity doubles from 16 to 32. Frame pointers handed out before the growth must stay
    // valid, as the loop below checks.
    EXPECT_EQ(host->ui.imageCache->capacity, 32);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(ids[i], i + 1);
        EXPECT_EQ(findImage(&host->ui, ids[i]), frames[i]) << i;
    }
    // The spare entry beyond the capacity stays free.
    EXPECT_EQ(host->ui.imageCache->entries[32].id, 0);
}

TEST_F(ImageCacheTest, AFailedLoadLeavesItsEntryForTheNextAndIdsKeepGrowing) {
    ImageId first = 0, second = 0, failed = 7, next = 0;
    addImage(&host->ui, "a.png", kPixFormatArgb, &first);
    addImage(&host->ui, "a.png", kPixFormatArgb, &second);
    // The failed load must overwrite the 7 with 0 and leave the third entry free. It also uses up
    // no id: the next good load takes that entry and gets id 3.
    EXPECT_EQ(addImage(&host->ui, "missing.png", kPixFormatArgb, &failed), nullptr);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(host->ui.imageCache->entries[2].id, 0);
    ASSERT_NE(addImage(&host->ui, "a.png", kPixFormatArgb, &next), nullptr);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(host->ui.imageCache->entries[2].id, 3);
    EXPECT_STREQ(host->ui.imageCache->entries[2].name, "a.png");
}

TEST_F(ImageCacheTest, ImagePathsFollowTheSkinNameButNeverLeaveTheSkinFolder) {
    struct Case {
        const char* skin;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "qrbskin/GlassLite320/media/play.png"},
        {"", "qrbskin/GlassLite320/media/play.png"},
        {"Dark", "qrbskin/Dark/media/play.png"},
        {"Missing", "qrbskin/GlassLite320/media/play.png"},  // no such folder
        {"../../etc", "qrbskin/GlassLite320/media/play.png"},
        {"..", "qrbskin/GlassLite320/media/play.png"},
        {"a/b", "qrbskin/GlassLite320/media/play.png"},
    };
    // The folder is left empty, and "Dark" is still chosen below: the choice depends on the skin's
    // folder, not on whether the image is in it.
    mkdir("qrbskin/Dark", 0700);
    for (const Case& c : cases) {
        // The name is copied with strdup so that it can be released with free below, which a
        // string literal could not be.
        host->ui.skinName = c.skin != nullptr ? strdup(c.skin) : nullptr;
        char path[300];
        EXPECT_TRUE(imagePath(&host->ui, "media/play.png", path, sizeof path));
        EXPECT_STREQ(path, c.expected) << (c.skin ? c.skin : "(unset)");
        free(host->ui.skinName);
        host->ui.skinName = nullptr;
    }
    // 8 + 12 + 1 + 239 = 260 characters fit; one more does not.
    char path[300];
    // No such file exists, yet the call succeeds, since it only builds the path. The buffer has
    // room for 300 characters, so it is the limit of 260 that refuses the longer name.
    EXPECT_TRUE(imagePath(&host->ui, std::string(239, 'x').c_str(), path, sizeof path));
    EXPECT_FALSE(imagePath(&host->ui, std::string(240, 'x').c_str(), path, sizeof path));
    ImageId id = 9;
    EXPECT_EQ(addImage(&host->ui, std::string(240, 'x').c_str(), kPixFormatArgb, &id), nullptr);
    EXPECT_EQ(id, 0);
}

// An installed program: the user's skins ("qrbskin" in the data folder)
// before the shared ones; a skin is taken whole from the first root that has it.
TEST_F(ImageCacheTest, TheUsersSkinOfTheSameNameWinsOverTheSharedOne) {
    struct Case {
        const char* skin;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "qrbskin/GlassLite320/media/play.png"},  // the user's copy of the default
        {"Shared", "share/qrbskin/Shared/media/play.png"},
        {"Both", "qrbskin/Both/media/play.png"},
        {"Missing", "qrbskin/GlassLite320/media/play.png"},
    };
    // Parents come before their children in this list, since each mkdir makes only the last
    // folder. "Shared" exists only under share, "Both" under both roots and "Missing" under
    // neither.
    for (const char* folder : {"share", "share/qrbskin", "share/qrbskin/GlassLite320",
                               "share/qrbskin/Shared", "share/qrbskin/Both", "qrbskin/Both"})
        mkdir(folder, 0700);
    // The index is the priority: root 0 is tried first, so "Both" comes from the user's folder.
    host->ui.skinRoots[0] = "qrbskin";
    host->ui.skinRoots[1] = "share/qrbskin";
    for (const Case& c : cases) {
        host->ui.skinName = c.skin != nullptr ? strdup(c.skin) : nullptr;
        char path[300];
        EXPECT_TRUE(imagePath(&host->ui, "media/play.png", path, sizeof path));
        EXPECT_STREQ(path, c.expected) << (c.skin ? c.skin : "(unset)");
        free(host->ui.skinName);
        host->ui.skinName = nullptr;
    }
    // Without a copy of its own the default skin comes from the share folder.
    ASSERT_EQ(rename("qrbskin/GlassLite320", "qrbskin/Other"), 0);
    char path[300];
    EXPECT_TRUE(imagePath(&host->ui, "media/play.png", path, sizeof path));
    EXPECT_STREQ(path, "share/qrbskin/GlassLite320/media/play.png");
}

TEST_F(ImageCacheTest, ReloadPutsTheNewPixelsIntoTheSameFrames) {
    ImageId id = 0;
    Frame* f = addImage(&host->ui, "media/play.png", kPixFormatArgb, &id);
    ASSERT_NE(f, nullptr);
    // The new file differs in size as well as colour, so the reload has to change the frame's
    // dimensions too, while code that holds the pointer or the id keeps working.
    writeImage("media/play.png", 6, 5, 0xFF00FF00);
    EXPECT_EQ(reloadAllImages(&host->ui), 1);
    EXPECT_EQ(findImage(&host->ui, id), f);
    EXPECT_EQ(f->width, 6);
    EXPECT_EQ(f->ops->getPixel(f, 5, 4), 0xFF00FF00u);

    // Another skin is read on the next reload.
    mkdir("qrbskin/Dark", 0700);
    mkdir("qrbskin/Dark/media", 0700);
    // Dark needs its own copy of the image: once its folder exists the path points there, with no
    // fall back to the default skin for a single file.
    writeImage("media/play.png", 2, 2, 0xFF0000FF, "Dark");
    host->ui.skinName = strdup("Dark");
    reloadAllImages(&host->ui);
    EXPECT_EQ(f->ops->getPixel(f, 1, 1), 0xFF0000FFu);
    free(host->ui.skinName);
    host->ui.skinName = nullptr;
}

TEST_F(ImageCacheTest, APageImageThatFailsSaysSoOnce) {
    ImageId id = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadSkinImage(&host->ui, "clock/face.png", &id), nullptr);
    // A load that works prints nothing, so the captured text must be exactly the one line from the
    // failed load.
    EXPECT_NE(loadSkinImage(&host->ui, "a.png", &id), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unable to load image 'clock/face.png'\n");
}

}  // namespace
