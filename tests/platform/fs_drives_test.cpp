// Drives from the mount table, special folders and the computer's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

TEST(FsDrives, RealFileSystemsWithLabels) {
    TempDir dir;
    // Stand-ins for device nodes and udev's label links.
    std::ofstream(dir.file("sda1")) << "";
    std::ofstream(dir.file("sdb1")) << "";
    mkdir(dir.file("by-label").c_str(), 0755);
    // The link name holds a literal backslash and "x20", the way udev writes a space. The mount
    // table below writes the same space as octal "\040", so both forms have to be decoded.
    symlink(dir.file("sdb1").c_str(), dir.file("by-label/USB\\x20STICK").c_str());
    // The ".." steps back out to the root, so the name still leads to the temporary file.
    std::string devA = "/dev/../" + dir.file("sda1");  // starts with /dev/ as devices do
    std::string devB = "/dev/../" + dir.file("sdb1");
    std::string table =
        "proc /proc proc rw 0 0\n"
        "overlay / overlay rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n" +
        devA + " /home ext4 rw 0 0\n" + devB + " /media/u/USB\\040STICK vfat rw 0 0\n" +
        "/dev/loop3 /snap/core squashfs ro 0 0\n"
        "/dev/sdc1 /mnt/old ext4 rw 0 0\n"
        "tmpfs /mnt/old tmpfs rw 0 0\n"  // hides the disk below it
        "garbage\n";
    std::vector<FsMount> got = fsParseMounts(table, dir.file("by-label").c_str());
    // The overlay on "/" and the two disks remain. Left out are proc, the tmpfs on /tmp, the
    // squashfs loop device, /mnt/old, whose last mount is a tmpfs, and the line with too few
    // fields.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].mountPoint, "/");
    EXPECT_EQ(got[1].mountPoint, "/home");
    // No link in by-label points to sda1, so its label is empty.
    EXPECT_EQ(got[1].label, "");
    EXPECT_EQ(got[2].mountPoint, "/media/u/USB STICK");
    EXPECT_EQ(got[2].label, "USB STICK");

    // This reads the mounts of the machine running the test, where only the root can be counted
    // on.
    std::vector<FsMount> live = fsListDrives();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live[0].mountPoint, "/");
}

TEST(FsFolders, UserDirsFile) {
    // Together the cases fix these rules: $HOME is expanded, a trailing slash is dropped, a folder
    // equal to the home folder or a relative path gives "", the name must match in full, and the
    // last of several lines wins.
    struct Case {
        const char* text;
        FsSpecialFolder which;
        const char* expected;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", kFsDocuments, "/home/u/Docs"},
        {"# comment\nXDG_DESKTOP_DIR=\"/data/desk/\"\n", kFsDesktop, "/data/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", kFsDesktop, ""},  // disabled
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", kFsDocuments, ""},
        {"XDG_DOCUMENTS_DIRX=\"/x\"\n", kFsDocuments, ""},
        {"XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", kFsDocuments, "/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsParseUserDir(c.text, c.which, "/home/u"), c.expected) << c.text;
}

TEST(FsFolders, SpecialFoldersFromTheEnvironment) {
    TempDir home;
    mkdir(home.file("Documents").c_str(), 0755);
    mkdir(home.file("Schreibtisch").c_str(), 0755);
    mkdir(home.file("cfg").c_str(), 0755);
    std::ofstream(home.file("cfg/user-dirs.dirs")) << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    // Copied into strings before the setenv calls, which may invalidate getenv's pointers.
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    const char* oldConfig = getenv("XDG_CONFIG_HOME");
    std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("cfg").c_str(), 1);
    // Up to the restore below only EXPECT checks are used: a failing ASSERT would return at once
    // and leave HOME pointing at a deleted folder for later tests.
    EXPECT_EQ(fsSpecialFolderPath(kFsDesktop), home.file("Schreibtisch"));
    // The user-dirs file names only the desktop, so this comes from the Documents folder in the
    // home directory.
    EXPECT_EQ(fsSpecialFolderPath(kFsDocuments), home.file("Documents"));  // the fallback
    rmdir(home.file("Documents").c_str());
    EXPECT_EQ(fsSpecialFolderPath(kFsDocuments), "");  // missing folders are left out
    setenv("HOME", oldHome.c_str(), 1);
    // Setting an empty string would not be the same as unsetting, so the null pointer from the
    // start decides.
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(fsComputerName().empty());
}

}  // namespace
