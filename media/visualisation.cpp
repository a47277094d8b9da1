/*
 * Turns a visualisation number into "name=value" options and writes them as variables on
 * libvlccore's object behind the player's instance. visualApply drives it: visualOptions builds
 * the list, coreApi supplies the core functions, and applyItem converts each option into a typed
 * variable. The module name is cleared first and set again last, after its settings. Without
 * usable core functions or an instance, nothing is written and the result only tells whether a
 * visualisation was wanted.
 */
#include "media/visualisation.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/vlc_ops.h"

namespace {

// The row index is the visualisation number, and row 0 stands for none. Slots a row leaves out are
// null. The "audio-filter" item must come first in a row, because visualApply takes the module
// name from item 0.
const char* const kVisualTable[][kVisualMaxOptions] = {
    {},
    {"audio-filter=visual", "effect-list=vumeter"},
    {"audio-filter=visual", "effect-list=spectrometer", "spect-radius=42", "spect-sections=3",
     "spect-separ=1", "spect-amp=8", "spect-peak-width=61", "spect-peak-height=1"},
    {"audio-filter=visual", "effect-list=spectrometer", "spect-radius=100", "spect-sections=5",
     "spect-separ=0", "spect-amp=2", "spect-peak-width=12", "spect-peak-height=50"},
    {"audio-filter=visual", "effect-list=spectrum"},
    {"audio-filter=visual", "effect-list=scope"},
};
constexpr int kVisualTableCount = sizeof kVisualTable / sizeof kVisualTable[0];
// These numbers continue after the table's six rows, 0 to 5. visualOptions tests the table first,
// so a seventh row would hide number 6.
constexpr int kGoomFirst = 6, kGoomLast = 8;
const char* const kGoomSizes[3][2] = {{"320", "240"}, {"224", "168"}, {"160", "90"}};

// --- libvlccore -------------------------------------------------------------
// The core's variables are not part of libvlc's interface. They are reached
// through libvlccore's exported functions, looked up at run time, on the core
// object that a libvlc 3 instance record holds as its first member.

// Layout of the core's vlc_value_t (a union of eight bytes).
union CoreValue {
    int64_t i_int;
    bool b_bool;
    float f_float;
    char* psz_string;
    void* p_address;
    void* p_list;
    struct {
        int32_t x, y;
    } coords;
};
// The union is passed by value to functions reached through dlsym, where the compiler cannot check
// that both sides agree on its size.
static_assert(sizeof(CoreValue) == 8, "core value layout");

constexpr int kVarInteger = 0x0030;
constexpr int kVarString = 0x0040;

struct CoreApi {
    int (*varCreate)(void* object, const char* name, int type);
    int (*varSetChecked)(void* object, const char* name, int type, CoreValue value);
    bool (*moduleExists)(const char* name);
    bool usable;
};

// The lookup runs once, at the first call, and its result is kept for the whole process. Any
// version text not starting with "3." returns early with `usable` false, since the object layout
// and signatures relied on here are those of libvlc 3.
const CoreApi& coreApi() {
    static const CoreApi api = [] {
        CoreApi a{};
        if (std::strncmp(vlcVersion(), "3.", 2) != 0) return a;
        a.varCreate = reinterpret_cast<decltype(a.varCreate)>(dlsym(RTLD_DEFAULT, "var_Create"));
        a.varSetChecked =
            reinterpret_cast<decltype(a.varSetChecked)>(dlsym(RTLD_DEFAULT, "var_SetChecked"));
        a.moduleExists =
            reinterpret_cast<decltype(a.moduleExists)>(dlsym(RTLD_DEFAULT, "module_exists"));
        a.usable =
            a.varCreate != nullptr && a.varSetChecked != nullptr && a.moduleExists != nullptr;
        if (!a.usable) std::fprintf(stderr, "quorbel: libvlccore not found: no visualisations\n");
        return a;
    }();
    return api;
}

void* coreObject(PlayerSession* player) {
    if (player->instance == nullptr) return nullptr;
    return *reinterpret_cast<void**>(player->instance);
}

// The variable is created first because setting one needs it to exist on the object.
void setString(const CoreApi& api, void* object, const char* name, const char* text) {
    api.varCreate(object, name, kVarString);
    CoreValue value{};
    value.psz_string = const_cast<char*>(text);
    api.varSetChecked(object, name, kVarString, value);
}

void setInteger(const CoreApi& api, void* object, const char* name, int64_t number) {
    api.varCreate(object, name, kVarInteger);
    CoreValue value{};
    value.i_int = number;
    api.varSetChecked(object, name, kVarInteger, value);
}

// One "name=value" item of the option table as a core variable. The media
// option "audio-filter" names the visualisation module, which the core calls
// "audio-visual"; "effect-list" is text; every other item is a number.
void applyItem(const CoreApi& api, void* object, const char* item) {
    // For "spect-radius=42" the name is the 12 characters before the sign and the value is 42. An
    // item without a sign, with an empty name or with a name of 64 characters or more is skipped,
    // which keeps room for the terminator.
    const char* equals = std::strchr(item, '=');
    if (equals == nullptr) return;
    char name[64];
    const size_t length = static_cast<size_t>(equals - item);
    if (length == 0 || length >= sizeof name) return;
    std::memcpy(name, item, length);
    name[length] = '\0';
    const char* value = equals + 1;
    if (std::strcmp(name, "audio-filter") == 0)
        setString(api, object, "audio-visual", value);
    else if (std::strcmp(name, "effect-list") == 0)
        setString(api, object, name, value);
    else
        setInteger(api, object, name, std::strtoll(value, nullptr, 10));
}

}  // namespace

// Numbers outside 1 to 8 leave the zeroed record, so a count of 0 means no visualisation.
void visualOptions(int visual, VisualOptions* out) {
    std::memset(out, 0, sizeof *out);
    if (visual >= 1 && visual < kVisualTableCount) {
        for (const char* item : kVisualTable[visual])
            if (item != nullptr) out->items[out->count++] = item;
    } else if (visual >= kGoomFirst && visual <= kGoomLast) {
        // Number 7 picks entry 1 and gives "goom-width=224" and "goom-height=168". Items 1 and 2
        // point into `out` itself, so a copy of the record would still refer to the original's
        // buffers.
        const char* const* size = kGoomSizes[visual - kGoomFirst];
        std::snprintf(out->goomWidth, sizeof out->goomWidth, "goom-width=%s", size[0]);
        std::snprintf(out->goomHeight, sizeof out->goomHeight, "goom-height=%s", size[1]);
        out->items[0] = "audio-filter=goom";
        out->items[1] = out->goomWidth;
        out->items[2] = out->goomHeight;
        out->count = 3;
    }
}

VisualResult visualApply(PlayerSession* player, int visual, int audioOnly, int width, int height) {
    VisualOptions options;
    // Anything but audio-only playback is treated as number 0, whatever visualisation is chosen.
    visualOptions(audioOnly ? visual : 0, &options);
    const CoreApi& api = coreApi();
    void* object = coreObject(player);
    if (!api.usable || object == nullptr)
        return options.count > 0 ? kVisualUnavailable : kVisualNone;

    // Every player starts from "no visualisation"; only a module that exists
    // is named, so a missing one leaves the sound playing without a picture.
    setString(api, object, "audio-visual", "");
    if (options.count == 0) return kVisualNone;
    // Skipping the prefix leaves the bare module name, such as "goom" from "audio-filter=goom".
    const char* module = options.items[0] + std::strlen("audio-filter=");
    if (!api.moduleExists(module)) return kVisualUnavailable;
    setInteger(api, object, "effect-width", width);
    setInteger(api, object, "effect-height", height);
    // Item 0 is left for last, so the settings are already in place when the module is named.
    for (int i = 1; i < options.count; ++i) applyItem(api, object, options.items[i]);
    applyItem(api, object, options.items[0]);
    return kVisualOn;
}
