// The command table: one row per command, in registration order. The text
// is the command's name and, after a comma, its alias; the two integers are
// handed back to the handler.
#include "console/console_internal.h"

namespace {
struct CommandRow {
    const char* text;
    CommandHandler handler;
    int32_t arg1, arg2;
};

const CommandRow kCommandTable[] = {
    {"stats", cmdStats, 0, 0},
    {"flushart", cmdFlushArt, 0, 0},
    {"getlengths", cmdGetLengths, 0, 0},
    {"plm", cmdPlaylistManager, 0, 0},
    {"fastforward,ff", cmdSeekBy, 1, 0},
    {"rewind,rw", cmdSeekBy, 2, 0},
    {"time", cmdTime, 0, 0},
    {"snapshot,ss", cmdSnapshot, 1, 0},
    {"list", cmdList, 0, 0},
    {"visual,vis", cmdVisual, 0, 0},
    {"load,ld", cmdLoad, 1, 0},
    {"playlist,pl", cmdPlaylist, 0, 0},
    {"volume,vol", cmdVolume, 0, 0},
    {"sleep", cmdSleep, 0, 0},
    {"idle", cmdIdle, 0, 0},
    {"skin", cmdSkin, 0, 0},
    {"artsize,as", cmdArtSize, 0, 0},
    {"getmeta", cmdGetMeta, 0, 0},
    {"search,find", cmdSearch, 0, 0},
    {"aspect,ar", cmdAspect, 0, 0},
    {"rgbswap", cmdRgbSwap, 0, 0},
    {"mouse", cmdMouse, 0, 0},
    {"fps", cmdFps, 0, 0},
    {"exit", cmdExit, 0, 0},
    {"close", cmdClose, 0, 0},
    {"quit", cmdQuit, 0, 0},
    {"sorta,sa", cmdSort, 1, 0},
    {"sortd,sd", cmdSort, 2, 0},
    {"play", cmdPlay, 0, 0},
    {"pause", cmdTransport, 1, 0},
    {"stop", cmdTransport, 2, 0},
    {"back,prev", cmdTransport, 3, 0},
    {"next", cmdTransport, 4, 0},
    {"open", cmdOpen, 0, 0},
    {"clock", cmdShowOverlay<kPageClock>, 0, 0},
    {"config,cfg", cmdShowAlone<kPageConfig>, 0, 0},
    {"stream,es", cmdShowAlone<kPageCodecInfo>, 0, 0},
    {"dvb,epg", cmdShowAlone<kPageProgramGuide>, 0, 0},
    {"subtitle,subs", cmdShowPage<kPageSubtitle>, 0, 0},
    {"meta", cmdShowPage<kPageMeta>, 0, 0},
    {"title", cmdTitle, 0, 0},
    {"chapter", cmdChapter, 0, 0},
    {"about", cmdAbout, 0, 0},
    {"display", cmdDisplay, 0, 0},
    {"nc", cmdNextChapter, 0, 0},
    {"pc", cmdPreviousChapter, 0, 0},
    {"shelf,spl", cmdShowPage<kPagePlaylistsShelf>, 0, 0},
    {"album,alb", cmdShowPage<kPageAlbumShelf>, 0, 0},
    {"random", cmdRandom, 0, 0},
    {"playing", cmdPlaying, 0, 1},
    {"selected", cmdPlaying, 0, 2},
    {"lorenz", cmdShowScene<kPageLorenz>, 0, 0},
    {"particles", cmdShowScene<kPageParticles>, 0, 0},
    {"rc", cmdShowScene<kPageRide>, 0, 0},
    {"tetris", cmdShowPage<kPageTetris>, 0, 0},
};
}  // namespace

void registerCommands(Console* console, AppState* state) {
    for (const CommandRow& row : kCommandTable)
        registerCommand(console, row.text, row.handler, state, row.arg1, row.arg2);
}
