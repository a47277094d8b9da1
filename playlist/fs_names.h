// The browser's file filters and sort orders: their ids, counts and the
// words the settings file names them by. The one table of these names.
#pragma once

enum FsFilterId {
    kFilterAudio = 0,
    kFilterVideo = 1,
    kFilterPlaylists = 2,
    kFilterImage = 3,
    kFilterMedia = 4,
    kFilterAll = 5,
    kFilterCount = 6,
};

enum FsSortId {
    kSortNone = 0,
    kSortNameA,
    kSortNameD,
    kSortModifiedA,
    kSortModifiedD,
    kSortCreatedA,
    kSortCreatedD,
    kSortSizeA,
    kSortSizeD,
    kSortTypeA,
    kSortTypeD,
    kSortCount,
};

/** The words of the filters and sorts, indexed by id, as the settings file
 *  writes them. */
extern const char* const kFsFilterWords[kFilterCount];
extern const char* const kFsSortWords[kSortCount];
