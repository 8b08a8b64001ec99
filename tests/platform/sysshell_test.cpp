// Shortcuts as desktop entries, programs started without a shell, command-line splitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sysdrives.h"
#include "platform/sysmsgbox.h"
#include "platform/sysshell.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

TEST(SysShell, ShortcutBecomesADesktopEntry) {
    ScratchDir dir;
    sysShellSetApplicationsFolder((dir.path() + "/apps").c_str());
    // The arguments are chosen for the quoting rules: a plain one, one with a percent sign and one
    // with a quote in it. The program's path has a space.
    SysShortcut s{"Quorvane", "/opt/My Games/qel2", "/opt/My Games", {"-x", "50%", "a\"b"}};
    std::string path = sysShellCreateShortcut("qel2-Quorvane Game", s);
    // The space in the entry's name becomes an underscore in the file name.
    ASSERT_EQ(path, dir.path() + "/apps/qel2-Quorvane_Game.desktop");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // A percent sign starts a field code in Exec, so it is doubled. The quote inside a"b needs a
    // backslash for the quoted argument, and that backslash is doubled once more for the entry's
    // string value, so two stand in the file.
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
    // A quote only switches whether blanks split: it may open inside a word, so a"b c"d is the
    // single argument "ab cd", and an empty pair still makes an argument. Backslashes in a path
    // are kept.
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
    // The script is started by its path, so it needs the right to be executed.
    fs::permissions(script, fs::perms::owner_all);
    // The argument is not read by a shell: its semicolon stays text.
    EXPECT_TRUE(sysShellSpawn(script, {"a; rm -rf x", dir.path() + "/out.txt"}, true));
    // Can be read at once because the spawn was told to wait until the script had ended.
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

namespace {

// Sets one environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    // Null as the value removes the variable. The old text is copied first, since setenv may
    // replace what getenv pointed to.
    ScopedEnv(const char* name, const char* value) : fName(name) {
        const char* old = std::getenv(name);
        fHad = old != nullptr;
        if (old) fOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (fHad)
            setenv(fName, fOld.c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a literal does.
    const char* fName;
    // Tells a variable that was set to empty text from one that was not set, so each goes back as
    // it was.
    bool fHad = false;
    std::string fOld;
};

// What recordDialog was called with. Tests assign a fresh one before use, so calls counts from
// zero, and the -1 cannot be taken for a real button index.
struct SeenDialog {
    int calls = 0;
    std::string title, text;
    std::vector<std::string> buttons;
    int returnIndex = -1;
};
SeenDialog gSeen;
// The button index that recordDialog reports as pressed.
int gDialogAnswer = 0;

// Takes the place of the system's dialog while it is set as the hook. It copies all texts, so the
// checks do not depend on the caller's pointers after the call.
int recordDialog(const char* title, const char* text, int count, const char* const* buttons, int returnIndex) {
    ++gSeen.calls;
    gSeen.title = title;
    gSeen.text = text;
    gSeen.buttons.assign(buttons, buttons + count);
    gSeen.returnIndex = returnIndex;
    return gDialogAnswer;
}

}  // namespace

TEST(SysShell, AChoiceOpensTheSystemsDialogWheneverADisplayCanBeReached) {
    // The installer asks its language before any window of its own is open: a display named
    // in the environment is enough for the system's dialog.
    struct Case {
        const char* display;
        const char* wayland;
        const char* driver;
        bool dialog;
    };
    // The dummy and offscreen drivers of SDL show nothing, so they rule out the dialog even with a
    // display named, and an empty DISPLAY counts as none.
    const Case cases[] = {
        {":7", nullptr, nullptr, true},
        {":7", nullptr, "x11", true},
        {nullptr, "wayland-0", nullptr, true},
        {":7", nullptr, "dummy", false},
        {":7", nullptr, "offscreen", false},
        {nullptr, nullptr, nullptr, false},
        {"", nullptr, nullptr, false},
    };
    sysSetSystemDialogHook(recordDialog);
    for (const Case& c : cases) {
        // All three are set or removed in each round, so the machine's own values cannot decide a
        // case; they return at the end of the round.
        ScopedEnv display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland), driver("SDL_VIDEODRIVER", c.driver);
        gSeen = SeenDialog{};
        gDialogAnswer = 1;
        const std::vector<std::string> buttons{"English", "German", "Cancel"};
        // The 0 is handed to the dialog as its return index, and the 2 is the answer when no
        // dialog can be shown. The hook answers 1, so the result tells which way was taken.
        int pressed = sysShellChoiceBox("Language Selection", "Please choose the language of the installation.", buttons,
                                        0, 2);
        std::string name = std::string(c.display ? c.display : "-") + "/" + (c.wayland ? c.wayland : "-") + "/" +
                           (c.driver ? c.driver : "-");
        EXPECT_EQ(sysDialogDisplayReachable(), c.dialog) << name;
        if (c.dialog) {
            EXPECT_EQ(gSeen.calls, 1) << name;
            EXPECT_EQ(gSeen.title, "Language Selection") << name;
            EXPECT_EQ(gSeen.buttons, buttons) << name;
            EXPECT_EQ(gSeen.returnIndex, 0) << name;
            EXPECT_EQ(pressed, 1) << name;  // what the person pressed
        } else {
            EXPECT_EQ(gSeen.calls, 0) << name;
            EXPECT_EQ(pressed, 2) << name;  // printed, and the default answer taken
        }
    }
    // The hook is shared by the whole program, so it is removed before other tests run.
    sysSetSystemDialogHook(nullptr);
}

TEST(SysShell, MessageBoxesUseTheSameDialogBeforeAWindowOpens) {
    // The driver variable is removed too, since a dummy driver set on the machine would keep the
    // dialog from opening.
    ScopedEnv display("DISPLAY", ":7"), driver("SDL_VIDEODRIVER", nullptr);
    sysSetSystemDialogHook(recordDialog);
    gSeen = SeenDialog{};
    sysMessageBox("qel2", "qel2 is already running.", true);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.text, "qel2 is already running.");
    EXPECT_EQ(gSeen.buttons, std::vector<std::string>{"OK"});
    // In the box with two buttons index 1 means yes and 0 means no, unlike the plain box, where OK
    // is the only button and has index 0.
    gDialogAnswer = 1;
    EXPECT_TRUE(sysMessageBoxOkCancel("Quit", "Really?"));
    gDialogAnswer = 0;
    EXPECT_FALSE(sysMessageBoxOkCancel("Quit", "Really?"));
    sysSetSystemDialogHook(nullptr);
}
