// The installer's main line, from the command line to the process exit: options, database.
#include "Setup/setupmain.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

#include "Setup/focus.h"
#include "Setup/fontmgr.h"
#include "Setup/instpanel.h"
#include "Setup/memdbg.h"
#include "Setup/mousemgr.h"
#include "Setup/msgbox.h"
#include "Setup/optpanel.h"
#include "Setup/widget.h"
#include "Setup/window.h"
#include "VRK/color.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/setuplib.h"
#include "VRK/archstream.h"
#include "VRK/memory.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysdrives.h"
#include "platform/sysexit.h"
#include "platform/sysfiles.h"
#include "platform/sysregistry.h"
#include "platform/sysshell.h"
#include "platform/systime.h"
#include "platform/sysdisplay.h"
#include "Setup/keycodes.h"

namespace fs = std::filesystem;

// Takes the installer from its arguments through language choice, script loading and system checks
// to the panels, and runs the post-install programs at the end. setupMain parses the options,
// moves into the program's own folder, opens the database and registers setupCleanup before it
// calls setupInit, so a refusal there is cleaned up too. The language step may replace gScriptFile
// before setupSetDefaults loads that script into gSetupConfig, which the checks, the start screen
// and the End programs then read. setupRunPanels records a finished installation in gInstallDone,
// and setupCleanup starts the End programs only when it is set.
char gScriptFile[kInstPathBytes] = "setup.ini";
char gDatabaseFile[kInstPathBytes] = "setup.dat";
char gLanguage[kInstLanguageBytes] = "";
char gSrcDir[kInstPathBytes] = "";
char gDestDir[kInstPathBytes] = "";
// Created by setupSetDefaults and released by setupFreeSettings; both leave it null when no script
// is loaded.
Config* gSetupConfig = nullptr;
int32_t gInstallDone = 0;
// Run in array order by setupRunPanels. A null first entry makes it wait for a key instead, and a
// later null entry ends the run.
SetupPanelFn gSetupPanels[kSetupPanelCount] = {optionsPanel, installingPanel, finishPanel};

namespace {

constexpr int kScriptSections = 24;
constexpr int kLanguageSections = 10;
constexpr int kMaxLanguageButtons = 8;
// Counts the terminating zero, so a registry value keeps at most 255 characters.
constexpr int kRegistryValueBytes = 256;
constexpr int kFinishedPanelResult = 3;
constexpr const char* kVersionText = "1.11";
constexpr const char* kBuildDate = "Jun 26 1998";
constexpr const char* kLanguageList = "LANGUAGE.INI";
constexpr const char* kDefaultLanguage = "English";
constexpr const char* kDefaultScript = "setup.ini";

// Kinds of setupGetOsKind.
constexpr int kOsOther = 1, kOsWin32s = 3, kOsWin95 = 4, kOsOldNt = 5, kOsNt4 = 6, kOsNewNt = 7;
// The platform numbers Windows itself reports in its version information.
constexpr int kPlatformWin32s = 0, kPlatformWin95 = 1, kPlatformNt = 2;
constexpr int kNt4Major = 4;

// The script's defaults, set before the file is read.
struct DefaultText {
    const char* section;
    const char* key;
    const char* value;
};
// Readers here treat an empty text as nothing to do: setupLoadBackground and setupRunProgram both
// return 0 for it.
constexpr DefaultText kDefaultTexts[] = {
    {"Startup", "Mouse", ""},
    {"Install", "Background", ""},
    {"Install", "Title", "***Title Goes Here***"},
    {"Install", "DefaultDirectory", "\\QUORVANE"},
    {"Install", "InstallTypes", ""},
    {"Installing", "Background", ""},
    {"Installing", "ProgressEmpty", ""},
    {"Installing", "ProgressFull", ""},
    {"AllDone", "Message", "Installation Complete."},
    {"AllDone", "Background", ""},
    {"End", "ConfigExe", ""},
    {"End", "Run", ""},
};
struct DefaultInt {
    const char* section;
    const char* key;
    int value;
};
constexpr DefaultInt kDefaultInts[] = {
    {"Startup", "Font", 0},        {"Install", "TitleFont", 0},    {"Install", "InstallTypesDisplay", 3},
    {"Install", "Translucency", 60}, {"Installing", "Translucency", 60}, {"AllDone", "Translucency", 60},
};

// The post-install programs, in the order they run, and whether each is waited for.
struct EndProgram {
    const char* key;
    int wait;
};
constexpr EndProgram kEndPrograms[] = {{"ConfigExe", 1}, {"Run", 1},       {"Run2", 0},      {"RunWait1", 1},
                                       {"RunWait2", 1},  {"RunNoWait1", 0}, {"RunNoWait2", 0}};

// The system components the display, input and sound need, with their least versions.
struct ComponentMinimum {
    const char* file;
    // Compared with the second of the component's four version numbers; build is compared with the
    // fourth.
    int minor;
    int build;
};
constexpr ComponentMinimum kComponentMinimums[] = {{"ddraw.dll", 4, 68},  {"d3dim.dll", 4, 68}, {"dsound.dll", 4, 68},
                                                   {"dplayx.dll", 4, 68}, {"dinput.dll", 4, 68}, {"d3drgbxf.dll", 4, 70}};
struct LibraryEntry {
    const char* library;
    const char* entry;
};
constexpr LibraryEntry kDirectLibraries[] = {
    {"DDRAW.DLL", "DirectDrawCreate"}, {"DINPUT.DLL", "DirectInputCreateA"}, {"DSOUND.DLL", "DirectSoundCreate"}};
// One flag per entry of kDirectLibraries, in the same order.
bool gDirectLoaded[3] = {};

// Filled by setupChooseLanguage and released by setupFreeLanguages. The selection is an index into
// list, so it means nothing once the list is freed.
struct LanguageState {
    Config* config = nullptr;
    char** list = nullptr;
    int count = 0;
    int selection = 0;
    // True once configInit has succeeded; it tells setupFreeLanguages that there is a config to
    // free.
    bool loaded = false;
    // Stays valid after setupFreeLanguages, which does not clear it.
    char script[kInstPathBytes] = "";
} gLanguages;

// A host path, taken before the first change of folder and restored on the way out.
std::string gStartFolder;
bool gSettingsLoaded = false;
// The last background loaded with success, empty before the first; a request for the same name is
// answered without loading again.
char gBackgroundName[kInstPathBytes] = "";
bool gInfoWindowOpen = false;
bool gFontsRegistered = false;

constexpr const char* kInfoWindowName = "InfoWindow";
// On a screen 640 pixels wide the window is at most 500 wide.
constexpr int kInfoMargin = 140;     // the status window leaves this much of the screen width
constexpr int kInfoPadding = 20;     // text width + padding is the window's width
// The text starts 30 pixels down (kInfoTextY), which leaves the other 30 below it.
constexpr int kInfoExtraHeight = 60;
constexpr int kInfoTextX = 10, kInfoTextY = 30;
constexpr uint32_t kInfoWindowFlags = 20;
constexpr float kInfoDefaultBrightness = 0.6f;
constexpr float kPercent = 0.01f;
// All fifteen bits of a 5-5-5 colour set; used as an index into gColorIndexTable.
constexpr int kWhite555 = 0x7FFF;
constexpr uint32_t kIdleWaitMs = 10;

// Cuts text that is too long, ends the result with a zero and turns null into an empty string. The
// text must not overlap the output, which is why callers that change a buffer in place build a
// separate string first.
void copyText(char* out, const char* text, size_t size) { std::snprintf(out, size, "%s", text ? text : ""); }

// The error code overload throws nothing: a folder that can't be entered leaves the current one as
// it was. An empty name does nothing.
void changeFolder(const std::string& hostFolder) {
    std::error_code ec;
    if (!hostFolder.empty()) fs::current_path(hostFolder, ec);
}

// The language's script when its section has ConfigFile; 1 then.
int takeLanguageScript(const char* language) {
    const char* file = nullptr;
    // On a missing key the script name found earlier is left unchanged.
    if (!configGetString(gLanguages.config, language, "ConfigFile", &file)) return 0;
    copyText(gLanguages.script, file, sizeof gLanguages.script);
    return 1;
}

// The language dialog: one button per language (at most eight) and Cancel; 1 when a
// language was chosen (it is then the selection).
int runLanguageDialog() {
    std::vector<std::string> buttons;
    for (int i = 0; i < gLanguages.count && i < kMaxLanguageButtons; ++i) {
        const char* display = nullptr;
        // A language without a Display text is shown under its section name.
        if (!configGetString(gLanguages.config, gLanguages.list[i], "Display", &display)) display = gLanguages.list[i];
        buttons.emplace_back(display);
    }
    // Cancel's index equals the number of language buttons: with three languages they are 0 to 2
    // and Cancel is 3. A pressed value is therefore also a valid index into gLanguages.list.
    int cancel = static_cast<int>(buttons.size());
    buttons.emplace_back("Cancel");
    int pressed = sysShellChoiceBox("Language Selection", "Please choose the language of the installation.", buttons, 0,
                                    cancel);
    if (pressed < 0 || pressed >= cancel) return 0;
    gLanguages.selection = pressed;
    return 1;
}

// Appends a token to the argument line; false when it would not fit.
bool appendToken(std::string& line, const std::string& token) {
    // Joined in a copy, so the line keeps its old contents when the token doesn't fit.
    std::string next = line.empty() ? token : line + " " + token;
    // The extra one is for the terminating zero of the char buffer the line is later expanded
    // into.
    if (next.size() + 1 > kInstPathBytes) return false;
    line = next;
    return true;
}

// Turns My Game into "My Game" and leaves Game alone. Null gives an empty string, and only a
// space, not a tab, brings the quotes.
std::string quotedIfSpaced(const char* value) {
    std::string v(value ? value : "");
    return v.find(' ') != std::string::npos ? "\"" + v + "\"" : v;
}

// Gives "D:" for "D:\"; a shorter path comes back whole.
std::string firstTwo(const char* path) { return std::string(path).substr(0, 2); }

// Replaces a token only when the whole of it is one of these names, in either case; a name inside
// a longer token, as in /d=%destdrive%, is returned unchanged. The values describe the selected
// install type, so gInstallTypeIndex must be a valid index when a command has arguments.
std::string argumentToken(const std::string& token) {
    const InstallType& type = gInstallTypes[gInstallTypeIndex];
    if (strcasecmp(token.c_str(), "%shortsrcdir") == 0) return gSrcDir;  // host paths have no short form
    if (strcasecmp(token.c_str(), "%srcdrive%") == 0) return firstTwo(gSrcDir);
    if (strcasecmp(token.c_str(), "%shortdestdir%") == 0) return gDestDir;
    if (strcasecmp(token.c_str(), "%destdrive%") == 0) return firstTwo(gDestDir);
    if (strcasecmp(token.c_str(), "%instname%") == 0) return quotedIfSpaced(type.displayName);
    if (strcasecmp(token.c_str(), "%instsize%") == 0) return std::to_string(type.size);
    if (strcasecmp(token.c_str(), "%insttype%") == 0) return type.section;
    if (strcasecmp(token.c_str(), "%totalmem%") == 0) return std::to_string(instGetTotalMemoryKb());
    return token;
}

}  // namespace

// Accepts options such as -c=my.ini or /C=my.ini. Just one letter is looked at, so -help shows the
// usage like -h, while -config=my.ini is ignored because its third character is not an equals
// sign. Anything unknown is skipped without a message.
void setupParseCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || (arg[0] != '-' && arg[0] != '/') || !arg[1]) continue;
        char option = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
        if (option == '?' || option == 'h') {
            setupShowUsage(argv[0]);
            // setupMain has not registered setupCleanup yet at this point, so this exit does not
            // run it.
            sysExit(0);
        }
        // The second character is known not to be the terminator, so reading the third stays
        // inside the string. For -d=new.dat the value starts at the fourth.
        if (arg[2] != '=') continue;
        // Values longer than their buffers are cut.
        if (option == 'c') {
            copyText(gScriptFile, arg + 3, sizeof gScriptFile);
            debugPrint("Using script file '%s'\n", gScriptFile);
        } else if (option == 'd') {
            copyText(gDatabaseFile, arg + 3, sizeof gDatabaseFile);
            debugPrint("Using database file '%s'\n", gDatabaseFile);
        } else if (option == 'l') {
            copyText(gLanguage, arg + 3, sizeof gLanguage);
            debugPrint("Using language '%s'\n", gLanguage);
        }
    }
}

void setupShowUsage(const char* programPath) {
    const char* path = programPath ? programPath : "";
    const char* name = path;
    // Keeps what follows the last separator of either kind; a path without one is shown whole.
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    instSystemMessage("Glimmerax Installer Version %s (%s)\n\nRun %s to install.", {kVersionText, kBuildDate, name});
}

// Each path returns 0, so the result does not tell success from refusal; gInstallDone does.
int setupMain(int argc, char** argv) {
    setupParseCommandLine(argc, argv);
    // Must come before changeFolder, or setupCleanup would go back to the wrong place.
    gStartFolder = sysCurrentDirectory();
    // The installer's own folder is the install media: drive D:.
    std::string self = argc > 0 && argv[0] ? argv[0] : "";
    size_t cut = self.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? gStartFolder : sysHostPath(self.substr(0, cut + 1).c_str());
    debugPrint("Installer Path = '%s'\n", folder.c_str());
    changeFolder(folder);
    // Reads the current directory back instead of passing folder, so the media drive matches where
    // the process really is, even when the change failed.
    sysDrivesSetMediaFolder(sysCurrentDirectory().c_str());
    if (!instOpenDatabase(gDatabaseFile)) {
        instSystemMessage("Could not open database file '%s'!", {gDatabaseFile});
        // setupCleanup is registered only further down, so this path has to restore the folder
        // itself.
        changeFolder(gStartFolder);
        return 0;
    }
    std::snprintf(gSrcDir, sizeof gSrcDir, "%c:\\", kSysMediaDrive);
    // Registered before setupInit, so that settings loaded by it are freed even when a later check
    // refuses to go on.
    sysAtExit(setupCleanup);
    if (!setupInit()) {
        changeFolder(gStartFolder);
        return 0;
    }
    windowSetTitle("Setup");
    winStart(kWinMode640x480, kWindowAddLibraryFlags);
    winCreate("Main", 0, 0, kScreenWidth, kScreenHeight, videoPixelFromRgb555(kRgb555Black), 0);
    winSelect("Main");
    setupShowStartScreen();
    setupRunPanels();
    return 0;
}

// The order matters: the language supplies the script name, the script is loaded next, and the
// system checks read their settings from it. Each failure after the language step shows its own
// message; a failed or cancelled language step ends quietly.
int setupInit() {
    // The user is asked only when the command line gave no language.
    if (!setupChooseLanguage(kLanguageList, gLanguage, sizeof gLanguage, gLanguage[0] == '\0' ? 1 : 0)) {
        setupFreeLanguages();
        return 0;
    }
    setupUseLanguageScript(gScriptFile, sizeof gScriptFile);
    setupFreeLanguages();
    if (!setupSetDefaults(gScriptFile)) {
        // The extra 64 bytes hold the words around a file name of full length.
        char text[kInstPathBytes + 64];
        std::snprintf(text, sizeof text, "Could not open settings file '%s'!", gScriptFile);
        setupErrorBox(text, "Internal Error");
        return 0;
    }
    if (!setupCheckOs()) return 0;
    if (!setupCheckDirectX()) {
        setupErrorBox(instGetString("DemoDirectXErr"), instGetString("MsgError"));
        return 0;
    }
    if (!setupLoadDirectX()) {
        setupErrorBox(instGetString("ErrInitVideo"), instGetString("MsgError"));
        return 0;
    }
    gSystemCursorVisible = 0;
    return 1;
}

// Finds the language and its script, in this order: without a list file, the default language and
// script; with ask set to 1, the language stored in the registry, then the dialog; otherwise the
// name passed in. Apart from the first case the language's section must have a ConfigFile, or the
// result is 0. The caller releases the lists with setupFreeLanguages whatever the result.
int setupChooseLanguage(const char* listFile, char* language, int size, int ask) {
    // Opened only to learn whether the file is there, and closed again before configLoad reads it
    // by name.
    ArchiveStream* probe = archiveOpenFile(listFile, "rt");
    if (!probe) {
        copyText(gLanguages.script, kDefaultScript, sizeof gLanguages.script);
        gLanguages.count = 1;
        copyText(language, kDefaultLanguage, static_cast<size_t>(size));
        return 1;
    }
    archiveCloseFile(probe);
    if (!configInit(&gLanguages.config, kLanguageSections)) return 0;
    gLanguages.loaded = true;
    configLoad(gLanguages.config, listFile, 1);
    int result = 0;
    std::string chosen;
    if (ask == 1 && setupReadRegistryLanguage()) {
        gLanguages.count = 1;
        // setupReadRegistryLanguage has already stored both the name and its script, so
        // takeLanguageScript is not called again.
        chosen = gLanguage;
        result = 1;
    } else {
        gLanguages.list = configSplitList(gLanguages.config, "Languages", "Sections", &gLanguages.count);
        if (ask == 1) {
            // Cancel, or an empty list, leaves chosen empty, which makes the result 0 below.
            if (gLanguages.count > 0 && runLanguageDialog()) chosen = gLanguages.list[gLanguages.selection];
        } else {
            chosen = language;
        }
        result = !chosen.empty() && takeLanguageScript(chosen.c_str());
    }
    // chosen is a copy of its own, so language may be gLanguage itself, as it is when setupInit
    // calls.
    if (result) copyText(language, chosen.c_str(), static_cast<size_t>(size));
    return result;
}

// Builds a key path such as SOFTWARE\Company\Title\Version from the list file, which must have all
// three parts. A 0 is no error for setupChooseLanguage: it goes on to the dialog.
int setupReadRegistryLanguage() {
    const char *company = nullptr, *title = nullptr, *version = nullptr;
    if (!configGetString(gLanguages.config, "Registry", "Company", &company) ||
        !configGetString(gLanguages.config, "Registry", "Title", &title) ||
        !configGetString(gLanguages.config, "Registry", "Version", &version))
        return 0;
    std::string path = std::string("SOFTWARE\\") + company + "\\" + title + "\\" + version;
    SysRegKey key;
    std::string value;
    if (!sysRegOpenKey(SysRegRoot::LocalMachine, path, &key) || !sysRegQueryString(key, "Language", &value)) return 0;
    if (value.size() >= kRegistryValueBytes) value.resize(kRegistryValueBytes - 1);
    // Tested before gLanguage is written, so a stored language that the list doesn't know leaves
    // gLanguage unchanged.
    if (!takeLanguageScript(value.c_str())) return 0;
    copyText(gLanguage, value.c_str(), sizeof gLanguage);
    return 1;
}

// Leaves name as it is unless both a language and a script are known. It has to run before
// setupSetDefaults opens the file.
int setupUseLanguageScript(char* name, int size) {
    if (!gLanguage[0] || !gLanguages.script[0]) return 0;
    copyText(name, gLanguages.script, static_cast<size_t>(size));
    return 1;
}

void setupFreeLanguages() {
    configFreeList(gLanguages.list, gLanguages.count);
    gLanguages.list = nullptr;
    if (gLanguages.loaded) configFree(gLanguages.config);
    gLanguages.config = nullptr;
    gLanguages.loaded = false;
}

// Values from the file replace the defaults because the file is loaded last. When it can't be
// loaded the config is freed again, so the defaults alone never count as loaded settings.
int setupSetDefaults(const char* scriptName) {
    if (!configInit(&gSetupConfig, kScriptSections)) return 0;
    for (const auto& d : kDefaultTexts) configSetString(gSetupConfig, d.section, d.key, d.value);
    for (const auto& d : kDefaultInts) configSetInt(gSetupConfig, d.section, d.key, d.value);
    if (configLoad(gSetupConfig, scriptName, 1)) {
        gSettingsLoaded = true;
        return 1;
    }
    configFree(gSetupConfig);
    gSetupConfig = nullptr;
    return 0;
}

// The flag makes this harmless when setupInit stopped before the script was loaded, or on a second
// call.
void setupFreeSettings() {
    if (!gSettingsLoaded) return;
    configFree(gSetupConfig);
    gSetupConfig = nullptr;
    gSettingsLoaded = false;
}

int setupGetOsKind() {
    SysOsVersion v = sysShellOsVersion();
    switch (v.platformId) {
    case kPlatformWin32s: return kOsWin32s;
    case kPlatformWin95: return kOsWin95;
    // Major version 3 gives kOsOldNt, 4 gives kOsNt4 and 5 gives kOsNewNt.
    case kPlatformNt: return v.major == kNt4Major ? kOsNt4 : v.major > kNt4Major ? kOsNewNt : kOsOldNt;
    default: return kOsOther;
    }
}

// A missing key, or any word but yes in either case, means no.
int setupSupportsNT() {
    const char* value = nullptr;
    return configGetString(gSetupConfig, "Startup", "SupportNT", &value) && strcasecmp(value, "yes") == 0;
}

// The names are compared as text, not as numbers: "Service Pack 4" passes, while "Service Pack 2"
// and an empty name fail. setupCheckOs asks only for kOsNt4.
int setupHasServicePack3() {
    SysOsVersion v = sysShellOsVersion();
    return v.platformId == kPlatformNt && strcasecmp(v.servicePack.c_str(), "Service Pack 3") >= 0;
}

int setupIsAdministrator() {
    // Outside the NT platform the question is not asked and the answer is 1.
    if (sysShellOsVersion().platformId != kPlatformNt) return 1;
    return sysShellIsAdministrator() ? 1 : 0;
}

// Without SupportNT only kOsWin95 is accepted. With it, the tests run in turn and only the first
// reason for refusal is shown, so a user on kOsNt4 without the service pack is not told about
// missing rights.
int setupCheckOs() {
    int kind = setupGetOsKind();
    const char* refusal = nullptr;
    if (!setupSupportsNT()) {
        if (kind != kOsWin95) refusal = "InvalidOS";
    } else if (kind == kOsWin32s || kind == kOsOldNt) {
        refusal = "InvalidOS";
    } else if (kind == kOsNt4 && !setupHasServicePack3()) {
        refusal = "NeedNTSP3";
    } else if (!setupIsAdministrator()) {
        refusal = "NoAdminRights";
    }
    if (!refusal) return 1;
    setupErrorBox(instGetString(refusal), instGetString("MsgError"));
    return 0;
}

int setupCheckDirectX() {
    int version = 0;
    if (!configGetInt(gSetupConfig, "InstallDX", "Version", &version)) return 0;
    for (const auto& c : kComponentMinimums) {
        uint16_t v[4];
        // A component whose version can't be read counts as missing, and one failure is enough to
        // refuse.
        if (!sysShellComponentVersion(c.file, v)) return 0;
        int minor = v[1], build = v[3];
        if (minor < c.minor || (minor == c.minor && build < c.build)) return 0;
    }
    return 1;
}

int setupLoadDirectX() {
    // The count must match kDirectLibraries and gDirectLoaded, and setupFreeDirectX starts from
    // the last index; a new library means changing all of them.
    for (int i = 0; i < 3; ++i) {
        if (!sysShellHasEntryPoint(kDirectLibraries[i].library, kDirectLibraries[i].entry)) {
            // Clears the flags of the libraries found before the missing one. The exit function is
            // registered only after all of them are found.
            setupFreeDirectX();
            return 0;
        }
        gDirectLoaded[i] = true;
    }
    sysAtExit(setupFreeDirectX);
    return 1;
}

void setupFreeDirectX() {
    for (int i = 2; i >= 0; --i) gDirectLoaded[i] = false;
}

void setupRunPanels() {
    if (!gSetupPanels[0]) {
        while (sysDisplayIsReal()) {
            int32_t code = inputPoll();
            if (code == kKeyEsc || code == kCodeEnter) break;
            // Sleeps only when no input is waiting, so a queue of codes is read without delay and
            // an idle loop doesn't take the whole processor.
            if (code == kInputNone) sysSleep(kIdleWaitMs);
        }
        return;
    }
    int result = 0;
    // A panel that returns 1 ends the run at once, and neither that nor a null entry marks the
    // installation as done. Other results lead to the next panel, and only the last panel's result
    // is compared with kFinishedPanelResult.
    for (SetupPanelFn panel : gSetupPanels) {
        if (!panel) return;
        result = panel();
        if (result == 1) return;
    }
    if (result == kFinishedPanelResult) gInstallDone = 1;
}

// The order matters: the installer's windows are closed before other programs start, and the
// settings are freed after them, because setupRunProgram reads its commands from gSetupConfig. The
// memory report follows the releases, so it shows what is left after them.
void setupCleanup() {
    debugPrint("Cleaning up... ");
    instFreeDriveLists();
    fontmgrExit();
    widgetsExit();
    mousemgrExit();
    winStop();
    debugPrint("done.\n");
    if (gInstallDone)
        for (const auto& p : kEndPrograms) setupRunProgram(p.key, p.wait);
    setupFreeSettings();
    memdbgDumpBlocks();
    debugPrint("%d bytes of total memory still allocated.\n", static_cast<int>(memdbgGetTotal()));
    debugPrint("Changing back to '%s'...\n", gStartFolder.c_str());
    changeFolder(gStartFolder);
}

// The text must be a buffer of kInstPathBytes, since that size is assumed here; a longer result is
// cut.
void setupAppendQuoted(char* text, const char* value) {
    std::string joined = std::string(text) + quotedIfSpaced(value);
    copyText(text, joined.c_str(), kInstPathBytes);
}

// Splits the command at blanks, replaces the argument tokens, expands macros in the program and
// the arguments, then starts the program from its own folder. Returns 1 only when it was started;
// an empty command, an argument line that is too long or a failed expansion gives 0.
int setupRunProgram(const char* key, int wait) {
    const char* command = nullptr;
    if (!configGetString(gSetupConfig, "End", key, &command) || !*command) return 0;
    std::vector<std::string> tokens;
    std::string current;
    for (const char* p = command;; ++p) {
        // The terminator is handled like a blank, so the last token is stored before the loop
        // ends. Several blanks in a row make no empty tokens: "run.exe  /s" gives two.
        if (!*p || *p == ' ' || *p == '\t') {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
            if (!*p) break;
        } else {
            current += *p;
        }
    }
    // Reached with a command made of blanks only; without this tokens[0] below would not exist.
    if (tokens.empty()) return 0;
    std::string arguments;
    // Token 0 is the program, so the arguments start at 1.
    for (size_t i = 1; i < tokens.size(); ++i)
        if (!appendToken(arguments, argumentToken(tokens[i]))) {
            debugPrint("Argument line of '%s' is too long\n", key);
            return 0;
        }
    char program[kInstPathBytes], argumentLine[kInstPathBytes];
    // A second pass after argumentToken, over the joined line, for macros that are not whole
    // tokens of its list.
    if (!instExpandMacros(program, tokens[0].c_str(), sizeof program) ||
        !instExpandMacros(argumentLine, arguments.c_str(), sizeof argumentLine))
        return 0;
    // A path macro with a space is quoted; the program's own path needs no quotes.
    std::string path;
    for (const char* p = program; *p; ++p)
        if (*p != '"') path += *p;
    // Stays empty when the path has no backslash, which tells the end of the function that there
    // is no folder to restore.
    std::string previous;
    std::string host = sysDrivePath(path.c_str());
    size_t slash = path.rfind('\\');
    if (slash != std::string::npos) {
        previous = sysCurrentDirectory();
        std::string folder = sysDrivePath(path.substr(0, slash + 1).c_str());
        changeFolder(folder);
        debugPrint("Changing into %s...\n", folder.c_str());
    }
    debugPrint("Running: '%s'\n", host.c_str());
    debugPrint("Args   : '%s'\n", argumentLine);
    // An empty host path counts as a failed start and nothing is spawned.
    bool started = !host.empty() && sysShellSpawn(host, sysShellSplitArguments(argumentLine), wait == 1);
    if (!started) {
        char text[kInstPathBytes * 2];
        textFormat(text, sizeof text, instGetString("ErrSpawn"), {path.c_str()});
        // Goes to standard output because setupCleanup has already stopped the windows when it
        // calls this.
        std::printf("%s\n", text);
        debugPrint("%s\n", text);
    }
    if (!previous.empty()) {
        debugPrint("Changing back into %s...\n", previous.c_str());
        changeFolder(previous);
    }
    return started ? 1 : 0;
}

const char* setupGetBackgroundName() { return gBackgroundName; }

// Returns 1 when the named background is loaded, also when it was already; names are compared
// without regard to case. The name is stored only after a successful load, so a failed one can be
// tried again.
int setupLoadBackground(const char* name) {
    if (!name || !*name) return 0;
    if (strcasecmp(name, gBackgroundName) == 0) return 1;
    debugPrint("Loading install background, %s...\n", name);
    // Palette index 0 is the transparent value of text boxes, button pictures and the
    // cursor: it is kept out of the colour tables, so that no colour drawn becomes it.
    static const uint8_t kKeepTransparent[kColorCount] = {1};
    if (!winLoadBackground(name, kKeepTransparent)) return 0;
    copyText(gBackgroundName, name, sizeof gBackgroundName);
    return 1;
}

void setupShowStartScreen() {
    const char* value = nullptr;
    if (configGetString(gSetupConfig, "Install", "Background", &value)) setupLoadBackground(value);
    // The cursor's black and white follow the background's palette, so it comes after it.
    value = nullptr;
    // The value was set back to null first, so a script without a Mouse key doesn't pass the
    // background's name to mousemgrLoad.
    configGetString(gSetupConfig, "Startup", "Mouse", &value);
    mousemgrLoad(value);
    mouseShow();
    setupLoadFonts();
    int font = 0;
    // Comes after setupLoadFonts, which registers the font manager the number is looked up in.
    if (configGetInt(gSetupConfig, "Startup", "Font", &font)) winSetFont(font);
}

int setupLoadFonts() {
    // Both calls report success with 0. Once registered, later calls do nothing; after a failure
    // the next call tries again.
    if (!gFontsRegistered && fontmgrInit() == 0) gFontsRegistered = fontAddManager(&gInstallerFontManager) == 0;
    return gFontsRegistered ? 1 : 0;
}

void setupSetTextColors(Config* config, const char* section) {
    struct Slot {
        const char* key;
        void (*set)(int, int, int);
        int red, green, blue;
    };
    // A lambda without captures converts to a plain function pointer, which lets focusSetColor
    // stand in the table beside the other two.
    static void (*const setFocus)(int, int, int) = [](int r, int g, int b) { focusSetColor(r, g, b); };
    const Slot slots[] = {{"TextColor", setTextColor, 26, 26, 26},
                          {"TextHighlightColor", setHighlightColor, 31, 31, 11},
                          {"ControlHighlightColor", setFocus, 31, 31, 11}};
    for (const Slot& slot : slots) {
        // The default is set first, so a missing key or an unknown colour name doesn't leave the
        // colour of an earlier section in place.
        slot.set(slot.red, slot.green, slot.blue);
        const char* name = nullptr;
        int r = 0, g = 0, b = 0;
        if (configGetString(config, section, slot.key, &name) && setupFindColor(name, &r, &g, &b)) slot.set(r, g, b);
    }
    winSetTextFlags(kWinLabelFlags);
}

int setupShowInfoWindow(const char* text, float brightness) {
    if (!text) return 0;
    const int32_t screenWidth = winScreenWidth(), screenHeight = winScreenHeight();
    const int32_t width = std::min(screenWidth - kInfoMargin, gTextWidth(text) + kInfoPadding);
    // Counts lines at the same width that winPrintBox wraps at below; if the two differed, the
    // height would not fit the text.
    const int32_t height = winCountLines(text, width - kInfoPadding, 0) * gTextHeight() + kInfoExtraHeight;
    if (!instOpenShadedWindow(kInfoWindowName, (screenWidth - width) / 2, (screenHeight - height) / 2, width, height,
                              brightness, kInfoWindowFlags))
        return 0;
    // Balanced by the winPop in setupCloseInfoWindow.
    winPush(kInfoWindowName);
    winPrintBox(winGetLibWindow(), text, width - kInfoPadding, height - kInfoTextY, kInfoTextX, kInfoTextY,
                gColorIndexTable[kWhite555] | kWinTextTransparent, kWinAlignCentre);
    winDraw();
    gInfoWindowOpen = true;
    return 1;
}

// With either brightness name null the default brightness is used. With both given, the setting
// must exist, or nothing is shown and the result is 0.
int setupShowInfoText(const char* section, const char* key, const char* brightnessSection,
                      const char* brightnessKey) {
    const char* text = nullptr;
    if (!configGetString(gSetupConfig, section, key, &text)) return 0;
    float brightness = kInfoDefaultBrightness;
    if (brightnessSection && brightnessKey) {
        int percent = 0;
        if (!configGetInt(gSetupConfig, brightnessSection, brightnessKey, &percent)) return 0;
        // A setting of 60 becomes 0.6.
        brightness = static_cast<float>(percent) * kPercent;
    }
    return setupShowInfoWindow(text, brightness);
}

// Undoes setupShowInfoWindow in reverse: the window is popped, then deleted. The flag is cleared
// even when the deletion fails, so a second call returns 0 without popping another window.
int setupCloseInfoWindow() {
    if (!gInfoWindowOpen) return 0;
    winPop();
    int deleted = winDelete(kInfoWindowName);
    gInfoWindowOpen = false;
    return deleted ? 1 : 0;
}

// The fallback is handed back as given, so a null fallback lets the caller tell a missing key.
const char* setupSetting(const char* section, const char* key, const char* fallback) {
    const char* value = nullptr;
    return configGetString(gSetupConfig, section, key, &value) ? value : fallback;
}

int setupSettingInt(const char* section, const char* key, int fallback) {
    // Starts as the fallback, since the result of configGetInt is not looked at; this relies on a
    // missing key leaving the value alone.
    int value = fallback;
    configGetInt(gSetupConfig, section, key, &value);
    return value;
}
