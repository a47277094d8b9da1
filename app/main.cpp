/*
 * Settles the offscreen renderer's threads before appMain starts the program.
 */
#include "app/lifecycle.h"
#include "scenes/offscreen.h"

int main(int argc, char** argv) {
    offscreenChooseRendererThreads();
    return appMain(argc, argv);
}
