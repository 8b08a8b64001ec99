// The installing and finish panels, the second and third of the installer's panels.
#include "Setup/instpanel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

#include "Setup/config.h"
#include "Setup/focus.h"
#include "Setup/instlog.h"
#include "Setup/instreg.h"
#include "Setup/instutil.h"
#include "Setup/keycodes.h"
#include "Setup/msgbox.h"
#include "Setup/optpanel.h"
#include "Setup/setupmain.h"
#include "Setup/shortcut.h"
#include "Setup/uninstall.h"
#include "Setup/widget.h"
#include "Setup/window.h"
#include "VRK/archstream.h"
#include "VRK/color.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "platform/sysdrives.h"
#include "platform/systime.h"

namespace fs = std::filesystem;

namespace {

// Carries out the chosen installation and then shows the closing message. The installing part
// reads a file list from the archive, creates folders and copies files from it, then writes
// registry keys, the uninstaller and shortcuts, logging as it goes. The shared panelResult steers
// both panels: 0 means still running, 1 cancelled and 3 finished. A cancel inside the copy skips
// the later steps, and the log is closed before the rollback reads it. The finish panel is a loop
// that polls input until panelResult is no longer 0.
constexpr int kMsgStyle = 0x4001;
constexpr int kWarningStyle = 0x2001;
constexpr int kQuestionStyle = 0x8004;
constexpr uint32_t kStepPauseMs = 1000;
constexpr uint32_t kIdleWaitMs = 10;
constexpr int32_t kFinishWidth = 360, kFinishHeight = 200;
constexpr int32_t kFinishMargin = 10, kButtonExtraWidth = 45, kButtonExtraHeight = 7;
constexpr uint32_t kPanelWindowFlags = 4;
constexpr int kWhite555 = 0x7FFF;
constexpr fs::perms kExecBits = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr int kFileListLineBytes = kInstPathBytes + 2;  // 260 characters, a line feed, the end

void errorBox(const char* key) { msgBox(instGetString(key), instGetString("MsgError"), kMsgStyle); }
void errorBoxf(const char* key, std::initializer_list<TextArg> args) {
    instMessageBoxf(instGetString("MsgError"), instGetString(key), args);
}

// The separator is added only when the folder lacks one: "C:\Game" and "C:\Game\" both give
// "C:\Game\a.dat" for "a.dat". An empty folder gives "\a.dat".
std::string inDestination(const char* name) {
    std::string dest = gDestDir;
    return dest + (!dest.empty() && dest.back() == '\\' ? "" : "\\") + name;
}

void loadBackground(const char* section, const char* note) {
    const char* name = setupSetting(section, "Background");
    // A picture that is already showing is not loaded again; the names are compared without regard
    // to case.
    if (!name || !*name || strcasecmp(name, setupGetBackgroundName()) == 0) return;
    debugPrint(note, name);
    setupLoadBackground(name);
}

// Takes one name of a file entry at p into out: a quoted name or the text up to the next
// space (the rest of the text with untilSpace false); the position behind it, or null for
// a quoted name without its closing quote.
const char* takeName(const char* p, char* out, bool untilSpace) {
    size_t length = 0;
    const char* next = nullptr;
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        if (!close) {
            instMessageBoxf(instGetString("MsgError"), "Error finding closing quote in '%s'.\n", {p + 1});
            return nullptr;
        }
        ++p;
        // The length counts the text between the quotes: for "my file.dat" in quotes it is 11.
        // Spaces inside belong to the name, and the next position lies behind the closing quote.
        length = static_cast<size_t>(close - p);
        next = close + 1;
    } else {
        const char* end = untilSpace ? std::strchr(p, ' ') : nullptr;
        if (!end) end = p + std::strlen(p);
        const char* last = end;
        // Only a name that takes the rest of the text can end in blanks, so only then are they
        // trimmed: "b c.dat  " becomes "b c.dat".
        if (!untilSpace)
            while (last > p && (last[-1] == ' ' || last[-1] == '\t')) --last;
        length = static_cast<size_t>(last - p);
        next = end;
    }
    // A longer name is cut to 519 characters so that the terminator fits. The returned position
    // still lies behind the whole name, so parsing goes on at the right place.
    length = std::min(length, static_cast<size_t>(kFileEntryNameBytes - 1));
    std::memcpy(out, p, length);
    out[length] = '\0';
    return next;
}

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Copies one file in chunks; false when the user cancelled.
bool copyOne(const char* sourceName, const std::string& target, uint32_t* total, ArchiveStream* list) {
    const std::string sourceHost = sysDrivePath(sourceName);
    std::FILE* in = sourceHost.empty() ? nullptr : std::fopen(sourceHost.c_str(), "rb");
    // A file that cannot be opened is reported and skipped. The result is still true, because
    // false would make copyFiles stop as for a cancel.
    if (!in) {
        errorBoxf("ErrReadFile", {sourceName});
        return true;
    }
    const std::string targetHost = sysDrivePath(target.c_str());
    // This must come before the target is opened: "wb" creates the file, after which every target
    // would look as if it had been there, and the rollback would leave it in place.
    if (instFileExists(target.c_str())) logNoteExistingFile(target.c_str());
    std::FILE* out = targetHost.empty() ? nullptr : std::fopen(targetHost.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        errorBoxf("ErrOpenWriteFile", {target.c_str()});
        return true;
    }
    debugPrint("Copying %s...\n", sourceName);
    static char chunk[kCopyChunkBytes];
    // The size covers the whole installation type, not this file, and total runs on from file to
    // file, so one progress bar spans the entire copy.
    const int32_t size = static_cast<int32_t>(gInstallTypes[gInstallTypeIndex].size);
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        // Esc is looked for once per chunk, so an answer comes after at most 8192 bytes. The
        // mouse, hidden by installingPanel, is shown for the question and hidden again when the
        // copy goes on.
        if (inputPoll() == kCodeEsc) {
            mouseShow();
            if (msgBox(instGetString("InstallCancelStr"), instGetString("MsgQuestion"), kQuestionStyle) ==
                kMsgBoxAnswerYes) {
                // A confirmed cancel releases everything here, including the list and progress bar
                // that copyFiles set up. The partial target is deleted at once because it has no
                // log line yet, so the rollback would not find it.
                std::fclose(in);
                std::fclose(out);
                instProgressDelete();
                archiveCloseFile(list);
                std::remove(targetHost.c_str());
                panelResult = 1;
                return false;
            }
            mouseHide();
        }
        if (std::fwrite(chunk, 1, n, out) != n) {
            errorBoxf("ErrWriteFile", {errno, target.c_str()});
            std::fclose(in);
            std::fclose(out);
            std::remove(targetHost.c_str());  // never left behind half written and unlisted
            return true;
        }
        *total += static_cast<uint32_t>(n);
        instProgressSet(*total, size);
    }
    // The error flag has to be read while the stream is open; fread returns 0 both at the end of
    // the file and on an error, so the loop cannot tell them apart.
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    // Buffered data may fail to reach the disk only at closing, so the file counts as written only
    // after this check.
    if (std::fclose(out) != 0) {
        errorBoxf("ErrWriteFile", {errno, target.c_str()});
        std::remove(targetHost.c_str());
        return true;
    }
    if (readFailed) errorBoxf("ErrReadFile", {sourceName});
    // A program stays runnable on this system: the source's execute bits go with it.
    std::error_code ec;
    const fs::perms mode = fs::status(sourceHost, ec).permissions() & kExecBits;
    // The bits are added to the target's own permissions rather than replacing them. A failed
    // status query leaves the target as it is.
    if (!ec && mode != fs::perms::none) fs::permissions(targetHost, mode, fs::perm_options::add, ec);
    // The line is logged after the target was closed successfully; its text is what
    // logWroteThisRun later compares during a rollback.
    logWrite("%s %s", kLogCopied, target.c_str());
    return true;
}

void registryStep() {
    const char* title = setupSetting("Registry", "Title");
    const char* company = setupSetting("Registry", "Company");
    const char* executable = setupSetting("Registry", "Executable");
    const char* version = setupSetting("Registry", "Version");
    // All four settings are checked before anything is written, so an incomplete settings file
    // leaves no half of the entries behind.
    if (!title || !company || !executable || !version) {
        msgBox("Some registry entries are missing in the settings file!", "Script Error!", kMsgStyle);
        return;
    }
    debugPrint("Adding registry keys...\n");
    setupShowInfoText("Strings", "CreateRegKeys", "Installing", "Translucency");
    // The hook has to be set before the first key is made, otherwise that key would be missing
    // from the install log.
    registrySetLogHook(logWrite);
    registryWriteAppKeys(company, title, version, gSrcDir, gDestDir, executable, gLanguage);
    registryWriteUninstallEntry(title, gDestDir);
    // The pause keeps the message readable for at least a second, however fast the writes were.
    sysSleep(kStepPauseMs);
    setupCloseInfoWindow();
}

void shortcutStep() {
    setupShowInfoText("Strings", "CreateShortcuts", "Installing", "Translucency");
    // A failed start gives a warning, but the shortcuts are still attempted below. The stop call
    // is made only after a successful start, so the two stay paired.
    const bool started = instShortcutsStart() != 0;
    if (!started) msgBox(instGetString("ErrNoShortcuts"), instGetString("MsgWarning"), kWarningStyle);
    const char* folder = setupSetting("Shortcuts", "Folder", "");
    instCreateShortcutFromKeys(folder, gDestDir, "ProductTitle", "ProductExe");
    instCreateShortcutFromKeys(folder, gDestDir, "Readme", "ReadmeFile");
    if (const char* format = setupSetting("Shortcuts", "Uninstall")) {
        char name[kInstPathBytes];
        textFormat(name, sizeof name, format, {setupSetting("Registry", "Title", "")});
        std::string windows = sysWindowsFolder();
        while (!windows.empty() && windows.back() == '\\') windows.pop_back();
        // The log's path is one argument, quoted when it holds a space.
        std::string log = logPathIn(gDestDir);
        std::string arguments = "-f" + (log.find(' ') != std::string::npos ? "\"" + log + "\"" : log);
        instCreateProgramShortcut(folder, windows.c_str(), name, kUninstallerName, arguments.c_str());
    }
    if (started) {
        instShortcutsStop();
        sysSleep(kStepPauseMs);
    }
    setupCloseInfoWindow();
}

}  // namespace

int parseFileEntry(const char* text, char* source, char* destination) {
    if (!text || !source || !destination) return 0;
    const char* p = skipBlanks(text);
    const bool quoted = *p == '"';
    // Only a space parts two unquoted names. Without one, the whole text is a single name, even
    // with a tab inside.
    if (!quoted && !std::strchr(p, ' ')) {
        takeName(p, source, false);
        // The copy fits because takeName has already limited the source to the size both buffers
        // share.
        std::memcpy(destination, source, std::strlen(source) + 1);
        return 1;
    }
    p = takeName(p, source, true);
    if (!p) return 0;
    p = skipBlanks(p);
    if (!*p) {
        std::memcpy(destination, source, std::strlen(source) + 1);
        return 1;
    }
    return takeName(p, destination, false) ? 1 : 0;
}

// Walks the file list line by line: "d=" makes a folder, "f=" copies a file, and other lines, such
// as the "s=" size line, are passed over. Problems with one entry are reported or noted and the
// walk continues; only a cancel ends it early.
void copyFiles() {
    if (!instProgressCreate(setupSetting("Installing", "ProgressEmpty", ""), setupSetting("Installing", "ProgressFull", ""),
                            setupSettingInt("Installing", "Progressx", -1), setupSettingInt("Installing", "Progressy", -1)))
        errorBox("ErrProgress");
    const InstallType& type = gInstallTypes[gInstallTypeIndex];
    const char* listKey = setupSetting(type.section, "List");
    char listName[kInstPathBytes];
    ArchiveStream* list = nullptr;
    if (listKey && *listKey && instExpandMacros(listName, listKey, sizeof listName)) {
        debugPrint("File list: %s\n", listName);
        list = archiveOpenFile(listName, "rt");
    }
    if (!list) {
        errorBox("ErrFileList");
        instProgressDelete();
        return;
    }
    // Each copyOne call adds its bytes here, so the bar does not start again at zero for the next
    // file.
    uint32_t total = 0;
    char line[kFileListLineBytes];
    char source[kFileEntryNameBytes], destination[kFileEntryNameBytes];
    while (archiveGetLine(line, sizeof line, list)) {
        size_t n = std::strlen(line);
        while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        if (line[0] == 'd' && line[1] == '=') {
            // Folders and files of the list stay inside the destination.
            if (!instIsSafeRelativePath(line + 2)) {
                debugPrint("Refused file-list folder '%s'\n", line + 2);
                continue;
            }
            const std::string folder = inDestination(line + 2);
            if (!instMakeDirectory(folder.c_str())) errorBoxf("ErrCreateDir", {folder.c_str()});
        } else if (line[0] == 'f' && line[1] == '=') {
            if (!parseFileEntry(line + 2, source, destination)) continue;
            // Both names are tested, since either could otherwise lead out of its folder, for
            // example "..\a.dat". A refused entry is skipped and the rest of the list still runs.
            if (!instIsSafeRelativePath(source) || !instIsSafeRelativePath(destination)) {
                debugPrint("Refused file-list entry '%s'\n", line + 2);
                continue;
            }
            // On a cancel copyOne has already closed the list and deleted the progress bar, so
            // this returns directly; running the cleanup below would release them twice.
            if (!copyOne(source, inDestination(destination), &total, list)) return;
        }
    }
    instProgressSet(total, static_cast<int32_t>(type.size));
    archiveCloseFile(list);
    debugPrint("XFER: Total written: %u, total size: %u\n", total, type.size);
    instProgressDelete();
}

int installingPanel() {
    panelResult = 0;
    loadBackground("Installing", "Loading installing screen, %s ...\n");
    mouseHide();
    copyFiles();
    // After a cancel no keys, uninstaller or shortcuts are made, which leaves the rollback just
    // the copied files and folders to undo.
    if (panelResult != 1) {
        registryStep();
        instCopyUninstaller();
        shortcutStep();
    }
    if (panelResult == 0) panelResult = 3;
    // logClose moves the log into the destination folder, and instRollback reads it there, so this
    // order must stay. Lines written after this point would be dropped.
    logClose();
    if (panelResult == 1) instRollback();
    return panelResult;
}

int finishPanel() {
    panelResult = 0;
    ScreenRect screen{0, 0, 639, 479};
    winGetRect(&screen);
    // Centres the window from the rectangle's right and bottom edges: 639 and 479 give x = 139 and
    // y = 139.
    const int32_t x = (screen.right - kFinishWidth) / 2, y = (screen.bottom - kFinishHeight) / 2;
    loadBackground("AllDone", "Displaying finish screen, %s ...\n");
    mouseShow();
    // The setting is a percentage: 60 becomes 0.6, which darkens the background under the window.
    const float brightness = static_cast<float>(setupSettingInt("AllDone", "Translucency", 60)) / 100.0f;
    if (!instOpenShadedWindow("Finished", x, y, kFinishWidth, kFinishHeight, brightness, kPanelWindowFlags)) return 0;
    // instOpenShadedWindow leaves its window popped, so it is pushed again to receive the button
    // and the text. The winPop after the loop balances this.
    winPush("Finished");
    focusInit();
    const char* ok = instGetString("ButtonOK");
    const int32_t bw = gTextWidth(ok) + kButtonExtraWidth, bh = gTextHeight() + kButtonExtraHeight;
    // The button sits in the lower right corner, 10 pixels from both edges, whatever width its
    // label needs.
    const int32_t bx = kFinishWidth - bw - kFinishMargin, by = kFinishHeight - bh - kFinishMargin;
    instCreateBevelButton("OK", bx, by, bw, bh, 0, kFinishWidth);
    winSetButtonCallback("OK", panelAction, 0);
    winSetButtonLabel("OK", ok, 1, 1, 0, 0);
    focusAdd("OK", bx - 1, by - 1, bw + 1, bh + 1, buttonKeyHandler);
    char message[kInstPathBytes] = "";
    std::snprintf(message, sizeof message, "%s", setupSetting("AllDone", "Message", ""));
    instUnescapeNewlines(message, sizeof message);
    winPrintBox(winGetLibWindow(), message, kFinishWidth - 2 * kFinishMargin, kFinishHeight - 2 * kFinishMargin,
                kFinishMargin, kFinishMargin, gColorIndexTable[kWhite555] | kWinLabelFlags, kWinAlignLeft);
    winDraw();
    // Esc ends the loop here with 3; the OK button ends it through its callback, panelAction.
    // Sleeping only when no code came in lets waiting input be handled without delay.
    while (panelResult == 0) {
        const int32_t code = inputPoll();
        if (code == kCodeEsc) panelResult = 3;
        focusTrackMouse(code);
        if (code == kCodeNone) sysSleep(kIdleWaitMs);
    }
    winDelete("Finished");
    winPop();
    focusClear();
    return panelResult;
}
