// A temporary folder for one test, removed with everything in it when the
// TempDir goes out of scope. Each one has its own unique name, so tests
// running in parallel processes never share files.
#pragma once

#include <string>

class TempDir {
public:
    /** Creates "<TMPDIR or /tmp>/quorbel-test-XXXXXX"; ok() tells whether it worked. */
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !path_.empty(); }
    /** The folder, without a trailing slash (empty when creation failed). */
    const std::string& path() const { return path_; }
    /** The path of `name` inside the folder. */
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
