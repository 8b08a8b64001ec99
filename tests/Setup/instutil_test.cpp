// Install utilities: texts, macros, install types, drive lists, folders, paths, rollback.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Setup/instlog.h"
#include "Setup/instutil.h"
#include "Setup/setupmain.h"
#include "platform/sysdrives.h"
#include "platform/sysexit.h"
#include "tests/Setup/setupfixture.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives the same empty string as an empty file, so a comparison with
// expected text fails in both cases instead of stopping the test.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the lines strictly between the two markers. The end marker is tested before a line is
// stored and the begin marker after it, so neither marker ends up in the result; a text without a
// begin marker gives an empty list.
std::vector<std::string> logBody(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool body = false;
    while (std::getline(in, line)) {
        if (line == "-- Log End--") break;
        if (body) lines.push_back(line);
        if (line == "-- Log Begin --") body = true;
    }
    return lines;
}

TEST_F(SetupTest, StringsFallBackToTheirKeyAndUnescapeNewlines) {
    // The doubled backslash puts a backslash and an n into the script, while the single one ends
    // the script line. TwoLines is fetched twice because a second lookup must give the same
    // unescaped text as the first.
    script("[Strings]\nTwoLines=first\\nsecond\nEmpty=\n");
    EXPECT_STREQ(instGetString("TwoLines"), "first\nsecond");
    EXPECT_STREQ(instGetString("TwoLines"), "first\nsecond");
    EXPECT_STREQ(instGetString("Empty"), "Empty");
    EXPECT_STREQ(instGetString("Nowhere"), "Nowhere");
}

TEST_F(SetupTest, MacrosAreReplacedOnceAndQuotedWithSpaces) {
    struct Case {
        const char* dest;
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\QUORVANE", "%destdir%\\setup\\config.exe", "C:\\QUORVANE\\setup\\config.exe"},
        {"C:\\Program Files\\QUORVANE", "%destdir%", "\"C:\\Program Files\\QUORVANE\""},
        {"C:\\%destdir%", "%destdir% %destdir%", "C:\\%destdir% C:\\%destdir%"},
        {"C:\\%srcdir%", "%destdir%-%os%", "C:\\D:\\-WIN"},
    };
    std::strcpy(gSrcDir, "D:\\");
    for (const auto& c : cases) {
        std::strcpy(gDestDir, c.dest);
        char out[kInstPathBytes];
        ASSERT_EQ(instExpandMacros(out, c.source, sizeof out), 1) << c.source;
        EXPECT_STREQ(out, c.expected);
    }
    EXPECT_TRUE(sBoxes.empty());
}

TEST_F(SetupTest, MacroOverflowIsRefusedWithABox) {
    std::strcpy(gDestDir, "C:\\A_RATHER_LONG_FOLDER_NAME");
    // The folder has 28 characters and needs 29 bytes with its terminator, so 24 bytes cannot hold
    // it.
    char out[24];
    EXPECT_EQ(instExpandMacros(out, "%destdir%", sizeof out), 0);
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0], "Buffer too small, expanding macro '%destdir%'!\n");
    // Replacing the three characters of %x% by six gives 2 + 6 + 1 = 9 bytes, one too many for 8.
    // The refusal must leave the buffer as it was, because the next call still has to find the
    // macro in it; five characters then need exactly 8 bytes.
    char room[8] = "ab%x%";
    EXPECT_EQ(instReplaceMacro(room, sizeof room, "%x%", "123456"), nullptr);
    EXPECT_NE(instReplaceMacro(room, sizeof room, "%x%", "12345"), nullptr);  // exactly fills the room
    EXPECT_STREQ(room, "ab12345");
}

TEST_F(SetupTest, InstallTypesTakeTheLastSizeAndFormatTheirName) {
    // Two size lines in one list: the later one, 100000000, replaces the 5. The displayed name
    // carries a margin of 13 percent on top, 100000000 * 1.13 / 1000000 = 113.0, while the stored
    // size stays without it.
    fScratch.write("typical.lst", "s=5\nfile1\ns=100000000\n");
    script("[Install]\nInstallTypes=Typical, Bare\n[Typical]\nList=typical.lst\nFullName=Typical (%.1f MB)\n"
           "[Bare]\nFullName=Bare %s %d\n");
    ASSERT_EQ(instLoadInstallTypes(), 1);
    ASSERT_EQ(gInstallTypeCount, 2);
    EXPECT_STREQ(gInstallTypes[0].section, "Typical");
    EXPECT_EQ(gInstallTypes[0].size, 100000000u);
    EXPECT_STREQ(gInstallTypes[0].displayName, "Typical (113.0 MB)");
    // Bare has no List key and its FullName asks for a string and an integer. It still counts as a
    // type, with size 0 and an empty display name.
    EXPECT_EQ(gInstallTypes[1].size, 0u);
    EXPECT_STREQ(gInstallTypes[1].displayName, "");
}

TEST_F(SetupTest, SixteenInstallTypesAreRefused) {
    // The letters a to p make sixteen names. The whole list is refused, with the text that speaks
    // of missing information, rather than being cut to the names that fit.
    script("[Install]\nInstallTypes=a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p\n");
    EXPECT_EQ(instLoadInstallTypes(), 0);
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0], "No installation information found in script file!");
}

// Exit hook that leaves by an exception, so control comes back to the test instead of ending the
// test program. The exit code travels in the message.
[[noreturn]] void throwExit(int code) { throw std::runtime_error("exit " + std::to_string(code)); }

TEST_F(SetupTest, AMissingFileListEndsTheProgram) {
    script("[Install]\nInstallTypes=T\n[T]\nList=%language%\\none.lst\n");
    std::strcpy(gLanguage, "German");
    sysSetExitHook(throwExit);
    EXPECT_THROW(
        {
            try {
                // The inner handler checks the exit code and throws again, because EXPECT_THROW
                // looks at the exception's type and not at its text.
                instLoadInstallTypes();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "exit 0");
                throw;
            }
        },
        std::runtime_error);
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0], "Could not find filelist 'German\\none.lst' in database file.");
}

TEST_F(SetupTest, DrivesNeedTheSizeWithItsMargin) {
    struct Case {
        uint64_t freeBytes;
        bool listed;
    };
    // The need is 100000000 * 1.13 = 113000000 bytes: exactly that much is enough and one byte
    // less is not. The third value does not fit in 32 bits; cut down it would be 1705032704 and
    // the row would read 1705 MB instead of 6000 MB.
    const Case cases[] = {{113000000, true}, {112999999, false}, {6000000000ull, true}};
    gInstallTypeCount = 1;
    gInstallTypes[0].size = 100000000;
    sysDriveSetFreeSpace(kSysMediaDrive, 0);  // a drive without free space is left out
    for (const auto& c : cases) {
        sysDriveSetFreeSpace('C', c.freeBytes);
        instBuildDriveLists();
        int count = 0;
        const char* const* rows = instGetDriveList(0, &count);
        ASSERT_EQ(count, c.listed ? 1 : 0) << c.freeBytes;
        // An empty list has no row 0 and no letter to read, so the checks below are left out for
        // it.
        if (!c.listed) continue;
        EXPECT_EQ(instGetDriveLetter(0, 0), 'C');
        EXPECT_EQ(std::string(rows[0]), "C: " + std::to_string(c.freeBytes / 1000000) + " MB free");
    }
    instFreeDriveLists();
}

TEST_F(SetupTest, FoldersMadeAreLoggedOutermostFirstAndOnlyOnce) {
    ASSERT_EQ(logOpen("Test", "C:\\GAMES"), 1);
    // The log is opened for C:\GAMES before that folder exists, so the folder itself can be
    // recorded as made by this run.
    EXPECT_EQ(instMakeDirectory("C:\\GAMES\\QEL2\\DATA\\"), 1);
    EXPECT_EQ(instMakeDirectory("C:\\GAMES\\QEL2\\DATA\\"), 1);
    EXPECT_EQ(instMakeDirectory("C:\\games\\qel2"), 1);
    EXPECT_TRUE(fs::is_directory(host("C:\\GAMES\\QEL2\\DATA")));
    logClose();
    auto lines = logBody(readFile(host("C:\\GAMES\\uninst.log")));
    // The repeated call and the one in lower case succeed but add no line: a folder that already
    // exists is not this run's to remove. Parents come before children, so a rollback reading from
    // the end meets the innermost folder first.
    EXPECT_EQ(lines, (std::vector<std::string>{"MadeDir C:\\GAMES", "MadeDir C:\\GAMES\\QEL2",
                                               "MadeDir C:\\GAMES\\QEL2\\DATA"}));
    EXPECT_FALSE(fs::exists(host("C:\\uninst.log")));
}

TEST_F(SetupTest, FolderCreationGivesUpOnAFileInTheWay) {
    fs::create_directories(host("C:\\"));
    // An existing name counts as success only if it is a folder. Here BLOCK is a file, so both the
    // name itself and a folder below it must fail.
    std::ofstream(host("C:\\") + "/BLOCK") << "x";
    EXPECT_EQ(instMakeDirectory("C:\\BLOCK"), 0);
    EXPECT_EQ(instMakeDirectory("C:\\BLOCK\\SUB"), 0);
    EXPECT_EQ(instMakeDirectory("Q:\\NODRIVE"), 0);
}

TEST(InstPaths, InvalidCharactersRootsAndRelativeNames) {
    struct Case {
        const char* path;
        int invalid, root, safe;
    };
    // A colon is accepted only as the second character, which is why CC: and a trailing B: are
    // invalid. D:X has valid characters and is no root, yet its drive prefix makes it unsafe as a
    // relative name. A leading backslash and a part consisting of one or two dots are unsafe as
    // well.
    const Case cases[] = {
        {"C:\\GAMES", 0, 0, 0},       {"C:\\GA:MES", 1, 0, 0},   {"CC:\\GAMES", 1, 0, 0},
        {"C:\\A\\B:", 1, 0, 0},       {"C:\\G*", 1, 0, 0},       {"C:\\G?", 1, 0, 0},
        {"C:\\\"G\"", 1, 0, 0},       {"C:\\<G>", 1, 0, 0},      {"C:\\G|H", 1, 0, 0},
        {"C:\\", 0, 1, 0},            {"C:", 0, 1, 0},           {"\\", 0, 1, 0},
        {"MAPS\\WORLD1.WRL", 0, 0, 1}, {"..\\EVIL", 0, 0, 0},    {"MAPS\\..\\..\\EVIL", 0, 0, 0},
        {"\\WINDOWS\\X", 0, 0, 0},    {"D:X", 0, 0, 0},          {"A\\.\\B", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(instHasInvalidPathChars(c.path), c.invalid) << c.path;
        EXPECT_EQ(instIsDriveRoot(c.path), c.root) << c.path;
        EXPECT_EQ(instIsSafeRelativePath(c.path), c.safe) << c.path;
    }
}

// A cancelled installation: the log names two folders and a file made by this run, and a
// file that was there before; the rollback deletes the file, then the inner folder, then
// the outer one, and leaves the older file alone.
TEST_F(SetupTest, RollbackUndoesThisRunNewestFirst) {
    std::strcpy(gDestDir, "C:\\A\\B");
    fs::create_directories(host("C:\\"));
    ASSERT_EQ(logOpen("Test", gDestDir), 1);
    ASSERT_EQ(instMakeDirectory("C:\\A\\B"), 1);
    std::ofstream(host("C:\\A\\B") + "/x.dat") << "new";
    logWrite("Copied %s", "C:\\A\\B\\x.dat");
    std::ofstream(host("C:\\") + "/old.dat") << "old";
    // The note comes before the Copied line for the same file; it is what sets this line apart
    // from the one for x.dat, which has the same form.
    logNoteExistingFile("C:\\old.dat");
    logWrite("Copied %s", "C:\\old.dat");
    logClose();
    // A line this run did not write (here added by hand) is not acted on either.
    std::ofstream(host("C:\\A\\B\\uninst.log"), std::ios::app) << "Copied C:\\keep.dat\nMadeDir C:\\KEEP\n";
    std::ofstream(host("C:\\") + "/keep.dat") << "keep";
    fs::create_directories(host("C:\\") + "/KEEP");

    EXPECT_EQ(instRollback(), 0);
    // The outer folder can go only once it is empty, so this also shows that x.dat, the inner
    // folder and the log inside it were removed.
    EXPECT_FALSE(fs::exists(host("C:\\A")));
    EXPECT_TRUE(fs::exists(host("C:\\old.dat")));
    EXPECT_TRUE(fs::exists(host("C:\\keep.dat")));
    EXPECT_TRUE(fs::exists(host("C:\\KEEP")));
    EXPECT_TRUE(sBoxes.empty());
}

TEST_F(SetupTest, RollbackCountsWhatStaysAndReportsAMissingLog) {
    std::strcpy(gDestDir, "C:\\NOLOG");
    // The result counts what could not be removed, so it is 0 here too; only the box tells a
    // missing log from a complete rollback.
    EXPECT_EQ(instRollback(), 0);
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0], "Missing log C:\\NOLOG\\uninst.log");

    sBoxes.clear();
    std::strcpy(gDestDir, "C:\\G");
    ASSERT_EQ(logOpen("Test", gDestDir), 1);
    ASSERT_EQ(instMakeDirectory(gDestDir), 1);
    // The file gets no log line, so the rollback must neither delete it nor force the folder away
    // with it. The one folder that stays makes the count 1.
    std::ofstream(host("C:\\G") + "/stray.txt") << "made by someone else";
    logClose();
    EXPECT_EQ(instRollback(), 1);  // the folder is not empty
    EXPECT_TRUE(fs::exists(host("C:\\G\\stray.txt")));
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0], "Could not remove all");
}

TEST_F(SetupTest, UninstallerFallsBackToTheDatabaseRoot) {
    // The file lies in the root and not in a German subfolder, so the first call has to fall back.
    // Once it is removed no source is left, and the box shows the bare key because the script
    // defines no text for it.
    fScratch.write("qvuninst.exe", "MZ uninstaller");
    std::strcpy(gLanguage, "German");
    EXPECT_EQ(instCopyUninstaller(), 1);
    EXPECT_EQ(readFile(host("C:\\WINDOWS\\qvuninst.exe")), "MZ uninstaller");
    fs::remove(fScratch.path() + "/qvuninst.exe");
    EXPECT_EQ(instCopyUninstaller(), 0);
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0], "ErrUninstOpen");
}

}  // namespace
