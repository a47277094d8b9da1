// Special folders (XDG user dirs) and the computer's name.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/fs.h"

namespace {

// Finds the documents and desktop folders from the user's settings and the environment, and reads
// the host name. The folder lookup takes the home folder from HOME, picks the user-dirs.dirs file
// to read and passes its text to the parser, which touches no files itself. When the parser yields
// nothing, a default name under home is tried, and the result is returned only if it is an
// existing directory.
std::string trimSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string homeFolder() {
    const char* home = getenv("HOME");
    return home && home[0] == '/' ? trimSlashes(home) : std::string();
}

}  // namespace

std::string fsParseUserDir(const std::string& text, FsSpecialFolder which,
                           const std::string& home) {
    const std::string key = which == kFsDocuments ? "XDG_DOCUMENTS_DIR" : "XDG_DESKTOP_DIR";
    std::istringstream lines(text);
    std::string line, found;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, key.size(), key) != 0) continue;
        size_t eq = start + key.size();
        // The equals sign must follow the key directly, so a longer name that merely begins with
        // the key is not taken for it.
        if (eq >= line.size() || line[eq] != '=') continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) {
            // Without a home folder the value cannot be expanded. Skipping the line keeps a usable
            // earlier assignment.
            if (home.empty()) continue;
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/') continue;
        found = trimSlashes(value);  // the last assignment wins, as in the shell
    }
    // "$HOME/" alone means the folder is disabled.
    if (!home.empty() && found == home) return {};
    return found;
}

std::string fsSpecialFolderPath(FsSpecialFolder which) {
    std::string home = homeFolder();
    const char* config = getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when absolute; a relative or empty value falls back to .config
    // under home.
    std::string file = config && config[0] == '/' ? std::string(config) + "/user-dirs.dirs"
                       : home.empty()             ? std::string()
                                                  : home + "/.config/user-dirs.dirs";
    std::string path;
    if (!file.empty()) {
        if (FILE* f = fopen(file.c_str(), "re")) {
            std::string text;
            char buf[1024];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            fclose(f);
            path = fsParseUserDir(text, which, home);
        }
    }
    if (path.empty() && !home.empty())
        path = home + (which == kFsDocuments ? "/Documents" : "/Desktop");
    // A path still empty here fails the directory test too, so the caller gets an empty string.
    return fsIsDirectory(path.c_str()) ? path : std::string();
}

std::string fsComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less is offered than the zeroed buffer holds, so the name stays terminated even if
    // it is cut short.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}
