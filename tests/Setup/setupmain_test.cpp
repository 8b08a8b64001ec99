// The installer's main line: command line, language choice, system checks, panels and
// the post-install programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Setup/setupmain.h"
#include "platform/sysexit.h"
#include "platform/sysregistry.h"
#include "platform/sysshell.h"
#include "tests/Setup/setupfixture.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the end of the process: the exception carries the exit code back to the test, and
// as it never returns, the parser cannot go on after asking to exit.
[[noreturn]] void throwExit(int code) { throw std::runtime_error("exit " + std::to_string(code)); }

// The arguments are taken by value, so argv points into writable strings that live until the
// parser returns. No null pointer follows the last one; the count alone marks the end.
void parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    setupParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(SetupCommandLine, OptionsTable) {
    struct Case {
        std::vector<std::string> args;
        const char* script;
        const char* database;
        const char* language;
    };
    // Options start with - or / in either case and need the = sign: "-cfoo.ini", "x=1" and a lone
    // "-" change nothing, nor does the unknown "/q=1". When an option is repeated the last one
    // wins.
    const Case cases[] = {
        {{"setup"}, "setup.ini", "setup.dat", ""},
        {{"setup", "-c=my.ini", "/D=data.dat", "-L=German"}, "my.ini", "data.dat", "German"},
        {{"setup", "-cfoo.ini", "x=1", "-", "/q=1"}, "setup.ini", "setup.dat", ""},
        {{"setup", "-c=a.ini", "-c=b.ini"}, "b.ini", "setup.dat", ""},
        {{"setup", "-l=" + std::string(300, 'x')}, "setup.ini", "setup.dat", nullptr},
    };
    for (const auto& c : cases) {
        // The parser writes only the options it finds, so the globals go back to their defaults
        // before each row; otherwise "b.ini" from one row would show up in the next.
        std::strcpy(gScriptFile, "setup.ini");
        std::strcpy(gDatabaseFile, "setup.dat");
        gLanguage[0] = '\0';
        parse(c.args);
        EXPECT_STREQ(gScriptFile, c.script);
        EXPECT_STREQ(gDatabaseFile, c.database);
        // A null language marks the row with 300 characters, where only the cut length is checked.
        if (c.language)
            EXPECT_STREQ(gLanguage, c.language);
        else
            EXPECT_EQ(std::strlen(gLanguage), sizeof gLanguage - 1);  // cut to its buffer
    }
}

TEST(SetupCommandLine, HelpEndsTheProgramWithZero) {
    std::strcpy(gScriptFile, "setup.ini");  // other tests choose other scripts
    sysSetExitHook(throwExit);
    for (const char* option : {"-?", "/H", "-h"}) {
        // The inner handler checks the exit code in the message and throws again, so that
        // EXPECT_THROW still sees the exception. If the parser returned normally, the outer check
        // would fail.
        EXPECT_THROW(
            {
                try {
                    parse({"setup", option, "-c=later.ini"});
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "exit 0");
                    throw;
                }
            },
            std::runtime_error);
        // Help ends the program as soon as it is met, so the script option after it is not read.
        EXPECT_STREQ(gScriptFile, "setup.ini");
    }
    sysSetExitHook(nullptr);
}

TEST_F(SetupTest, WithoutLanguageListEnglishAndSetupIni) {
    // The buffer starts with another language to show that a missing list overwrites it with
    // English, rather than leaving it as it was.
    char language[kInstLanguageBytes] = "German";
    EXPECT_EQ(setupChooseLanguage("LANGUAGE.INI", language, sizeof language, 0), 1);
    EXPECT_STREQ(language, "English");
    std::strcpy(gLanguage, "English");
    // A different name goes in first, so finding "setup.ini" afterwards proves that the call
    // replaced it.
    std::strcpy(gScriptFile, "other.ini");
    EXPECT_EQ(setupUseLanguageScript(gScriptFile, sizeof gScriptFile), 1);
    EXPECT_STREQ(gScriptFile, "setup.ini");
    setupFreeLanguages();
}

TEST_F(SetupTest, CommandLineLanguageNeedsItsConfigFile) {
    fScratch.write("LANGUAGE.INI", "[Languages]\nSections=English,German\n[English]\nDisplay=English\n"
                                   "ConfigFile=english.ini\n[German]\nDisplay=Deutsch\n");
    struct Case {
        const char* language;
        int result;
        const char* script;
    };
    // "english" matches its section whatever the case. "German" is listed but has no ConfigFile,
    // and "French" is not listed at all, so both are refused.
    const Case cases[] = {{"english", 1, "english.ini"}, {"German", 0, nullptr}, {"French", 0, nullptr}};
    for (const auto& c : cases) {
        std::strcpy(gLanguage, c.language);
        std::strcpy(gScriptFile, "setup.ini");
        EXPECT_EQ(setupChooseLanguage("LANGUAGE.INI", gLanguage, sizeof gLanguage, 0), c.result) << c.language;
        if (c.result) {
            setupUseLanguageScript(gScriptFile, sizeof gScriptFile);
            EXPECT_STREQ(gScriptFile, c.script);
        }
        // The list is loaded again in each round, also after a refusal, so it is freed in both
        // cases.
        setupFreeLanguages();
    }
}

TEST_F(SetupTest, RegistryLanguageOfAnEarlierInstallationIsTaken) {
    fScratch.write("LANGUAGE.INI", "[Languages]\nSections=English,German\n[English]\nConfigFile=en.ini\n"
                                   "[German]\nConfigFile=de.ini\n[Registry]\nCompany=Co\nTitle=Game\nVersion=1.0\n");
    SysRegKey key;
    std::string path;
    // The key is made one level at a time, SOFTWARE, then SOFTWARE\Co and so on down to the
    // version, and key ends up at the deepest level, where the value is stored.
    for (const char* part : {"SOFTWARE", "Co", "Game", "1.0"}) {
        path += (path.empty() ? "" : "\\") + std::string(part);
        ASSERT_TRUE(sysRegCreateKey(SysRegRoot::LocalMachine, path, &key, nullptr));
    }
    ASSERT_TRUE(sysRegSetString(key, "Language", "german"));
    // An empty language means the command line chose none, which leaves the choice to the
    // registry.
    gLanguage[0] = '\0';
    EXPECT_EQ(setupChooseLanguage("LANGUAGE.INI", gLanguage, sizeof gLanguage, 1), 1);
    // The name keeps the spelling of the registry, yet it still finds the [German] section and its
    // de.ini.
    EXPECT_STREQ(gLanguage, "german");
    std::strcpy(gScriptFile, "setup.ini");
    setupUseLanguageScript(gScriptFile, sizeof gScriptFile);
    EXPECT_STREQ(gScriptFile, "de.ini");
    setupFreeLanguages();
}

TEST_F(SetupTest, OperatingSystemChecks) {
    struct Case {
        int platform, major;
        const char* servicePack;
        bool supportNt;
        int result;
    };
    const Case cases[] = {
        {1, 4, "", false, 1},                 // Windows 95
        {2, 4, "Service Pack 6", false, 0},   // NT without SupportNT
        {2, 4, "Service Pack 6", true, 1},    //
        {2, 4, "Service Pack 10", true, 0},   // compares below "Service Pack 3"
        {2, 3, "", true, 0},                  // NT before 4
        {0, 3, "", true, 0},                  // Win32s
        {2, 5, "", true, 1},                  // this layer's own report
    };
    for (const auto& c : cases) {
        SysOsVersion v{c.platform, c.major, c.servicePack};
        sysShellSetOsVersion(&v);
        // The setting is written in every round, since the configuration lasts for the whole test
        // and would keep the previous row's value.
        configSetString(gSetupConfig, "Startup", "SupportNT", c.supportNt ? "YES" : "no");
        EXPECT_EQ(setupCheckOs(), c.result) << c.platform << "." << c.major << " " << c.servicePack;
    }
    // Null drops the override, which would otherwise stay for later tests in this process.
    sysShellSetOsVersion(nullptr);
}

TEST_F(SetupTest, DirectXVersionsAndTheScriptKey) {
    EXPECT_EQ(setupCheckDirectX(), 0);  // no [InstallDX] Version
    configSetInt(gSetupConfig, "InstallDX", "Version", 5);
    EXPECT_EQ(setupCheckDirectX(), 1);
    struct Case {
        uint16_t version[4];
        int result;
    };
    const Case cases[] = {{{4, 5, 1, 0}, 1}, {{4, 4, 1, 67}, 0}, {{4, 4, 1, 68}, 1}};
    for (const auto& c : cases) {
        sysShellSetComponentVersion("DDRAW.DLL", c.version);
        EXPECT_EQ(setupCheckDirectX(), c.result) << c.version[1] << "." << c.version[3];
    }
    sysShellSetComponentVersion("ddraw.dll", nullptr);
    EXPECT_EQ(setupLoadDirectX(), 1);
}

int gPanelCalls[3];
// The comma operator counts the call and then yields the panel's answer: 0 goes on, 1 stops, 3
// finishes.
int panelGoesOn() { return ++gPanelCalls[0], 0; }
int panelStops() { return ++gPanelCalls[1], 1; }
int panelFinishes() { return ++gPanelCalls[2], 3; }

TEST(SetupPanels, SequenceStopsAtOneAndFinishesWithThree) {
    // The panel table is global, so the installer's own entries are kept aside and put back at the
    // end.
    SetupPanelFn installer[kSetupPanelCount];
    std::copy(std::begin(gSetupPanels), std::end(gSetupPanels), installer);
    std::fill(std::begin(gPanelCalls), std::end(gPanelCalls), 0);
    gSetupPanels[0] = panelGoesOn;
    gSetupPanels[1] = panelStops;
    gSetupPanels[2] = panelFinishes;
    setupRunPanels();
    EXPECT_EQ(gInstallDone, 0);
    // The second panel answered 1, so the third was not reached.
    EXPECT_EQ(gPanelCalls[2], 0);
    gSetupPanels[1] = panelGoesOn;
    setupRunPanels();
    EXPECT_EQ(gInstallDone, 1);
    // One call came from the first run and two from the second, where the same panel fills slots 0
    // and 1.
    EXPECT_EQ(gPanelCalls[0], 3);
    std::copy(std::begin(installer), std::end(installer), gSetupPanels);  // the installer's own panels
    gInstallDone = 0;
}

// A post-install program starts in its own folder with the expanded argument line.
TEST_F(SetupTest, EndProgramRunsInItsFolderWithItsArguments) {
    std::strcpy(gDestDir, "C:\\QUORVANE");
    fs::create_directories(host("C:\\") + "/QUORVANE/setup");
    std::string program = host("C:\\QUORVANE") + "/setup/config.sh";
    // The first line is written with > and the arguments with >>, so args.txt holds the working
    // folder and then one argument a line. The quotes keep an argument with a blank on one line.
    std::ofstream(program) << "#!/bin/sh\npwd > args.txt\nfor a in \"$@\"; do echo \"$a\" >> args.txt; done\n";
    fs::permissions(program, fs::perms::owner_all);
    // The chosen type supplies %instsize% and %instname%, while %destdrive% comes from gDestDir:
    // "C:\QUORVANE" gives "C:".
    gInstallTypeIndex = 0;
    gInstallTypes[0].size = 12345;
    std::strcpy(gInstallTypes[0].displayName, "Full Install");
    std::string before = fs::current_path().string();
    script("[End]\nRunWait1=%destdir%\\setup\\config.sh /x %instsize% %instname% %destdrive%\n");
    EXPECT_EQ(setupRunProgram("RunWait1", 1), 1);
    EXPECT_EQ(fs::current_path().string(), before);
    // The file is read straight after the call, so the program must have ended by the time
    // setupRunProgram returns.
    std::ifstream in(host("C:\\QUORVANE\\setup\\args.txt"));
    std::string folder, a1, a2, a3, a4;
    std::getline(in, folder);
    std::getline(in, a1);
    std::getline(in, a2);
    std::getline(in, a3);
    std::getline(in, a4);
    EXPECT_EQ(fs::path(folder), fs::path(host("C:\\QUORVANE\\setup")));
    EXPECT_EQ(a1, "/x");
    EXPECT_EQ(a2, "12345");
    // The name holds a blank and still arrives as a single argument.
    EXPECT_EQ(a3, "Full Install");
    EXPECT_EQ(a4, "C:");
    EXPECT_EQ(setupRunProgram("Run2", 0), 0);  // no such key
    script("[End]\nRun=C:\\QUORVANE\\missing.exe\n");
    EXPECT_EQ(setupRunProgram("Run", 1), 0);
}

}  // namespace
