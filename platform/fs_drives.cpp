// Drives: the mounted real file systems, with labels from /dev/disk/by-label.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace {

// /proc/self/mounts escapes space, tab, newline and backslash as \ooo.
std::string unescapeOctal(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The first digit stops at 3 so that the value fits a byte: \377 is 3*64 + 7*8 + 7 = 255.
        // A space arrives as \040, which gives 4*8 = 32. Anything else after a backslash is copied
        // as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
            s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            // Skips the three digits, so a decoded backslash is not read again as the start of
            // another escape: \134040 becomes the four characters \040.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// udev writes unsafe characters of labels as \xHH.
std::string unescapeHex(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must exist and be hex, otherwise the backslash stays. \x20 gives 2*16 + 0 =
        // 32, a space.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hexDigit(s[i + 2]) >= 0 &&
            hexDigit(s[i + 3]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 2]) * 16 + hexDigit(s[i + 3]));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string realPath(const std::string& p) {
    char buf[PATH_MAX];
    // A path that does not resolve is returned unchanged, so the caller can still compare it as
    // plain text.
    return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

bool isRealDevice(const std::string& device, const std::string& type) {
    if (device.compare(0, 5, "/dev/") != 0) return false;
    if (device.compare(0, 9, "/dev/loop") == 0) return false;
    return type != "squashfs";
}

std::string labelOf(const std::string& device, const char* byLabelDir) {
    if (!byLabelDir) return {};
    DIR* dir = opendir(byLabelDir);
    if (!dir) return {};
    // Both sides are resolved before comparing, because the label entries are links and the mount
    // table may itself name the device through a link.
    std::string target = realPath(device), label;
    while (struct dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        if (realPath(std::string(byLabelDir) + "/" + d->d_name) == target) {
            label = unescapeHex(d->d_name);
            break;
        }
    }
    closedir(dir);
    return label;
}

std::string readFile(const char* path) {
    // Read in chunks until nothing comes, because files under /proc report a size of 0.
    FILE* f = fopen(path, "re");
    if (!f) return {};
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
}

}  // namespace

std::vector<FsMount> fsParseMounts(const std::string& table, const char* byLabelDir) {
    std::vector<FsMount> out;
    // The root goes in first and is never erased below, so it stays at index 0 and a table line
    // for "/" overwrites it in place.
    out.push_back({"/", "", "", ""});
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        // Splitting comes before unescaping: a space inside a mount point is still \040 here and
        // cannot break the field.
        if (!(fields >> device >> point >> type)) continue;
        device = unescapeOctal(device);
        point = unescapeOctal(point);
        if (point.empty() || point[0] != '/') continue;
        bool real = isRealDevice(device, type);
        // A later mount over the same point hides the earlier one.
        size_t known = 0;
        while (known < out.size() && out[known].mountPoint != point) ++known;
        // A real device takes over the slot of the mount it covers. For "/" a mount that is not
        // real clears device and type but keeps the entry; elsewhere, say a tmpfs over /mnt, the
        // covered drive is dropped.
        if (known < out.size()) {
            if (real || point == "/")
                out[known] = {point, real ? device : "", real ? type : "", ""};
            else
                out.erase(out.begin() + static_cast<long>(known));
            continue;
        }
        if (real) out.push_back({point, device, type, ""});
    }
    // Labels wait until the list is final, so no directory scan is spent on a mount that was later
    // covered.
    for (FsMount& m : out)
        if (!m.device.empty()) m.label = labelOf(m.device, byLabelDir);
    return out;
}

std::vector<FsMount> fsListDrives() {
    return fsParseMounts(readFile("/proc/self/mounts"), "/dev/disk/by-label");
}

std::string fsDriveLabel(const char* mountPoint) {
    if (!mountPoint) return {};
    for (const FsMount& m : fsListDrives())
        if (m.mountPoint == mountPoint) return m.label;
    return {};
}
