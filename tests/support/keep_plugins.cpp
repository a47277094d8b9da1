// libvlc unloads its plugins, and the libraries they brought in, when the
// instance is released. Memory those keep for the life of the process is
// then reported as leaked from an unknown module, which no suppression can
// name and which hides real leaks of our own. Test programs keep every
// loaded library mapped instead: what such a plugin still points at stays
// reachable.
#include "keep_plugins.h"

extern "C" int dlclose(void* handle) {
    (void)handle;
    return 0;
}

bool testKeepPluginsLoaded() {
    return true;
}
