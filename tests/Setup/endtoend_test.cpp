// The installer from the built install media, end to end and headless, in a temporary
// prefix: an installation driven through its three panels by scripted keys, the installed
// game started from its folder, a second installation cancelled in the middle of the copy,
// and the uninstaller run on the first installation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "Setup/msgbox.h"
#include "Setup/setupmain.h"
#include "Setup/window.h"
#include "VRK/archive.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysdrives.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/sysregistry.h"
#include "platform/sysshell.h"
#include "platform/syssync.h"
#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"

namespace fs = std::filesystem;

namespace {

// DirectInput key numbers of the keys the scripts press.
constexpr uint8_t kKeyEnter = 0x1C, kKeyEscape = 0x01, kKeyTab = 0x0F, kKeyTwo = 0x03, kKeyEndKey = 0xCF;
constexpr int kCancelAfterPolls = 50;  // copy passes before the cancelling Esc: inside the game program

using Tree = std::map<std::string, std::string>;  // relative path -> bytes, "/" for a folder

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Tree snapshot(const fs::path& root) {
    Tree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        tree[fs::relative(it->path(), root).string()] = it->is_directory() ? "/" : readFile(it->path());
    return tree;
}

std::vector<std::string> treeDifference(const Tree& a, const Tree& b) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) out.push_back("- " + name);
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) out.push_back("+ " + name);
    return out;
}

// The child's script: which keys go in when the options panel and the finish panel show,
// and whether the copy is cancelled.
struct Script {
    std::vector<uint8_t> optionKeys;
    bool cancel;
};
Script gScript;
bool gSentOptions = false, gSentFinish = false;
int gCopyPolls = 0;
std::FILE* gBoxes = nullptr;

std::string currentWindow() {
    const int32_t lib = winGetLibWindow();
    for (int slot = 0; slot < kWinSlots; ++slot)
        if (const WinRecord* r = winGetRecord(slot); r && r->libWindow == lib) return r->name;
    return "";
}

void press(uint8_t key) {
    sysInjectKey(key, true);
    sysInjectKey(key, false);
}

// Runs on every input poll of the installer, as a user at the keyboard would.
void scriptedUser() {
    const std::string window = currentWindow();
    if (strcasecmp(window.c_str(), "InstallPanel") == 0 && !gSentOptions) {
        gSentOptions = true;
        for (uint8_t key : gScript.optionKeys) press(key);
    } else if (strcasecmp(window.c_str(), "Finished") == 0 && !gSentFinish) {
        gSentFinish = true;
        press(kKeyEnter);
    } else if (gSentOptions && strcasecmp(window.c_str(), "Main") == 0 && gScript.cancel &&
               ++gCopyPolls == kCancelAfterPolls) {
        press(kKeyEscape);
    }
}

std::FILE* gDebug = nullptr;
bool gUserAttached = false;
// The installer's debug lines go to a file; the first line after the library has started
// (its input loop is set up) attaches the scripted user to the input loop.
int writeDebug(const char* text) {
    std::fputs(text, gDebug);
    std::fflush(gDebug);
    if (!gUserAttached && windowIsStarted()) {
        gUserAttached = true;
        inputAddBackgroundProcess(scriptedUser);
    }
    return 0;
}

int answerBox(const char* text, const char* title, int style) {
    const bool question = (style & kMsgBoxYesNo) != 0;
    std::fprintf(gBoxes, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(gBoxes);
    return question ? (gScript.cancel ? kMsgBoxAnswerYes : kMsgBoxAnswerNo) : kMsgBoxAnswerOk;
}

// Runs the installer from the media in a child process; its exit status: 0 after a
// completed installation, 3 otherwise.
int runSetup(const std::string& prefix, const std::string& applications, const std::string& scratch,
             const Script& script) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // The installer starts as a fresh process finds the library, whatever ran before.
        archiveReset();
        fontExit();
        gScript = script;
        gBoxes = std::fopen((scratch + "/boxes.txt").c_str(), "a");
        gDebug = std::fopen((scratch + "/setup.log").c_str(), "a");
        debugSetPrintFunction(writeDebug);
        sysDrivesSetPrefix(prefix.c_str());
        sysShellSetApplicationsFolder(applications.c_str());
        sysSetLockFolder(scratch.c_str());
        msgBoxSetHook(answerBox);
        gAppActive = 1;
        std::string program = std::string(testPath("QEL2_TEST_MEDIA_DIR")) + "/setup";
        std::string language = "-l=English";
        char* argv[] = {program.data(), language.data(), nullptr};
        setupMain(2, argv);
        sysRunExitHandlers();
        std::fclose(gBoxes);
        _exit(gInstallDone ? 0 : 3);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts a program with its working folder and extra environment; its exit status. With
// untilQuit the program is asked to end (as a closed window asks) once it handles the
// request, which shows that it reached its input loop.
int runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
               const std::vector<std::string>& environment, bool untilQuit) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (untilQuit) {
        // SIGTERM becomes the display's quit event once the program's display is up.
        const std::string status = "/proc/" + std::to_string(child) + "/status";
        for (int i = 0; i < 3000; ++i) {
            std::istringstream lines(readFile(status));
            std::string line;
            unsigned long long caught = 0;
            while (std::getline(lines, line))
                if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
            if (caught & (1ull << (SIGTERM - 1))) break;
            usleep(10000);
        }
        kill(child, SIGTERM);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> logBody(const std::string& path) {
    std::istringstream in(readFile(path));
    std::vector<std::string> body;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "-- Log End--") break;
        if (inside) body.push_back(line);
        if (line == "-- Log Begin --") inside = true;
    }
    return body;
}

// The program an Exec line names (its first word, unquoted).
std::string execProgram(const std::string& entry) {
    std::istringstream in(entry);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Exec=", 0) == 0) {
            std::string exec = line.substr(5);
            if (!exec.empty() && exec[0] == '"') return exec.substr(1, exec.find('"', 1) - 1);
            return exec.substr(0, exec.find(' '));
        }
    return "";
}

TEST(SetupEndToEnd, InstallsCancelsAndUninstallsFromTheMedia) {
    ScratchDir scratch;
    const std::string prefix = scratch.path() + "/prefix";
    const std::string xdg = scratch.path() + "/xdg";
    const std::string applications = xdg + "/applications";
    const fs::path media = testPath("QEL2_TEST_MEDIA_DIR");
    fs::create_directories(applications);
    // The prefix as a system has it before any installation: drive C: with its Windows
    // folder and a registry.
    sysDrivesSetPrefix(prefix.c_str());
    sysWindowsFolder();
    ASSERT_TRUE(sysRegCreateKey(SysRegRoot::CurrentUser, "Software", nullptr, nullptr));
    const Tree untouched = snapshot(prefix), noEntries = snapshot(applications);

    // 1. Enter on the options panel takes the first type, drive C: and \QEL2.
    ASSERT_EQ(runSetup(prefix, applications, scratch.path(), Script{{kKeyEnter}, false}), 0);
    EXPECT_EQ(scratch.read("boxes.txt"), "");
    const fs::path dest = fs::path(prefix) / "drive_c" / "QEL2";
    const Tree installed = snapshot(media / "GAME");
    ASSERT_FALSE(installed.empty());
    for (const auto& [name, bytes] : installed) {
        if (bytes == "/") EXPECT_TRUE(fs::is_directory(dest / name)) << name;  // a folder of the game (maps)
        else EXPECT_EQ(readFile(dest / name), bytes) << name;
    }
    EXPECT_EQ(fs::status(dest / "qel2").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    for (const char* key : {"SOFTWARE\\Glimmerax\\Q.E.L. 2\\1.0",
                            "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qel2",
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Q.E.L. 2"})
        EXPECT_TRUE(sysRegOpenKey(SysRegRoot::LocalMachine, key, nullptr)) << key;
    SysRegKey uninstall;
    std::string command;
    ASSERT_TRUE(sysRegOpenKey(SysRegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Q.E.L. 2",
                              &uninstall));
    ASSERT_TRUE(sysRegQueryString(uninstall, "UninstallString", &command));
    EXPECT_EQ(command, "C:\\WINDOWS\\qvuninst.exe -fC:\\QEL2\\uninst.log");

    std::map<std::string, std::string> entries;
    for (const auto& [name, bytes] : snapshot(applications)) entries[name] = execProgram(bytes);
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& [name, program] : entries) EXPECT_TRUE(fs::is_regular_file(program)) << name << " " << program;
    EXPECT_EQ(fs::path(entries["Q_E_L__2-Q_E_L__2.desktop"]), dest / "qel2");
    EXPECT_EQ(fs::path(entries["Q_E_L__2-Read_Me.desktop"]), dest / "README.txt");
    EXPECT_EQ(fs::path(entries["Q_E_L__2-Uninstall_Q_E_L__2.desktop"]),
              fs::path(prefix) / "drive_c" / "WINDOWS" / "qvuninst.exe");

    // The log: the folder, every file, the keys, then the Start-menu folders and shortcuts.
    const std::vector<std::string> body = logBody((dest / "uninst.log").string());
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body[0], "MadeDir C:\\QEL2");
    // The game's files, and its subfolders (maps) as they are made.
    size_t at = 1, copied = 0, folders = 0;
    for (; at < body.size(); ++at) {
        if (body[at].rfind("Copied ", 0) == 0) ++copied;
        else if (body[at].rfind("MadeDir C:\\QEL2\\", 0) == 0) ++folders;
        else break;
    }
    size_t installedFolders = 0;
    for (const auto& [name, bytes] : installed) installedFolders += bytes == "/";
    EXPECT_EQ(copied, installed.size() - installedFolders);
    EXPECT_EQ(folders, installedFolders);
    size_t keys = 0;
    for (; at < body.size() && body[at].rfind("AddedRegKey \\\\HKEY_LOCAL_MACHINE\\", 0) == 0; ++at) ++keys;
    EXPECT_GE(keys, 9u);  // SOFTWARE ... 1.0, Software\Microsoft ... App Paths\qel2, Uninstall\Q.E.L. 2
    size_t shortcuts = 0;
    for (; at < body.size(); ++at) {
        const bool folder = body[at].rfind("MadeDir C:\\WINDOWS\\Start Menu", 0) == 0;
        const bool link = body[at].rfind("MadeShortcut C:\\WINDOWS\\Start Menu\\Programs\\Q.E.L. 2\\", 0) == 0;
        EXPECT_TRUE(folder || link) << body[at];
        shortcuts += link;
    }
    EXPECT_EQ(shortcuts, 3u);

    // 2. The installed game reads its data from its folder and ends with status 0.
    const std::vector<std::string> headless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                               "XDG_RUNTIME_DIR=" + scratch.path()};
    EXPECT_EQ(runProgram((dest / "qel2").string(), {}, dest.string(), headless, true), 0);
    fs::remove(dest / "qel2.ini");  // the game's own settings file, not the installation's

    // 3. A second installation into \QEL22, cancelled with Esc and Yes during the copy.
    const Tree beforeCancel = snapshot(prefix), entriesBeforeCancel = snapshot(applications);
    ASSERT_EQ(runSetup(prefix, applications, scratch.path(),
                       Script{{kKeyTab, kKeyTab, kKeyEndKey, kKeyTwo, kKeyEnter}, true}),
              3);
    EXPECT_NE(scratch.read("boxes.txt").find("cancel the installation"), std::string::npos);
    EXPECT_EQ(treeDifference(beforeCancel, snapshot(prefix)), std::vector<std::string>{});
    EXPECT_EQ(treeDifference(entriesBeforeCancel, snapshot(applications)), std::vector<std::string>{});

    // 4. The uninstaller removes the first installation.
    std::vector<std::string> environment = headless;
    environment.push_back("QEL2_PREFIX=" + prefix);
    environment.push_back("XDG_DATA_HOME=" + xdg);
    EXPECT_EQ(runProgram((fs::path(prefix) / "drive_c" / "WINDOWS" / "qvuninst.exe").string(),
                         {"-fC:\\QEL2\\uninst.log"}, scratch.path(), environment, false),
              0);
    EXPECT_EQ(treeDifference(untouched, snapshot(prefix)), std::vector<std::string>{});
    EXPECT_EQ(treeDifference(noEntries, snapshot(applications)), std::vector<std::string>{});
    sysDrivesSetPrefix(nullptr);
}

}  // namespace
