// Skin colours: each colour the interface uses is one pixel of the skin's
// swatch.png, at (column, row) = the cell's coordinates. They are read into
// one block of 32 colours per PageId in the toolkit record.
#pragma once

#include <cstdint>

#include "ui/toolkit.h"

/** Where one run of colours comes from: cells (0..count-1, row) of the
 *  swatch go to entries first..first+count-1 of the page's block. */
struct SwatchRun {
    int row;
    int count;
    PageId page;
    int first;
};
extern const SwatchRun kSwatchRuns[];
extern const int kSwatchRunCount;

/** Loads "swatch.png" through the image cache and reads the colours. A
 *  missing swatch prints "unable to load image 'swatch.png'" and leaves the
 *  colours as they were (zero at start-up). Returns 1 when it loaded. */
int swatchLoad(UiToolkit* ui);
/** Reads every colour again from the loaded swatch (after a skin reload). */
void swatchReadColours(UiToolkit* ui);

/** Swatch colour `index` (0..31) of `page`; 0 when out of range. */
uint32_t swatchColour(const UiToolkit* ui, PageId page, int index);
