#include "platform/file_places.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

#ifndef QUORBEL_SHARE_FROM_BIN
#define QUORBEL_SHARE_FROM_BIN "../share/quorbel"
#endif

namespace {

constexpr const char* kPortableNames[kFileKindCount] = {
    "qrbskin/data/config.cfg",  // kFileSettings
    "qrbplaylist.m3u8",         // kFileLibrary
    "qrbskin/data/resume.cfg",  // kFileResume
    "qrbskin/data/rc.def",      // kFileTrack
};

bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

bool isFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string join(const std::string& folder, const char* name) {
    if (folder.empty() || folder == "/") return folder + name;
    return folder + "/" + name;
}

std::string parentOf(const std::string& dir) {
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : dir.substr(0, slash);
}

std::string canonical(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return "";
    std::string out = real;
    std::free(real);
    return out;
}

// The first of the folder and its parents that holds qrbskin/.
std::string treeHoldingSkins(std::string dir) {
    for (; !dir.empty(); dir = parentOf(dir)) {
        if (isFolder(join(dir, "qrbskin"))) return dir;
        if (dir == "/") break;
    }
    return "";
}

std::string homeFolder(const FilePlacesInput& input) {
    if (isSet(input.home) && input.home[0] == '/') return input.home;
    // A service started without HOME still has a home in the user database.
    if (const passwd* pw = getpwuid(getuid()))
        if (isSet(pw->pw_dir) && pw->pw_dir[0] == '/') return pw->pw_dir;
    return "/";
}

// An XDG base directory: the variable when it holds an absolute path, else
// the default under the home folder (a relative value is to be ignored).
std::string baseFolder(const char* value, const std::string& home, const char* fallback) {
    if (isSet(value) && value[0] == '/') return value;
    return join(home, fallback);
}

// libvlc keeps the cover art it fetches in its own cache folder, which
// follows XDG_CACHE_HOME whatever the layout.
std::string artCache(const FilePlacesInput& input) {
    return join(baseFolder(input.cacheHome, homeFolder(input), ".cache"), "vlc/art/");
}

FilePlaces portable(const FilePlacesInput& input, const std::string& tree) {
    FilePlaces places;
    places.artCache = artCache(input);
    places.layout = kLayoutPortable;
    places.workFolder = tree;
    for (int k = 0; k < kFileKindCount; ++k) places.files[k] = kPortableNames[k];
    places.skinRoots[0] = "qrbskin";
    places.dataFolder = "qrbskin/data/";
    places.writeFolders[0] = "qrbskin/data";
    return places;
}

// share: the folder holding the shipped qrbskin/, empty when there is none.
FilePlaces installed(const FilePlacesInput& input, const std::string& share) {
    const std::string home = homeFolder(input);
    const std::string config = join(baseFolder(input.configHome, home, ".config"), "quorbel");
    const std::string data = join(baseFolder(input.dataHome, home, ".local/share"), "quorbel");
    const std::string state = join(baseFolder(input.stateHome, home, ".local/state"), "quorbel");
    const std::string userSkins = join(data, "qrbskin");
    const std::string sharedSkins = share.empty() ? "" : join(share, "qrbskin");

    FilePlaces places;
    places.artCache = artCache(input);
    places.layout = kLayoutInstalled;
    places.workFolder = data;
    places.files[kFileSettings] = join(config, "config.cfg");
    places.files[kFileLibrary] = join(data, kPortableNames[kFileLibrary]);
    places.files[kFileResume] = join(state, "resume.cfg");
    // The user's own track, like a skin of their own, wins over the shipped one.
    const std::string userTrack = join(userSkins, "data/rc.def");
    places.files[kFileTrack] =
        isFile(userTrack) || sharedSkins.empty() ? userTrack : join(sharedSkins, "data/rc.def");
    // Relative, as the data folder is the working directory: image paths
    // stay short whatever the home folder's length.
    places.skinRoots[0] = "qrbskin";
    places.skinRoots[1] = sharedSkins;
    places.dataFolder = sharedSkins.empty() ? join(userSkins, "data/") : join(sharedSkins, "data/");
    places.writeFolders[0] = config;
    places.writeFolders[1] = data;
    places.writeFolders[2] = state;
    return places;
}

bool makeFolders(const std::string& path) {
    if (path.empty() || isFolder(path)) return true;
    const std::string parent = parentOf(path);
    if (!parent.empty() && parent != path && !makeFolders(parent)) return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

const char* readEnv(const char* name) {
    return std::getenv(name);
}

}  // namespace

FilePlacesInput filePlacesInputRead() {
    FilePlacesInput input;
    input.quorbelHome = readEnv("QUORBEL_HOME");
    input.home = readEnv("HOME");
    input.configHome = readEnv("XDG_CONFIG_HOME");
    input.dataHome = readEnv("XDG_DATA_HOME");
    input.stateHome = readEnv("XDG_STATE_HOME");
    input.cacheHome = readEnv("XDG_CACHE_HOME");
    input.executableFolder = platExecutableFolder();
    input.shareFromExecutable = QUORBEL_SHARE_FROM_BIN;
    return input;
}

FilePlaces filePlacesFind(const FilePlacesInput& input) {
    if (isSet(input.quorbelHome)) {
        // Absolute, so that the answer stays right after the chdir.
        const std::string chosen = canonical(input.quorbelHome);
        if (isFolder(join(chosen, "qrbskin"))) return portable(input, chosen);
    }
    const std::string tree = treeHoldingSkins(input.executableFolder);
    if (!tree.empty()) {
        // A tree whose data folder cannot be written (a copy on read-only
        // media, a system folder) lends its skins and keeps the files in XDG.
        if (access(join(tree, "qrbskin/data").c_str(), W_OK) == 0 &&
            isFolder(join(tree, "qrbskin/data")))
            return portable(input, tree);
        return installed(input, tree);
    }
    std::string share;
    if (!input.executableFolder.empty() && isSet(input.shareFromExecutable)) {
        const std::string from = input.shareFromExecutable[0] == '/'
                                     ? std::string(input.shareFromExecutable)
                                     : join(input.executableFolder, input.shareFromExecutable);
        share = canonical(from);
        if (!isFolder(join(share, "qrbskin"))) share.clear();
    }
    return installed(input, share);
}

const char* filePlacesPortableName(FileKind kind) {
    return kind >= 0 && kind < kFileKindCount ? kPortableNames[kind] : "";
}

int filePlacesEnter(const FilePlaces& places) {
    int ok = 1;
    // A portable tree's folders are relative to it: enter it first.
    if (places.layout == kLayoutPortable && chdir(places.workFolder.c_str()) != 0) {
        std::fprintf(stderr, "quorbel: cannot enter %s: %s\n", places.workFolder.c_str(),
                     std::strerror(errno));
        ok = 0;
    }
    for (const std::string& folder : places.writeFolders) {
        if (makeFolders(folder)) continue;
        std::fprintf(stderr,
                     "quorbel: cannot make the folder %s: %s; what goes there is not saved\n",
                     folder.c_str(), std::strerror(errno));
        ok = 0;
    }
    if (places.layout == kLayoutInstalled && chdir(places.workFolder.c_str()) != 0) {
        std::fprintf(stderr, "quorbel: cannot enter %s: %s\n", places.workFolder.c_str(),
                     std::strerror(errno));
        ok = 0;
    }
    return ok;
}

std::string filePlacesDescribe(const FilePlaces& places) {
    // Relative names are shown with the folder they are in.
    auto shown = [&](const std::string& path) {
        return path.empty() || path[0] == '/' ? path : join(places.workFolder, path.c_str());
    };
    std::string out;
    auto line = [&](const char* what, const std::string& path, const char* note) {
        char text[PATH_MAX + 128];
        std::snprintf(text, sizeof text, "  %-10s %s%s\n", what, path.c_str(), note);
        out += text;
    };
    line("settings", shown(places.files[kFileSettings]), "");
    line("library", shown(places.files[kFileLibrary]), "");
    line("saves", places.workFolder, " (playlist saves and qrb_snapshot.png)");
    line("resume", shown(places.files[kFileResume]), "");
    std::string skins;
    for (const std::string& root : places.skinRoots) {
        if (root.empty()) continue;
        if (!skins.empty()) skins += ", then ";
        skins += shown(root) + "/";
    }
    line("skins", skins, "");
    line("ride track", shown(places.files[kFileTrack]), "");
    line("artwork", places.artCache, " (libvlc's cache of fetched cover art)");
    return out;
}
