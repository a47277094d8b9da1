/*
 * Runs two set-up calls, then returns appMain's exit code unchanged.
 */
#include "app/lifecycle.h"
#include "platform/platform.h"
#include "scenes/offscreen.h"

int main(int argc, char** argv) {
    platMemoryLimitArenas();
    offscreenChooseRendererThreads();
    return appMain(argc, argv);
}
