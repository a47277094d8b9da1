// How the core treats each page, as flags per PageId: the input filter of
// dispatchInput, the idle check of the main loop and the soft keys read them
// here instead of naming pages in code.
#pragma once

#include <cstdint>

#include "ui/page_ids.h"

enum : uint32_t {
    kPolicyTakesBounces = 1 << 0,      // every event reaches it, bounces and drags too
    kPolicyDragOnControls = 1 << 1,    // drags and releases pass only over drag controls
    kPolicyMediaPage = 1 << 2,         // the transport soft keys work while it shows
    kPolicyIdleWhilePlaying = 1 << 3,  // idle may start over it while audio plays
    kPolicyAutoHides = 1 << 4,         // gives way to the Video page after overlayTimeMs
};

/** The flags of `page`; 0 for kPageNone and ids out of range. */
uint32_t pagePolicy(PageId page);
/** True when `page` has every flag of `flags`. */
bool pageHasPolicy(PageId page, uint32_t flags);
