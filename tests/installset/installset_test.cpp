// The default install set: file lists from the game folder, and a database the library reads.
#include <gtest/gtest.h>

#include <string>

#include "VRK/archive.h"
#include "VRK/archstream.h"
#include "tests/support/scratch.h"
#include "tools/installset/installset.h"

namespace {

// The s= line is the sum of the listed sizes: 10 + 5 + 100 = 115. MAPS gets one d= line although
// two files lie under it, and it precedes MAPS\SUB. Only the path containing a space is quoted.
// With true as the second argument, files in folders drop out, leaving 100.
TEST(InstallSet, FileListsNameFoldersBeforeTheirFiles) {
    std::vector<InstallSetFile> files = {{"MAPS\\WORLD 1.WRL", 10}, {"MAPS\\SUB\\X.DAT", 5}, {"qel2", 100}};
    EXPECT_EQ(installSetFileList(files, false),
              "; generated install list\r\ns=115\r\nd=MAPS\r\nd=MAPS\\SUB\r\n"
              "f=\"GAME\\MAPS\\WORLD 1.WRL\" \"MAPS\\WORLD 1.WRL\"\r\nf=GAME\\MAPS\\SUB\\X.DAT MAPS\\SUB\\X.DAT\r\n"
              "f=GAME\\qel2 qel2\r\n");
    EXPECT_EQ(installSetFileList(files, true), "; generated install list\r\ns=100\r\nf=GAME\\qel2 qel2\r\n");
}

// Most keys start with a line break, so they match only at the beginning of a line after the
// first. The InstallDX key also requires Version to be the first entry of its section.
TEST(InstallSet, ScriptHoldsTheTextsTheInstallerShows) {
    std::string script = installSetScript();
    for (const char* key : {"\r\nMsgError=", "\r\nDriveListEntry=%c:", "\r\nErrFindUninstLog=", "\r\nInstallTypes=",
                            "\r\nSupportNT=yes", "\r\n[InstallDX]\r\nVersion=", "\r\nFullName=Typical (%.1f MB)"})
        EXPECT_NE(script.find(key), std::string::npos) << key;
}

// The map has 3 bytes and the program 7, which gives the 10 added to the read-me's size. The first
// line read is the list's comment, so the second read overwrites it with the s= line.
TEST(InstallSet, WritesADatabaseTheLibraryReads) {
    ScratchDir dir;
    dir.write("game/maps/world1.wrl", "map");
    dir.write("prog", "program");
    ASSERT_TRUE(installSetWrite(dir.path() + "/media", dir.path() + "/game", dir.path() + "/prog", {}));
    EXPECT_EQ(dir.read("media/GAME/maps/world1.wrl"), "map");
    EXPECT_EQ(dir.read("media/GAME/prog"), "program");
    ASSERT_NE(archiveOpen((dir.path() + "/media/setup.dat").c_str(), nullptr, nullptr), kArchiveNoHandle);
    ArchiveStream* s = archiveOpenFile("typical.lst", "rt");
    ASSERT_NE(s, nullptr);
    char line[64];
    ASSERT_NE(archiveGetLine(line, sizeof line, s), nullptr);
    ASSERT_NE(archiveGetLine(line, sizeof line, s), nullptr);
    EXPECT_EQ(line, "s=" + std::to_string(10 + installSetReadme().size()) + "\n");  // with the read-me
    archiveCloseFile(s);
    EXPECT_NE(archiveOpenFile("LANGUAGE.INI", "rt"), nullptr);
    archiveCloseAll();
}

}  // namespace
