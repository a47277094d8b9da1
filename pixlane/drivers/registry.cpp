// The one list of device drivers, in preference order: the attached panel,
// the virtual window, the null device, the web panel.
#include <cstring>

#include "pixlane/drivers/driver.h"

namespace {
const PixDriver* const kDrivers[] = {&kPixFbdevDriver, &kPixVirtualSdlDriver, &kPixNullDriver,
                                     &kPixWebDriver};
}

const PixDriver* pixFindDriver(const char* name) {
    if (!name) return nullptr;
    for (const PixDriver* d : kDrivers) {
        if (strcmp(d->name, name) == 0) return d;
    }
    return nullptr;
}
