// The eleven sort orders of the browser tree. Directories and files of a
// node are sorted separately; orders by size and type leave directories as
// listed.
#include <algorithm>
#include <cstring>

#include "playlist/fs_model.h"
#include "playlist/text.h"

namespace {

// The label falls back to the plain name, so a directory without a display name still sorts by
// text. The reference points into the node and no string is copied per comparison.
const std::string& dirLabel(const FsNode* n) {
    return n->displayName.empty() ? n->name : n->displayName;
}

// The extension from the last "."; a name without one has the empty
// extension, which keeps the order strict (such names gather first when
// ascending) instead of comparing equal to every other name.
const char* extensionOf(const std::string& name) {
    // Only the last dot counts: "a.tar.gz" gives ".gz", and ".profile" gives the whole name. The
    // pointer lies inside the string and lasts only as long as that string is unchanged.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.c_str() + dot;
}

template <typename T, typename Less>
void sortList(std::vector<T*>& v, bool descending, Less less) {
    // Descending swaps the arguments instead of negating the result. A negated less would be true
    // for equal elements, which breaks the strict order std::sort requires. Ties may land in any
    // order, since std::sort is not stable.
    if (descending)
        std::sort(v.begin(), v.end(), [&](const T* a, const T* b) { return less(b, a); });
    else
        std::sort(v.begin(), v.end(), less);
}

bool fileNameLess(const FsEntry* a, const FsEntry* b) {
    return textCompareFold(a->name.c_str(), b->name.c_str()) < 0;
}
bool dirNameLess(const FsNode* a, const FsNode* b) {
    return textCompareFold(dirLabel(a).c_str(), dirLabel(b).c_str()) < 0;
}
template <typename T>
bool modifiedLess(const T* a, const T* b) {
    return a->modified < b->modified;
}
template <typename T>
bool createdLess(const T* a, const T* b) {
    return a->created < b->created;
}
bool sizeLess(const FsEntry* a, const FsEntry* b) {
    return a->size < b->size;
}
bool typeLess(const FsEntry* a, const FsEntry* b) {
    return textCompareFold(extensionOf(a->name), extensionOf(b->name)) < 0;
}

void sortNone(FsNode*) {}
void sortNameA(FsNode* n) {
    sortList(n->files, false, fileNameLess);
    sortList(n->dirs, false, dirNameLess);
}
void sortNameD(FsNode* n) {
    sortList(n->files, true, fileNameLess);
    sortList(n->dirs, true, dirNameLess);
}
void sortModifiedA(FsNode* n) {
    sortList(n->files, false, modifiedLess<FsEntry>);
    sortList(n->dirs, false, modifiedLess<FsNode>);
}
void sortModifiedD(FsNode* n) {
    sortList(n->files, true, modifiedLess<FsEntry>);
    sortList(n->dirs, true, modifiedLess<FsNode>);
}
void sortCreatedA(FsNode* n) {
    sortList(n->files, false, createdLess<FsEntry>);
    sortList(n->dirs, false, createdLess<FsNode>);
}
void sortCreatedD(FsNode* n) {
    sortList(n->files, true, createdLess<FsEntry>);
    sortList(n->dirs, true, createdLess<FsNode>);
}
void sortSizeA(FsNode* n) {
    sortList(n->files, false, sizeLess);
}
void sortSizeD(FsNode* n) {
    sortList(n->files, true, sizeLess);
}
void sortTypeA(FsNode* n) {
    sortList(n->files, false, typeLess);
}
void sortTypeD(FsNode* n) {
    sortList(n->files, true, typeLess);
}

// The position is the FsSortId value, so both lists must change together: kSortSizeD is 8 and
// entry 8 is sortSizeD.
constexpr FsSortFn kSorts[kSortCount] = {sortNone,      sortNameA,    sortNameD,    sortModifiedA,
                                         sortModifiedD, sortCreatedA, sortCreatedD, sortSizeA,
                                         sortSizeD,     sortTypeA,    sortTypeD};

}  // namespace

// The caller's table needs room for kSortCount pointers.
void fsFillSortTable(FsSortFn* table) {
    for (int i = 0; i < kSortCount; ++i) table[i] = kSorts[i];
}

void setSort(BrowserModel* model, int sortId) {
    // An id such as -1 or 11 becomes kSortNone before it is used as an index.
    if (sortId < 0 || sortId >= kSortCount) sortId = kSortNone;
    model->sortId = sortId;
    // A null entry in the model's table falls back to the built-in order. Nothing is reordered
    // here; that takes a sortTree call.
    model->sortFn = model->sortTable[sortId] ? model->sortTable[sortId] : kSorts[sortId];
}

// Sorts a node before its subdirectories, each call touching only its own node's lists, so the
// loop's vector stays put during the recursion.
void sortTree(BrowserModel* model, FsNode* node) {
    if (!node || !model->sortFn) return;
    model->sortFn(node);
    for (FsNode* d : node->dirs) sortTree(model, d);
}
