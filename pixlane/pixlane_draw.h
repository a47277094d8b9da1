// pixlane drawing, text and image-file operations. Included by pixlane.h;
// include pixlane.h, not this file.
#pragma once
