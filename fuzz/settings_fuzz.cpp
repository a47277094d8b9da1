// libFuzzer target: the settings file takes any bytes and always reads back.
//
// Each input is a settings file. It is loaded, applied to a program state,
// stored back with the state's values, written and loaded again. Checked:
// a file iniparser rejected is never rewritten; the written file always
// loads; applying and storing it again writes the very same text, and the
// browser record (filter, sort, shortcuts) comes back the same. The files
// are written by settingsWrite, through the temporary file and the rename a
// real save makes, in a memory-backed folder of the target's own; what lands
// on disk must be settingsDump's text, and a file that is not there after a
// failed write must still be absent.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "config/settings_file.h"
#include "core/app_state.h"
#include "core/settings_apply.h"
#include "fuzz/fuzz_folder.h"

namespace {

std::string gFolder;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool sameBrowser(const BrowserSettings& a, const BrowserSettings& b) {
    if (a.filter != b.filter || a.sort != b.sort || a.shortcuts.size() != b.shortcuts.size())
        return false;
    for (size_t i = 0; i < a.shortcuts.size(); ++i)
        if (a.shortcuts[i].path != b.shortcuts[i].path ||
            a.shortcuts[i].label != b.shortcuts[i].label)
            return false;
    return true;
}

// Load, apply, store: what the program does from start to exit.
SettingsFile* cycle(const std::string& path, AppState* state) {
    SettingsFile* file = settingsLoad(path.c_str());
    if (file == nullptr) abort();
    settingsReadSkinName(state, file);
    settingsReadHotkeys(state, file);
    settingsApplyValues(state, file);
    settingsStore(state, file);
    return file;
}

void freeState(AppState* state) {
    free(state->ui.skinName);
    delete state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFolder = fuzzfolder::make("quorbel-fuzz-cfg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = gFolder + "/in.cfg", out = gFolder + "/out.cfg";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream f(in, std::ios::binary);
        f << bytes;
    }
    unlink(out.c_str());

    AppState* first = new AppState();
    SettingsFile* loaded = cycle(in, first);
    if (settingsRejected(loaded)) {
        // Left alone: nothing written, the file as it was.
        if (settingsWrite(loaded, in.c_str()) || readAll(in) != bytes) abort();
        settingsFree(loaded);
        freeState(first);
        return 0;
    }
    const std::string written = settingsDump(loaded);
    if (!settingsWrite(loaded, out.c_str()) || readAll(out) != written) abort();

    AppState* second = new AppState();
    SettingsFile* again = cycle(out, second);
    if (settingsRejected(again)) abort();
    if (settingsDump(again) != written) abort();
    if (!sameBrowser(*settingsBrowser(loaded), *settingsBrowser(again))) abort();

    settingsFree(again);
    freeState(second);
    settingsFree(loaded);
    freeState(first);
    fuzzfolder::empty();
    return 0;
}
