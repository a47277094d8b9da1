// Helpers shared by the files of the file system model.
#pragma once

#include <string>

#include "playlist/fs_model.h"

/** Fills the model's table of the eleven sort routines. */
void fsFillSortTable(FsSortFn* table);
/** a + "/" + b without doubling the separator; b alone when a is empty. */
std::string fsJoin(const std::string& a, const std::string& b);
/** Number of UTF-8 characters of s. */
size_t fsCharCount(const std::string& s);
/** Cuts s to at most n characters. */
void fsCutChars(std::string* s, size_t n);
/** Opens a directory as openEntry does, with or without the DVD test. */
FsOpenResult fsOpenDirectory(BrowserModel* model, FsNode* node, bool detectDvd);
