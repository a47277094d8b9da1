#include "core/page_policy.h"

namespace {
struct PolicyEntry {
    PageId page;
    uint32_t flags;
};

// Pages not listed take presses only, need a fresh press after a bounce and
// keep the program awake while something plays.
constexpr PolicyEntry kPolicies[] = {
    {kPageVideo, kPolicyMediaPage},
    {kPagePrimaryControl,
     kPolicyDragOnControls | kPolicyMediaPage | kPolicyIdleWhilePlaying | kPolicyAutoHides},
    {kPageBrowser, kPolicyDragOnControls},
    {kPagePlaylist, kPolicyTakesBounces},
};
}  // namespace

uint32_t pagePolicy(PageId page) {
    for (const PolicyEntry& entry : kPolicies)
        if (entry.page == page) return entry.flags;
    return 0;
}

bool pageHasPolicy(PageId page, uint32_t flags) {
    return (pagePolicy(page) & flags) == flags;
}
