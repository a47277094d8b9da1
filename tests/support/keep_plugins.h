// Keeps the libraries a test program loads mapped until it exits; see
// keep_plugins.cpp. A test that plays through libvlc calls this once, which
// also links the dlclose stand-in into its program.
#pragma once

/** Returns true; from now on no library is unloaded. */
bool testKeepPluginsLoaded();
