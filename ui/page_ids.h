// The ids of the program's pages. The toolkit keeps one control list and one
// block of swatch colours per page, so the ids are known from here up.
#pragma once

#include <cstdint>

using PageId = int32_t;  // 0..21, -1 none
enum : PageId {
    kPageNone = -1,
    kPageVideo = 0,
    kPagePrimaryControl = 1,
    kPageAccess = 2,
    kPageBrowser = 3,
    kPageClock = 4,
    kPageConfig = 5,
    kPageSubtitle = 6,
    kPageImage = 7,
    kPageChapter = 8,
    kPageExit = 9,
    kPageMeta = 10,
    kPagePlaylist = 11,
    kPageSecondaryControl = 12,
    kPagePlaylists = 13,
    kPagePlaylistsShelf = 14,
    kPageAlbumShelf = 15,
    kPageProgramGuide = 16,
    kPageCodecInfo = 17,
    kPageLorenz = 18,
    kPageParticles = 19,
    kPageRide = 20,
    kPageTetris = 21,
};
constexpr int kPageCount = 22;
