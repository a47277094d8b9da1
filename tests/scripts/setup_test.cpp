// What a fresh machine meets first: the install script and the build's
// configuration when packages are missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

// The script against stand-ins of the package tools: every package reads as
// missing, and each apt-get call is recorded instead of run.
TEST(InstallScript, WaitsForTheDpkgLockAndInstallsTheFontFaces) {
    TempDir bin;
    ASSERT_TRUE(bin.ok());
    const std::string calls = bin.file("calls");
    writeScript(bin.file("dpkg-query"), "exit 1\n");
    writeScript(bin.file("apt-get"), "echo \"$@\" >> " + calls + "\n");
    writeScript(bin.file("sudo"), "exec \"$@\"\n");
    TestProcess proc;
    ASSERT_TRUE(testProcessStart(&proc,
                                 {"/bin/bash", QUORBEL_SOURCE_DIR "/scripts/install-deps.sh"},
                                 {{"PATH", bin.path() + ":/usr/bin:/bin"}}, bin.file("out")));
    ASSERT_EQ(testProcessWait(&proc, 20000), 0) << testProcessOutput(proc);

    std::istringstream lines(readFile(calls));
    std::string line, install;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_NE(line.find("-o DPkg::Lock::Timeout="), std::string::npos) << line;
        if (line.find(" install ") != std::string::npos) install = line;
    }
    EXPECT_EQ(count, 2) << "update, then install";
    for (const char* face : {" fonts-dejavu-core", " fonts-dejavu-extra", " fonts-wqy-microhei"})
        EXPECT_NE(install.find(face), std::string::npos) << face << " in: " << install;
}

TEST(BuildConfiguration, AMissingLibraryNamesTheInstallScript) {
    TempDir build;
    ASSERT_TRUE(build.ok());
    TestProcess proc;
    // No pkg-config module can be found: the state of a machine without the
    // development packages.
    ASSERT_TRUE(
        testProcessStart(&proc, {"/usr/bin/cmake", "-S", QUORBEL_SOURCE_DIR, "-B", build.file("b")},
                         {{"PKG_CONFIG_LIBDIR", build.file("none")}}, build.file("out")));
    EXPECT_NE(testProcessWait(&proc, 60000), 0);
    const std::string out = testProcessOutput(proc);
    EXPECT_NE(out.find("scripts/install-deps.sh"), std::string::npos) << out;
    EXPECT_NE(out.find("sdl2"), std::string::npos) << out;
}

}  // namespace
