// Reference-image checks for drawing tests.
//
// References live in tests/data/images/golden/<name>.png. On a mismatch the
// actual picture is written beside the test binary as
// golden-actual/<name>.png. Run with QUORBEL_UPDATE_GOLDEN=1 to (re)write
// the references on purpose; the comparison then passes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pixlane/pixlane.h"

/** Passes when every channel of every pixel of the frame is within
 *  `tolerance` of the reference (alpha included) and the sizes agree. */
::testing::AssertionResult matchesGolden(const Frame* frame, const std::string& name,
                                         int tolerance = 0);

/** The folder of the running test binary (the build folder), ending in '/'. */
std::string testOutputDir();

/** The frame as rows of text, '.' where a pixel equals `background` and '#'
 *  elsewhere, each row ending in '\n': small pictures read at a glance. */
std::string frameMask(const Frame* frame, uint32_t background);

/** Fills the whole frame with one colour. */
void frameFill(Frame* frame, uint32_t colour);
