// File-list entries, the registry entries with their log lines, and the shortcut checks.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Setup/instpanel.h"
#include "Setup/instreg.h"
#include "Setup/shortcut.h"
#include "Setup/uninstall.h"
#include "platform/sysregistry.h"
#include "tests/Setup/setupfixture.h"

namespace {

TEST_F(SetupTest, FileEntriesTable) {
    struct Case {
        const char* text;
        int result;
        const char* source;
        const char* destination;
    };
    // An unquoted source ends at the first space, while an unquoted destination runs on to the end
    // of the text, so "dst dir\x.bin" needs no quotes. Spaces around a lone source are dropped.
    const Case cases[] = {
        {"GAME\\qel2.res", 1, "GAME\\qel2.res", "GAME\\qel2.res"},  // a lone source
        {"  a.dat   ", 1, "a.dat", "a.dat"},
        {"\"My Game\\read me.txt\" \"Read Me First.txt\"", 1, "My Game\\read me.txt", "Read Me First.txt"},
        {"src.bin dst dir\\x.bin", 1, "src.bin", "dst dir\\x.bin"},
        {"\"a long source name.dat\" \"ab\"", 1, "a long source name.dat", "ab"},  // shorter after longer
        {"\"unclosed name.dat other", 0, nullptr, nullptr},
        {"src \"unclosed", 0, nullptr, nullptr},
    };
    char source[kFileEntryNameBytes], destination[kFileEntryNameBytes];
    // Filling the buffers with a letter makes a missing terminator show up as trailing z's. The
    // cases share the buffers, so a short name after a longer one checks the same thing.
    std::memset(source, 'z', sizeof source);
    std::memset(destination, 'z', sizeof destination);
    for (const Case& c : cases) {
        EXPECT_EQ(parseFileEntry(c.text, source, destination), c.result) << c.text;
        // After a refusal the contents of the buffers are not part of the contract.
        if (!c.result) continue;
        EXPECT_STREQ(source, c.source) << c.text;
        EXPECT_STREQ(destination, c.destination) << c.text;
    }
    EXPECT_EQ(sBoxes.size(), 2u);  // one box per missing closing quote
    // A name longer than its buffer is cut to it, never written past it.
    std::string longName(1000, 'n');
    EXPECT_EQ(parseFileEntry(longName.c_str(), source, destination), 1);
    // The last byte of the buffer is kept for the terminator.
    EXPECT_EQ(std::strlen(source), size_t{kFileEntryNameBytes - 1});
}

std::vector<std::string> gKeyLines;
// Takes the place of the install log: it formats the line as printf would and keeps it for the
// test to compare.
int recordKey(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gKeyLines.push_back(line);
    return 0;
}

TEST_F(SetupTest, RegistryKeysAreMadeTopDownAndLoggedOnce) {
    // This key is made before the hook is set, so it is not logged, and the first line expected
    // below is for Title, the first level still missing.
    ASSERT_EQ(registryCreateKey(SysRegRoot::LocalMachine, "SOFTWARE\\Company", nullptr), 1);
    registrySetLogHook(recordKey);
    gKeyLines.clear();
    ASSERT_EQ(registryWriteAppKeys("Company", "Title", "1.0", "D:\\", "C:\\GAME", "game", "English"), 1);
    // Only the first two lines and the last are pinned down. The lines between depend on which
    // levels of the Microsoft path had to be made.
    ASSERT_GE(gKeyLines.size(), 2u);
    EXPECT_EQ(gKeyLines[0], "AddedRegKey \\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Company\\Title");
    EXPECT_EQ(gKeyLines[1], "AddedRegKey \\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Company\\Title\\1.0");
    EXPECT_EQ(gKeyLines.back(),
              "AddedRegKey \\\\HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\game");
    // A second installation makes no key and overwrites the values.
    gKeyLines.clear();
    ASSERT_EQ(registryWriteAppKeys("Company", "Title", "1.0", "D:\\", "E:\\", "game", "German"), 1);
    EXPECT_TRUE(gKeyLines.empty());
    SysRegKey key;
    std::string value;
    ASSERT_TRUE(sysRegOpenKey(SysRegRoot::LocalMachine, "SOFTWARE\\Company\\Title\\1.0", &key));
    ASSERT_TRUE(sysRegQueryString(key, "Language", &value));
    EXPECT_EQ(value, "German");
    ASSERT_TRUE(sysRegOpenKey(SysRegRoot::LocalMachine,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\game", &key));
    ASSERT_TRUE(sysRegQueryString(key, "", &value));
    // The folder "E:\" already ends in a backslash and "C:\GAME" does not, so the separator is
    // added only where it is needed.
    EXPECT_EQ(value, "E:\\game");  // no doubled backslash after a drive root
    ASSERT_EQ(registryWriteUninstallEntry("Title", "D:\\"), 1);
    ASSERT_TRUE(sysRegOpenKey(SysRegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Title",
                              &key));
    ASSERT_TRUE(sysRegQueryString(key, "UninstallString", &value));
    EXPECT_EQ(value, "C:\\WINDOWS\\qvuninst.exe -fD:\\uninst.log");
    // The hook is global and would otherwise go on receiving lines from later tests.
    registrySetLogHook(nullptr);
}

TEST_F(SetupTest, DosProgramsAreToldByTheirHeader) {
    // Writes the bytes into the folder behind drive C: and returns the drive-letter path that the
    // check expects.
    auto program = [&](const char* name, std::string bytes) {
        fScratch.write(std::string("prefix/drive_c/") + name, bytes);
        return std::string("C:\\") + name;
    };
    // A minimal Windows program: MZ at the start, the offset of the new header at byte 60 (here
    // 64), and the PE signature at that offset. The explicit length of 4 keeps the signature's two
    // zero bytes.
    std::string pe(128, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[60] = 64;
    pe.replace(64, 4, std::string("PE\0\0", 4));
    std::string pastTheEnd = pe;
    // The four signature bytes would take up 126 to 129, but the file ends at 127, so it counts as
    // a DOS program.
    pastTheEnd[60] = 126;  // the header would lie past what was read
    struct Case {
        std::string path;
        int dos;
    };
    // dos.exe has x's where the header offset belongs, which points far past its 102 bytes. An
    // unknown header and a file that cannot be opened both give 0, so 1 is kept for recognised DOS
    // headers.
    const Case cases[] = {
        {program("win.exe", pe), 0},       {program("dos.exe", "MZ" + std::string(100, 'x')), 1},
        {program("ne.exe", "NE"), 1},      {program("le.exe", "LE"), 1},
        {program("elf", "\x7f" "ELF"), 0}, {program("cut.exe", pastTheEnd), 1},
        {"C:\\missing.exe", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(instIsDosExecutable(c.path.c_str()), c.dos) << c.path;
}

TEST(SetupUninstall, ShortcutIdsAndRegistryNamesReadBack) {
    // The id joins the last folder and the file name without its extension, so only the final
    // ".pif" goes and the dots in the folder name stay.
    EXPECT_EQ(uninstallShortcutId("C:\\WINDOWS\\Start Menu\\Programs\\Q.E.L. 2\\Read Me.pif"), "Q.E.L. 2-Read Me");
    SysRegRoot root;
    std::string path;
    // What the installer writes to the log must parse back to the same root and path, since the
    // uninstaller has only that text to go by.
    ASSERT_TRUE(uninstallParseKey(uninstallKeyLogName(SysRegRoot::LocalMachine, "SOFTWARE\\A"), &root, &path));
    EXPECT_EQ(root, SysRegRoot::LocalMachine);
    EXPECT_EQ(path, "SOFTWARE\\A");
    // The key name is well formed, but its root is not one the parser accepts.
    EXPECT_FALSE(uninstallParseKey("\\\\HKEY_CLASSES_ROOT\\x", &root, &path));
}

}  // namespace

namespace {

TEST_F(SetupTest, TheUninstallerTouchesOnlyWhatItsLogListsInThePrefix) {
    fScratch.write("prefix/drive_c/GAME/in.dat", "x");
    fScratch.write("prefix/drive_c/GAME/kept.dat", "y");
    fScratch.write("outside.dat", "media");  // the media drive D: is the scratch folder
    // The log names one ordinary file, one on another drive and one that climbs out of C: with
    // "..", and it leaves out kept.dat.
    fScratch.write("prefix/drive_c/GAME/uninst.log",
                   "-- Log Begin --\nMadeDir C:\\GAME\nCopied C:\\GAME\\in.dat\nCopied D:\\outside.dat\n"
                   "Copied C:\\..\\..\\escape.dat\n-- Log End--\n");
    UninstallResult result;
    ASSERT_TRUE(uninstallFromLog("C:\\GAME\\uninst.log", &result));
    // The file held "x", so an empty read means that it was removed.
    EXPECT_EQ(fScratch.read("prefix/drive_c/GAME/in.dat"), "");
    EXPECT_EQ(fScratch.read("prefix/drive_c/GAME/kept.dat"), "y");  // not listed: the folder stays
    EXPECT_EQ(fScratch.read("outside.dat"), "media");
    // The skipped paths come in the reverse of their log order because entries are undone from
    // last to first. That order also puts a folder, logged before its files, after them when it is
    // removed.
    EXPECT_EQ(result.skipped, (std::vector<std::string>{"C:\\..\\..\\escape.dat", "D:\\outside.dat"}));
    EXPECT_EQ(result.failed, 1);  // the folder, which is not empty
    EXPECT_FALSE(uninstallFromLog("D:\\uninst.log", &result));  // a log outside the prefix is not read
}

}  // namespace
