/*
 * Keeps the program's pages in one constant table and hands them to registerPage. pagesRegisterAll
 * walks the table from top to bottom, passes on each row's callbacks and data size with the one
 * frame that the pages share, and then gives two of the pages a picture key. No page is opened or
 * drawn here; that happens later through the registered callbacks. Since opening and closing
 * follow the registration order, moving a row also changes when its page is opened and closed.
 */
#include <cstddef>

#include "core/pages.h"
#include "pages/browser_page.h"
#include "pages/chapter_page.h"
#include "pages/clock_page.h"
#include "pages/codec_info_page.h"
#include "pages/config_page.h"
#include "pages/exit_page.h"
#include "pages/image_viewer_page.h"
#include "pages/launcher_page.h"
#include "pages/media_control_page.h"
#include "pages/meta_page.h"
#include "pages/playlist_page.h"
#include "pages/playlists_page.h"
#include "pages/program_guide_page.h"
#include "pages/secondary_control_page.h"
#include "pages/shelf_page.h"
#include "pages/subtitle_page.h"
#include "pages/tetris_page.h"
#include "pages/video_page.h"
#include "scenes/scene_pages.h"

namespace {
// The pages in registration order. A page whose callbacks are null is known
// by name but never opened, drawn or offered input.
struct PageEntry {
    // The id given to registerPage comes from here and not from the row's position, so a moved row
    // keeps its id.
    PageId id;
    const char* name;
    PageOpenFn open;
    PageCloseFn close;
    PageRenderFn render;
    PageInputFn input;
    // Size in bytes of the page's own data; Video has 0. It must be the size of the struct that
    // the page's callbacks work on, since they receive the data as an untyped pointer.
    size_t dataSize;
};

// The length is fixed at kPageCount: a row too many does not compile, while a row too few leaves a
// zero-filled entry with a null name at the end. A new page therefore needs its id and its row
// together.
const PageEntry kPageTable[kPageCount] = {
    {kPageVideo, "Video", videoPageOpen, videoPageClose, videoPageRender, videoPageInput, 0},
    {kPagePrimaryControl, "Primary media control", mediaControlOpen, mediaControlClose,
     mediaControlRender, mediaControlInput, sizeof(MediaControlData)},
    {kPageAccess, "Page access", launcherPageOpen, launcherPageClose, launcherPageRender,
     launcherPageInput, sizeof(LauncherData)},
    {kPageBrowser, "Browser", browserPageOpen, browserPageClose, browserPageRender,
     browserPageInput, sizeof(BrowserPageData)},
    {kPagePlaylist, "Playlist", playlistPageOpen, playlistPageClose, playlistPageRender,
     playlistPageInput, sizeof(PlaylistPageData)},
    {kPageSecondaryControl, "Secondary media control", secondaryControlOpen, secondaryControlClose,
     secondaryControlRender, secondaryControlInput, sizeof(SecondaryControlData)},
    {kPageClock, "Clock", clockPageOpen, clockPageClose, clockPageRender, clockPageInput,
     sizeof(ClockData)},
    {kPageImage, "Image", imageViewerOpen, imageViewerClose, imageViewerRender, imageViewerInput,
     sizeof(ImageViewerData)},
    {kPageChapter, "Chapter", chapterPageOpen, chapterPageClose, chapterPageRender,
     chapterPageInput, sizeof(ChapterData)},
    {kPageExit, "Exit ctrl", exitPageOpen, exitPageClose, exitPageRender, exitPageInput,
     sizeof(ExitData)},
    {kPageSubtitle, "Subtitle", subtitlePageOpen, subtitlePageClose, subtitlePageRender,
     subtitlePageInput, sizeof(SubtitleData)},
    {kPageMeta, "Meta", metaPageOpen, metaPageClose, metaPageRender, metaPageInput,
     sizeof(MetaData)},
    {kPageConfig, "Config", configPageOpen, configPageClose, configPageRender, configPageInput,
     sizeof(ConfigPageData)},
    {kPagePlaylists, "Playlists", playlistsPageOpen, playlistsPageClose, playlistsPageRender,
     playlistsPageInput, sizeof(PlaylistPageData)},
    {kPagePlaylistsShelf, "Playlists Shelf", playlistsShelfOpen, playlistsShelfClose,
     playlistsShelfRender, playlistsShelfInput, sizeof(ShelfPageData)},
    {kPageAlbumShelf, "Album Shelf", albumShelfOpen, albumShelfClose, albumShelfRender,
     albumShelfInput, sizeof(ShelfPageData)},
    {kPageProgramGuide, "Program guide", programGuideOpen, programGuideClose, programGuideRender,
     programGuideInput, sizeof(ProgramGuideData)},
    {kPageCodecInfo, "Codec and ES info", codecInfoPageOpen, codecInfoPageClose,
     codecInfoPageRender, codecInfoPageInput, sizeof(CodecInfoData)},
    {kPageLorenz, "Lorenz", kLorenzPage.open, kLorenzPage.close, kLorenzPage.render,
     kLorenzPage.input, sizeof(LorenzPageData)},
    {kPageParticles, "Particles", kParticlesPage.open, kParticlesPage.close, kParticlesPage.render,
     kParticlesPage.input, sizeof(ParticlesPageData)},
    {kPageRide, "RC", kRidePage.open, kRidePage.close, kRidePage.render, kRidePage.input,
     sizeof(RidePageData)},
    {kPageTetris, "Tetris", tetrisPageOpen, tetrisPageClose, tetrisPageRender, tetrisPageInput,
     sizeof(TetrisPageData)},
};
}  // namespace

int pagesRegisterAll(AppState* state, Frame* frame) {
    int count = 0;
    for (const PageEntry& page : kPageTable) {
        // The arguments are not in the order of PageEntry's fields: the name comes before the id,
        // and the frame and data size stand before the input callback.
        count += registerPage(state, page.name, page.id, page.open, page.close, page.render, frame,
                              page.dataSize, page.input, state);
    }
    // Pages whose still picture a key tells: an unchanged turn of them is
    // copied whole instead of drawn.
    setPagePictureKey(state, kPageAccess, launcherPagePictureKey);
    // Both keys are set after the loop, when the pages they belong to have been registered.
    setPagePictureKey(state, kPageExit, exitPagePictureKey);
    return count;
}
