/*
 * Creates a uniquely named folder and deletes its whole tree on destruction.
 */
#include "support/temp_dir.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    // 0 keeps nftw walking even when an entry could not be removed.
    return 0;
}
}  // namespace

TempDir::TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorbel-test-XXXXXX";
    // mkdtemp fills in the X's in place, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path_ = name.data();
}

TempDir::~TempDir() {
    // Depth first and without following links: only our own files go.
    if (ok()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}
