#include "ui/swatch.h"

#include "ui/image_cache.h"
#include "ui/skin_images.h"

// The cells, in the order the colours are read. Row 1 holds no colour.
const SwatchRun kSwatchRuns[] = {
    {0, 4, kPagePlaylist, 0},  // entry 1: hover shadow of most controls
    {2, 1, kPagePlaylist, 4},
    {3, 5, kPagePlaylist, 5},
    {4, 3, kPagePlaylist, 10},
    {5, 2, kPagePlaylist, 13},
    {6, 2, kPagePrimaryControl, 0},  // chapter marks, current chapter span
    {7, 2, kPageSubtitle, 0},
    {8, 5, kPageChapter, 0},
    {9, 2, kPagePrimaryControl, 2},  // notice text and background
    {10, 1, kPageImage, 0},
    {11, 3, kPageCodecInfo, 0},
    {12, 4, kPagePrimaryControl, 4},  // console colours
    {13, 2, kPagePrimaryControl, 8},
    {14, 3, kPagePrimaryControl, 10},  // time text, its background, separator line
    {15, 9, kPageBrowser, 0},
    {16, 3, kPageMeta, 0},
    {17, 4, kPageProgramGuide, 0},
    {18, 3, kPagePrimaryControl, 13},  // seek tooltip text, background, outline
    {19, 6, kPagePlaylists, 0},
    {20, 2, kPagePlaylistsShelf, 0},  // entry 1: hover shadow of the shelf's buttons
    {21, 2, kPageAlbumShelf, 0},
};
const int kSwatchRunCount = sizeof kSwatchRuns / sizeof kSwatchRuns[0];

int swatchLoad(UiToolkit* ui) {
    if (loadSkinImage(ui, skinImage(kImgSwatch), &ui->swatchImageId) == nullptr) return 0;
    swatchReadColours(ui);
    return 1;
}

void swatchReadColours(UiToolkit* ui) {
    const Frame* swatch = findImage(ui, ui->swatchImageId);
    if (swatch == nullptr) return;
    for (int i = 0; i < kSwatchRunCount; ++i) {
        const SwatchRun& run = kSwatchRuns[i];
        for (int c = 0; c < run.count; ++c)
            ui->pageColours[run.page][run.first + c] = swatch->ops->getPixel(swatch, c, run.row);
    }
}

uint32_t swatchColour(const UiToolkit* ui, PageId page, int index) {
    if (page < 0 || page >= kPageCount || index < 0 || index >= kSwatchColoursPerPage) return 0;
    return ui->pageColours[page][index];
}
