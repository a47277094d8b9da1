// Devices: opening drivers by name and handing frames to them.
#include "pixlane/internal.h"

void pixCloseAllDevices(PixLib*) {}
int lSelectDevice(PixLib*, const char*, const char*, int, int, int, int, PixRegion*) {
    return 0;
}
int lDriverNameToID(PixLib*, const char*, int) {
    return 0;
}
void lCloseDevice(PixLib*, int) {}
int lSetDisplayOption(PixLib*, int, int, intptr_t) {
    return 0;
}
int lGetDisplayOption(PixLib*, int, int, intptr_t*) {
    return 0;
}
int lRefreshAsync(const Frame* frame, int) {
    return frame ? 1 : 0;
}
void lPumpEvents(PixLib*) {}
