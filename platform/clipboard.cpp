// The desktop clipboard, read for pasting into the console.
#include "platform/platform.h"

bool clipboardGetText(std::string* out) {
    out->clear();
    return false;
}
