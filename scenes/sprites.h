// Glowing sprites added to a picture in software. Mesa's software renderer
// spends most of a frame full of small blended, textured squares on their
// fragments; squares that face the camera cover a rectangle of the window
// at one depth each, which a plain loop adds to the picture read back far
// faster, with the same look: the texel nearest each pixel centre, times
// the sprite's colour and alpha, added with saturation, and no pixel where
// the depth buffer holds something nearer.
#pragma once

#include <cstdint>

#include "pixlane/pixlane.h"

/** One square facing the camera, in window coordinates (x to the right, y
 *  up, pixel edges at whole numbers). */
struct Sprite {
    float left, right, bottom, top;
    uint16_t depth;     // window depth of the whole square, as a 16-bit depth buffer holds it
    uint16_t scale[4];  // what a full texel adds: blue, green, red (colour x alpha / 255), 0
};

/** The sprites' texture: `size` x `size` luminance texels, its first row at
 *  the squares' bottom edge, spanning `low` to `high` across each square. */
struct SpriteTexture {
    const uint8_t* texels;
    int size;
    float low, high;
};

/** Depths of a rectangle of the window (x, y its bottom-left pixel), rows
 *  bottom first; outside it nothing hides a sprite. Without depths,
 *  `hideAll` hides every pixel of the rectangle: their sprites go in later,
 *  once the depths are read (spritesAddWithin). */
struct SpriteDepths {
    int x, y, width, height;
    const uint16_t* depth;
    bool hideAll;
};

/** The colour scales of a sprite of colour `r`, `g`, `b` and alpha `a`
 *  (bytes, as OpenGL takes unsigned byte colours). */
void spriteScale(Sprite* sprite, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

/** Adds `count` sprites to `frame` (upright: its first row is the window's
 *  top). `depths` may be null. */
void spritesAdd(const Sprite* sprites, int count, const SpriteTexture* texture,
                const SpriteDepths* depths, Frame* frame);
/** The same for the window rows `low` to `high` - 1 alone (y up), so that
 *  several threads can share a picture between them. */
void spritesAddRows(const Sprite* sprites, int count, const SpriteTexture* texture,
                    const SpriteDepths* depths, Frame* frame, int low, int high);

/** Adds the sprites' pixels inside the rectangle of `depths` alone, each
 *  unless a depth there is nearer. */
void spritesAddWithin(const Sprite* sprites, int count, const SpriteTexture* texture,
                      const SpriteDepths* depths, Frame* frame);

/** Adds `layer` (sprites added to a black frame of the same size) to
 *  `frame` with saturation and clears it. Saturating additions may come in
 *  any order, so sprites that nothing hides can be added up ahead of the
 *  picture they go on. False, with neither changed, when the sizes differ. */
bool spritesAddLayer(Frame* frame, Frame* layer);
