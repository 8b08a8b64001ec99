// Shortcuts as desktop entries, programs started without a shell, command-line splitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sysdrives.h"
#include "platform/sysshell.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

TEST(SysShell, ShortcutBecomesADesktopEntry) {
    ScratchDir dir;
    sysShellSetApplicationsFolder((dir.path() + "/apps").c_str());
    SysShortcut s{"Quorvane", "/opt/My Games/qel2", "/opt/My Games", {"-x", "50%", "a\"b"}};
    std::string path = sysShellCreateShortcut("qel2-Quorvane Game", s);
    ASSERT_EQ(path, dir.path() + "/apps/qel2-Quorvane_Game.desktop");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Quorvane\n"
              "Exec=\"/opt/My Games/qel2\" -x 50%% \"a\\\\\"b\"\nPath=/opt/My Games\n"
              "Terminal=false\nCategories=Game;\n");
    sysShellSetApplicationsFolder(nullptr);
}

TEST(SysShell, SplitsCommandLinesAsWindowsProgramsDo) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"/x 12345", {"/x", "12345"}},
        {"  \"C:\\Program Files\\Q\"  -f\t", {"C:\\Program Files\\Q", "-f"}},
        {"a\"b c\"d \"\"", {"ab cd", ""}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sysShellSplitArguments(c.line), c.args) << c.line;
}

TEST(SysShell, SpawnsByPathAndWaits) {
    ScratchDir dir;
    std::string script = dir.path() + "/touch.sh";
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"$2\"\n";
    fs::permissions(script, fs::perms::owner_all);
    // The argument is not read by a shell: its semicolon stays text.
    EXPECT_TRUE(sysShellSpawn(script, {"a; rm -rf x", dir.path() + "/out.txt"}, true));
    std::ifstream in(dir.path() + "/out.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "a; rm -rf x");
    EXPECT_FALSE(sysShellSpawn(dir.path() + "/missing", {}, true));
}

TEST(SysShell, AdministratorMeansTheDrivePrefixIsWritable) {
    ScratchDir dir;
    sysDrivesSetPrefix((dir.path() + "/prefix").c_str());
    EXPECT_TRUE(sysShellIsAdministrator());
    sysDrivesSetPrefix(nullptr);
}

TEST(SysShell, ReportsItsOwnComponents) {
    EXPECT_TRUE(sysShellHasEntryPoint("ddraw.dll", "DirectDrawCreate"));
    EXPECT_FALSE(sysShellHasEntryPoint("DDRAW.DLL", "Other"));
    uint16_t v[4];
    EXPECT_TRUE(sysShellComponentVersion("DInput.dll", v));
    EXPECT_FALSE(sysShellComponentVersion("other.dll", v));
}

}  // namespace
