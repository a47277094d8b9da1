// Textures made ready for Mesa's software renderer. Sampling a texture with
// linear filtering costs it far more per pixel than taking the nearest
// texel; a texture magnified beforehand by the same bilinear blend and then
// sampled nearest looks the same wherever one of its texels covers no more
// than a pixel or two.
#pragma once

#include <cstdint>

enum TexelEdge { kTexelBorder, kTexelRepeat };

/** Magnifies a `size` x `size` single-channel texture by `factor` into `out`
 *  (`size` x `factor` texels a side): every new texel takes the value that
 *  linear filtering of the original gives at the new texel's centre, with
 *  coordinates beyond the edge wrapping round (kTexelRepeat) or meeting a
 *  black border (kTexelBorder, as GL_CLAMP does). */
void texelsMagnify(const uint8_t* in, int size, int factor, TexelEdge edge, uint8_t* out);
