// Every image the pages load from the skin folder, in one table, so that the
// default skin can be checked to hold them all. Pages name their images by
// these ids; file names are relative to qrbskin/<skin>/.
#pragma once

enum SkinImage : int {
    kImgSwatch,
    // Page launcher icons
    kImgLaunchOverlay,
    kImgLaunchBrowser,
    kImgLaunchClock,
    kImgLaunchConfig,
    kImgLaunchQuit,
    kImgLaunchShelfPlaylist,
    kImgLaunchAlbum,
    kImgLaunchPlaylists,
    kImgLaunchPlaylist,
    kImgLaunchPlaylistControl,
    kImgLaunchMeta,
    kImgLaunchChapters,
    kImgLaunchSubtitles,
    kImgLaunchDvb,
    kImgLaunchStreamInfo,
    kImgLaunchLorenz,
    kImgLaunchParticles,
    kImgLaunchRide,
    kImgLaunchTetris,
    kImgLaunchStub,
    // Clock
    kImgClockFace,
    kImgClockHour,
    kImgClockMinute,
    kImgClockSecond,
    // Exit
    kImgExitBox,
    kImgExitTitle,
    kImgExitYes,
    kImgExitNo,
    kSkinImageCount
};

extern const char* const kSkinImageNames[kSkinImageCount];

inline const char* skinImage(SkinImage image) {
    return kSkinImageNames[image];
}
