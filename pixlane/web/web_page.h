// The web panel's page, script and style, built into the program: the
// server hands out these and nothing of the file system.
#pragma once

#include <cstddef>

struct WebAsset {
    const char* path;  // as requested, "/panel.js"
    const char* mime;
    const char* body;
    size_t length;
};

/** The asset served at `path`, or null. */
const WebAsset* webAssetFind(const char* path);
