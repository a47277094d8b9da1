// The one place that reads libvlccore: the input item behind a libvlc
// medium, for its programme guide, which libvlc 3 does not offer. The item
// is found through the medium's record, whose layout belongs to libvlc 3;
// before it is trusted the record's event manager must point back at the
// medium and the item's location must be the medium's own.
#include <dlfcn.h>
#include <vlc/plugins/vlc_common.h>
#include <vlc/plugins/vlc_epg.h>
#include <vlc/plugins/vlc_input_item.h>

#include <cstdlib>
#include <cstring>

#include "media/player_session.h"
#include "media/stream_info.h"
#include "media/tsan_boundary.h"
#include "media/vlc_ops.h"

namespace {
// The head of libvlc 3's medium record: its event manager, then the item.
struct MediaHead {
    void* owner;
    vlc_array_t listeners;
    vlc_mutex_t lock;
    input_item_t* item;
};

struct CoreLocks {
    void (*lock)(vlc_mutex_t*);
    void (*unlock)(vlc_mutex_t*);
};

const CoreLocks* coreLocks() {
    static const CoreLocks locks = [] {
        CoreLocks l{};
        if (std::strncmp(vlcVersion(), "3.", 2) != 0) return l;
        l.lock = reinterpret_cast<void (*)(vlc_mutex_t*)>(dlsym(RTLD_DEFAULT, "vlc_mutex_lock"));
        l.unlock =
            reinterpret_cast<void (*)(vlc_mutex_t*)>(dlsym(RTLD_DEFAULT, "vlc_mutex_unlock"));
        return l;
    }();
    return locks.lock != nullptr && locks.unlock != nullptr ? &locks : nullptr;
}

void copyEvent(const vlc_epg_event_t* from, GuideEvent* to) {
    to->start = from->i_start;
    to->duration = static_cast<int32_t>(from->i_duration);
    to->name = streamTextCopy(from->psz_name);
    to->shortDescription = streamTextCopy(from->psz_short_description);
    to->description = streamTextCopy(from->psz_description);
}

// The item of the medium when the record looks as libvlc 3 makes it.
input_item_t* itemOf(libvlc_media_t* media) {
    const MediaHead* head = reinterpret_cast<const MediaHead*>(media);
    if (head->owner != media || head->item == nullptr) return nullptr;
    char* mrl = libvlc_media_get_mrl(media);
    const CoreLocks* locks = coreLocks();
    bool same = false;
    if (mrl != nullptr && locks != nullptr) {
        locks->lock(&head->item->lock);
        TsanQuiet quiet;
        same = head->item->psz_uri != nullptr && std::strcmp(head->item->psz_uri, mrl) == 0;
        locks->unlock(&head->item->lock);
    }
    libvlc_free(mrl);
    return same ? head->item : nullptr;
}

void copyProgramme(const vlc_epg_t* epg, GuideProgramme* to) {
    to->name = streamTextCopy(epg->psz_name);
    if (epg->i_event > 0) {
        to->events = static_cast<GuideEvent*>(std::calloc(epg->i_event, sizeof(GuideEvent)));
        if (to->events != nullptr) {
            to->eventCount = static_cast<int32_t>(epg->i_event);
            for (size_t e = 0; e < epg->i_event; ++e) copyEvent(epg->pp_event[e], &to->events[e]);
        }
    }
    if (epg->p_current != nullptr) {
        to->current = static_cast<GuideEvent*>(std::calloc(1, sizeof(GuideEvent)));
        if (to->current != nullptr) copyEvent(epg->p_current, to->current);
    }
}
}  // namespace

void inputItemForget(libvlc_media_t* media) {
#ifdef QUORBEL_TSAN
    if (media == nullptr || coreLocks() == nullptr) return;
    tsanForget(itemOf(media), sizeof(input_item_t));
#else
    (void)media;
#endif
}

GuideProgramme* readGuide(PlayerSession* player, int32_t* count) {
    *count = 0;
    PlayerLock lock(player);
    const CoreLocks* locks = coreLocks();
    if (player->media == nullptr || locks == nullptr) return nullptr;
    input_item_t* item = itemOf(player->media);
    if (item == nullptr) return nullptr;
    GuideProgramme* list = nullptr;
    locks->lock(&item->lock);
    if (TsanQuiet quiet; item->i_epg > 0) {
        list = static_cast<GuideProgramme*>(
            std::calloc(static_cast<size_t>(item->i_epg), sizeof(GuideProgramme)));
        if (list != nullptr) {
            *count = item->i_epg;
            for (int i = 0; i < item->i_epg; ++i) copyProgramme(item->pp_epg[i], &list[i]);
        }
    }
    locks->unlock(&item->lock);
    return list;
}
