// The video frame sink: libvlc hands every picture over under videoMutex,
// as the decoder's own 4:2:0 planes (averaged into decodeFrame as each one
// is complete) or as 32-bit words written into decodeFrame; the main loop
// copies finished pictures into displayFrame and drawVideo draws that into
// the panel frame by the aspect mode, or, for audio without a
// visualisation, the skin's background with the playing track's details.
#pragma once

#include "core/app_state.h"

/** libvlc's lock callback (user data: AppState): waits for videoMutex and
 *  hands out decodePixels. Returns no picture id. */
void* onVideoLock(void* state, void** planes);
/** libvlc's unlock callback: releases videoMutex. */
void onVideoUnlock(void* state, void* picture, void* const* planes);
/** libvlc's display callback: averages a planar picture into decodeFrame,
 *  then signals frameReadyEvent. */
void onVideoDisplay(void* state, void* picture);

/** True when the decode buffer, its lock and event exist and hold a picture
 *  of videoWidth x videoHeight at a pitch of videoWidth * 4. */
bool videoSinkUsable(AppState* state, PlayerSession* player);
/** Sets the picture callbacks on player->mediaPlayer: the decoder's own
 *  4:2:0 picture (I420, J420, NV12) at its own size, any other as "RV32" at
 *  videoWidth x videoHeight. */
void videoSinkInstall(AppState* state, PlayerSession* player);
/** True while the decoder writes its own planar picture, whose size then
 *  goes to *width, *height (zeros otherwise). */
bool videoSinkPlanarSize(AppState* state, int* width, int* height);
/** Frees the planar picture buffer (state->video.planar) once no player
 *  writes into it. Main thread. */
void videoSinkRelease(AppState* state);

/** Fills both video frames with zero bytes under videoMutex. */
void clearVideoFrames(AppState* state);

/** Draws the picture (or the audio background) into `panel` for this render
 *  turn. Main thread, under renderMutex. */
void drawVideo(AppState* state, Frame* panel);
/** What drawVideo would paint on the panel (MediaHooks::backgroundKey): the
 *  audio background under any page but the Video page, or a cleared panel;
 *  unknown for a video or visualisation picture. */
void videoBackgroundKey(AppState* state, const Frame* panel, PictureKey* key);
/** Takes over the newest decoded picture (decodePixels into displayPixels)
 *  while a track plays, under the lock the decoder writes it with, so a
 *  half-written picture is never shown. Main thread. */
bool videoTakePicture(AppState* state);
/** The copy step of videoTakePicture without the wait; true when a new
 *  picture was taken over. */
bool videoCopyPicture(AppState* state);
