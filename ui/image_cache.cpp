#include "ui/image_cache.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ui/area_cache.h"
#include "ui/controls.h"

namespace {
constexpr int kStartCapacity = 16;

// The skin name comes from the settings file; it only ever names one folder
// under a skin root, so a name that would climb out of it (or into a subfolder)
// is not used. Nor is a skin that is not there (a typo, a name that is not
// UTF-8, a folder since removed): the default skin draws instead, with one
// message per name, so the panel never stays black.
bool plainFolderName(const char* name) {
    return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

constexpr const char* kSkinRoot = "qrbskin";
constexpr int kRootCount = static_cast<int>(sizeof(UiToolkit::skinRoots) / sizeof(const char*));

const char* skinRoot(const UiToolkit* ui, int i) {
    bool any = false;
    for (const char* root : ui->skinRoots) any = any || root != nullptr;
    if (!any) return i == 0 ? kSkinRoot : nullptr;
    return ui->skinRoots[i];
}

// The first root holding a folder of that name, or null.
const char* rootHoldingSkin(const UiToolkit* ui, const char* name) {
    for (int i = 0; i < kRootCount; ++i) {
        const char* root = skinRoot(ui, i);
        if (root == nullptr || root[0] == '\0') continue;
        char folder[kImagePathLimit];
        const int n = std::snprintf(folder, sizeof folder, "%s/%s", root, name);
        struct stat st;
        if (n > 0 && n < static_cast<int>(sizeof folder) && stat(folder, &st) == 0 &&
            S_ISDIR(st.st_mode))
            return root;
    }
    return nullptr;
}

void warnMissingSkin(const UiToolkit* ui, const char* name) {
    static std::mutex lock;
    static std::string warned;
    std::lock_guard<std::mutex> hold(lock);
    if (warned == name) return;
    warned = name;
    // Bytes that are not printable ASCII are shown escaped: the name may
    // not be text at all.
    std::string shown;
    for (const char* c = name; *c != '\0'; ++c) {
        const unsigned char b = static_cast<unsigned char>(*c);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02X", b);
        shown += escaped;
    }
    std::string roots;
    for (int i = 0; i < kRootCount; ++i) {
        const char* root = skinRoot(ui, i);
        if (root == nullptr || root[0] == '\0') continue;
        roots += roots.empty() ? "" : " or ";
        roots += std::string(root) + "/";
    }
    std::fprintf(stderr, "quorbel: skin '%s' not found in %s; using %s\n", shown.c_str(),
                 roots.c_str(), kDefaultSkinName);
}

struct SkinFolder {
    const char* root;  // null: no root holds even the default skin
    const char* name;
};

// What the last look for the skin found missing ("" when it was there),
// and what was said about it, so that it is said once.
std::mutex missingLock;
std::string missingFolder;
std::string missingSaid;

// A folder as the messages name it: under the one root, or with the roots
// it was looked for in.
std::string folderText(const UiToolkit* ui, const char* name) {
    std::string roots;
    int count = 0;
    const char* only = nullptr;
    for (int i = 0; i < kRootCount; ++i) {
        const char* root = skinRoot(ui, i);
        if (root == nullptr || root[0] == '\0') continue;
        roots += roots.empty() ? "" : " or ";
        roots += std::string(root) + "/";
        only = root;
        ++count;
    }
    if (count == 1) return std::string(only) + "/" + name;
    return std::string(name) + " (in " + roots + ")";
}

// No root holds even the default skin: said once, on standard error and,
// through uiMissingSkinFolder, on the panel; `chosen` is the skin the
// settings name when that is missing too.
void noteNoSkin(const UiToolkit* ui, const char* chosen) {
    const std::string folder = folderText(ui, kDefaultSkinName);
    const std::string message =
        (chosen != nullptr
             ? "the skin folders " + folderText(ui, chosen) + " and " + folder + " are missing"
             : "the skin folder " + folder + " is missing") +
        ": the panel has no images (reinstall the skin, or set general:skin)";
    std::lock_guard<std::mutex> hold(missingLock);
    missingFolder = folder;
    if (missingSaid == message) return;
    missingSaid = message;
    std::fprintf(stderr, "quorbel: %s\n", message.c_str());
}

void noteSkinFound() {
    std::lock_guard<std::mutex> hold(missingLock);
    missingFolder.clear();
}

SkinFolder skinFolder(const UiToolkit* ui) {
    const char* name = ui->skinName;
    const char* missing = nullptr;
    if (name != nullptr && name[0] != '\0' && std::strcmp(name, kDefaultSkinName) != 0) {
        const char* root = plainFolderName(name) ? rootHoldingSkin(ui, name) : nullptr;
        if (root != nullptr) {
            noteSkinFound();
            return {root, name};
        }
        missing = name;
    }
    const char* root = rootHoldingSkin(ui, kDefaultSkinName);
    if (root == nullptr) {
        // Nothing to draw with: said once, never once per image.
        noteNoSkin(ui, missing != nullptr && plainFolderName(missing) ? missing : nullptr);
        return {nullptr, kDefaultSkinName};
    }
    if (missing != nullptr) warnMissingSkin(ui, missing);
    noteSkinFound();
    return {root, kDefaultSkinName};
}
}  // namespace

bool uiMissingSkinFolder(char* buffer, size_t size) {
    std::lock_guard<std::mutex> hold(missingLock);
    if (buffer != nullptr && size > 0) std::snprintf(buffer, size, "%s", missingFolder.c_str());
    return !missingFolder.empty();
}

namespace {

ImageCacheEntry* freeEntry(ImageCache* cache) {
    for (int i = 0; i < cache->capacity; ++i) {
        if (cache->entries[i].id == 0) return &cache->entries[i];
    }
    // Full: double the capacity, keeping one spare entry beyond it. The
    // frames stay where they are, so pointers handed out remain valid.
    const int grown = cache->capacity * 2;
    void* bigger = std::realloc(cache->entries, sizeof(ImageCacheEntry) * (grown + 1));
    if (bigger == nullptr) return nullptr;
    cache->entries = static_cast<ImageCacheEntry*>(bigger);
    std::memset(&cache->entries[cache->capacity + 1], 0,
                sizeof(ImageCacheEntry) * (grown - cache->capacity));
    ImageCacheEntry* first = &cache->entries[cache->capacity];
    cache->capacity = grown;
    return first;
}

ImageId nextId(const ImageCache* cache) {
    ImageId largest = 0;
    for (int i = 0; i <= cache->capacity; ++i) {
        if (cache->entries[i].id > largest) largest = cache->entries[i].id;
    }
    return largest + 1;
}
}  // namespace

ImageCache* createImageCache(int capacity) {
    if (capacity < 1) return nullptr;
    ImageCache* cache = static_cast<ImageCache*>(std::calloc(1, sizeof(ImageCache)));
    if (cache == nullptr) return nullptr;
    cache->entries =
        static_cast<ImageCacheEntry*>(std::calloc(capacity + 1, sizeof(ImageCacheEntry)));
    if (cache->entries == nullptr) {
        std::free(cache);
        return nullptr;
    }
    cache->capacity = capacity;
    return cache;
}

void destroyImageCache(ImageCache* cache) {
    if (cache == nullptr) return;
    for (int i = 0; i <= cache->capacity; ++i) {
        ImageCacheEntry& entry = cache->entries[i];
        if (entry.id == 0) continue;
        lDeleteFrame(entry.frame);
        entry.frame = nullptr;
        entry.id = 0;
    }
    std::free(cache->entries);
    std::free(cache);
}

bool imagePath(const UiToolkit* ui, const char* fileName, char* buf, int size) {
    const SkinFolder skin = skinFolder(ui);
    if (skin.root == nullptr) return false;
    int n = std::snprintf(buf, size, "%s/%s/%s", skin.root, skin.name, fileName);
    return n >= 0 && n <= kImagePathLimit && n < size;
}

Frame* addImage(UiToolkit* ui, const char* fileName, int format, ImageId* outId) {
    if (outId != nullptr) *outId = 0;
    ImageCache* cache = ui->imageCache;
    if (cache == nullptr || fileName == nullptr) return nullptr;
    ImageCacheEntry* entry = freeEntry(cache);
    if (entry == nullptr) return nullptr;

    char path[kImagePathLimit + 2];
    Frame* frame = nullptr;
    if (imagePath(ui, fileName, path, sizeof path))
        frame = lNewImage(ui->host.display(ui->host.context), path, format);
    if (frame == nullptr) return nullptr;  // the entry stays free for the next add

    std::snprintf(entry->name, sizeof entry->name, "%.260s", fileName);
    entry->format = format;
    entry->id = nextId(cache);
    entry->frame = frame;
    if (outId != nullptr) *outId = entry->id;
    return frame;
}

Frame* findImage(UiToolkit* ui, ImageId id) {
    ImageCache* cache = ui->imageCache;
    if (cache == nullptr || id <= 0) return nullptr;
    for (int i = 0; i < cache->capacity; ++i) {
        if (cache->entries[i].id == id) return cache->entries[i].frame;
    }
    return nullptr;
}

int reloadAllImages(UiToolkit* ui) {
    ImageCache* cache = ui->imageCache;
    if (cache == nullptr) return 1;
    char path[kImagePathLimit + 2];
    for (int i = 0; i < cache->capacity; ++i) {
        ImageCacheEntry& entry = cache->entries[i];
        if (entry.id == 0 || !imagePath(ui, entry.name, path, sizeof path)) continue;
        // A file that no longer loads keeps its old pixels.
        lLoadImage(entry.frame, path);
    }
    // The frames kept their addresses but not their pixels: drawings kept
    // under those addresses are stale.
    ++ui->imageGeneration;
    for (ControlList* list : ui->controlLists) {
        if (list == nullptr) continue;
        for (int i = 0; i < list->count; ++i) areaCacheClear(list->controls[i].drawCache);
    }
    return 1;
}

Frame* loadSkinImage(UiToolkit* ui, const char* fileName, ImageId* outId) {
    Frame* frame = addImage(ui, fileName, kPixFormatArgb, outId);
    // Without a skin folder that was said once, not once per image.
    if (frame == nullptr && !uiMissingSkinFolder(nullptr, 0)) {
        std::printf("unable to load image '%s'\n", fileName);
        std::fflush(stdout);
    }
    return frame;
}

int uiStart(UiToolkit* ui) {
    ui->imageCache = createImageCache(kStartCapacity);
    return ui->imageCache != nullptr ? 1 : 0;
}

void uiStop(UiToolkit* ui) {
    destroyImageCache(ui->imageCache);
    ui->imageCache = nullptr;
}
