// Helpers for the platform tests: temporary folders, environment overrides
// and running this test binary again as a separate process (a "probe").
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// In a namespace of their own: the whole-project test binary links every
// test folder's helpers together.
namespace plattest {

/** A fresh private folder under /tmp, removed with everything in it. */
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/** Sets (or with a null value unsets) one environment variable for the
 *  lifetime of the object. */
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

private:
    std::string name_;
    bool had_;
    std::string old_;
};

/** Points the runtime folder at a temporary base, so that tests never meet a
 *  running player or each other. */
struct TempRuntime {
    TempDir base;
    ScopedEnv env{"QUORBEL_RUNTIME_DIR", base.path().c_str()};
};

/** A started probe: another process running one platform operation. */
struct Probe {
    pid_t pid = -1;
    int outFd = -1;
};

using EnvList = std::vector<std::pair<std::string, const char*>>;  // null value: unset

/** Starts `exe` (default: this test binary) with QUORBEL_TEST_PROBE=`probe`
 *  and the current environment changed by `env`. */
Probe probeStart(const std::string& probe, const EnvList& env = {},
                 const std::string& exe = "/proc/self/exe");
/** Waits for the probe to end and returns what it printed ("" when it did
 *  not exit normally). */
std::string probeFinish(Probe p);
inline std::string probeRun(const std::string& probe, const EnvList& env = {},
                            const std::string& exe = "/proc/self/exe") {
    return probeFinish(probeStart(probe, env, exe));
}

}  // namespace plattest
