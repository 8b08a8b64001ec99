// What the installer asks of the system shell.
#include "platform/sysshell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <strings.h>

#include "platform/sysdrives.h"
#include "platform/sysmsgbox.h"

// Writes and removes desktop entries, starts programs, and answers the installer's questions about
// write access, system version and components. Shortcut text is escaped twice, first per argument
// for the Exec line and then as a whole string value. Creating and removing a shortcut meet at the
// same file because both derive its path from the id. Version answers come from constants unless
// an override is held in the file-level variables, which have no lock, so use must stay on one
// thread.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Empty means no folder was set, and the environment decides instead.
std::string gApplicationsFolder;
bool gOsVersionSet = false;
SysOsVersion gOsVersion;
// Keys are lower case; both the setter and the lookup pass names through lowerText first.
std::map<std::string, std::array<uint16_t, 4>> gComponentOverride;

// The display, input and sound components this layer stands for, with the version it
// reports for them: newer than any the installer asks for.
constexpr const char* kComponents[] = {"ddraw.dll", "d3dim.dll", "dsound.dll", "dplayx.dll", "dinput.dll", "d3drgbxf.dll"};
constexpr uint16_t kComponentVersion[4] = {4, 6, 0, 318};
constexpr int kNtPlatform = 2;
constexpr int kReportedMajor = 5;

struct EntryPoint {
    const char* library;
    const char* entry;
};
constexpr EntryPoint kEntryPoints[] = {
    {"DDRAW.DLL", "DirectDrawCreate"}, {"DINPUT.DLL", "DirectInputCreateA"}, {"DSOUND.DLL", "DirectSoundCreate"}};

// Null gives an empty string. The cast to unsigned char matters because std::tolower is undefined
// for negative values other than EOF.
std::string lowerText(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One argument of an Exec line: quoted when it holds a reserved character, with '"', '`',
// '$' and '\\' escaped inside the quotes.
std::string execArgument(const std::string& arg) {
    std::string text;
    // An empty argument needs quotes, or it would vanish between the spaces of the line.
    bool quote = arg.empty();
    for (char c : arg) {
        if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c)) quote = true;
        // A single percent sign starts a field code in an Exec line, so a literal one is doubled;
        // this alone does not call for quotes.
        if (c == '%')
            text += "%%";
        else if (c == '"' || c == '`' || c == '$' || c == '\\')
            text += std::string("\\") + c;
        else
            text += c;
    }
    return quote ? "\"" + text + "\"" : text;
}

// A desktop-entry string value: backslashes doubled, line ends escaped.
std::string entryValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

}  // namespace

void sysShellSetApplicationsFolder(const char* hostFolder) { gApplicationsFolder = hostFolder ? hostFolder : ""; }

// The folder set by hand wins, then XDG_DATA_HOME, then HOME. A variable that is set but empty
// counts as unset, and with none of them the result is empty, which callers take as having no
// place for entries.
std::string sysShellApplicationsFolder() {
    if (!gApplicationsFolder.empty()) return gApplicationsFolder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/applications";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/applications";
    return {};
}

std::string sysShellExecLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = execArgument(program);
    for (const auto& arg : arguments) line += " " + execArgument(arg);
    return line;
}

namespace {

// The host path of the desktop entry of an id, or "" without an applications folder.
std::string entryPath(const std::string& id) {
    std::string folder = sysShellApplicationsFolder();
    if (folder.empty() || id.empty()) return {};
    std::string file = id;
    // Slashes and dots are replaced too, so an id cannot name another folder: "My Game/2" gives
    // "My_Game_2.desktop". Ids that differ only in replaced characters share one file.
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return folder + "/" + file + ".desktop";
}

}  // namespace

bool sysShellRemoveShortcut(const std::string& id) {
    std::string path = entryPath(id);
    std::error_code ec;
    return !path.empty() && fs::remove(path, ec);
}

bool sysShellShortcutsWritable() {
    std::string folder = sysShellApplicationsFolder();
    if (folder.empty()) return false;
    std::error_code ec;
    // The result is not looked at, because the call also returns false for a folder that already
    // exists; the checks below decide.
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) && access(folder.c_str(), W_OK) == 0;
}

std::string sysShellCreateShortcut(const std::string& id, const SysShortcut& shortcut) {
    std::string path = entryPath(id);
    if (path.empty()) return {};
    std::error_code ec;
    fs::create_directories(sysShellApplicationsFolder(), ec);
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + entryValue(shortcut.name) + "\n";
    // The order matters, as a reader undoes the string escaping first: the argument a$b becomes
    // "a\$b" in quotes, and its backslash is then doubled, giving "a\\$b" in the file.
    text += "Exec=" + entryValue(sysShellExecLine(shortcut.target, shortcut.arguments)) + "\n";
    if (!shortcut.workingFolder.empty()) text += "Path=" + entryValue(shortcut.workingFolder) + "\n";
    text += "Terminal=false\nCategories=Game;\n";
    // The text goes to a neighbouring file that is then renamed over the entry, so a failed write
    // leaves an earlier entry untouched. Being in the same folder keeps the rename within one file
    // system.
    std::string temp = path + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return {};
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so the file is closed even after a short write; it also flushes, so a
    // full disk may only show here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return {};
    }
    return path;
}

std::vector<std::string> sysShellSplitArguments(const std::string& line) {
    std::vector<std::string> args;
    std::string current;
    // inArg records that an argument has begun even if it has no characters yet, so a pair of
    // quotes yields an empty argument while repeated spaces yield none. For example, a "b c" ""
    // splits into a, b c and an empty string.
    bool inQuotes = false, inArg = false;
    for (char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (inArg) args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    // The last argument has no blank after it to end it; an unclosed quote also runs to here.
    if (inArg) args.push_back(current);
    return args;
}

bool sysShellSpawn(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
    std::vector<char*> argv;
    std::vector<std::string> storage;
    storage.push_back(program);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    // Pointers are taken only once storage is complete, since a later push_back could move the
    // strings and leave argv dangling.
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The C library reports a program that cannot be executed as a spawn failure.
    int status = 0;
    // A signal can interrupt waitpid before the program ends, hence the retry on EINTR. The exit
    // status is not passed on: true means started, not succeeded.
    if (wait)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    return true;
}

// Both the prefix and the root of drive C must be writable; an empty drive root counts as no.
bool sysShellIsAdministrator() {
    std::string prefix = sysDrivesPrefix();
    std::string drive = sysDriveRoot('C');
    return access(prefix.c_str(), W_OK) == 0 && !drive.empty() && access(drive.c_str(), W_OK) == 0;
}

SysOsVersion sysShellOsVersion() {
    if (gOsVersionSet) return gOsVersion;
    // The three values leave known at its default of true.
    return SysOsVersion{kNtPlatform, kReportedMajor, "Service Pack 6"};
}

void sysShellSetOsVersion(const SysOsVersion* version) {
    gOsVersionSet = version != nullptr;
    if (version) gOsVersion = *version;
}

// Overrides are searched first, so one can also give a version to a name outside the built-in
// list. On false, version is left unchanged.
bool sysShellComponentVersion(const char* fileName, uint16_t version[4]) {
    std::string name = lowerText(fileName);
    if (auto it = gComponentOverride.find(name); it != gComponentOverride.end()) {
        for (int i = 0; i < 4; ++i) version[i] = it->second[i];
        return true;
    }
    for (const char* known : kComponents)
        if (name == known) {
            for (int i = 0; i < 4; ++i) version[i] = kComponentVersion[i];
            return true;
        }
    return false;
}

void sysShellSetComponentVersion(const char* fileName, const uint16_t* version) {
    std::string name = lowerText(fileName);
    if (!version) {
        gComponentOverride.erase(name);
        return;
    }
    gComponentOverride[name] = {version[0], version[1], version[2], version[3]};
}

bool sysShellHasEntryPoint(const char* library, const char* entryPoint) {
    if (!library || !entryPoint) return false;
    // The library name matches in any letter case, but the entry point must match exactly.
    for (const auto& e : kEntryPoints)
        if (strcasecmp(e.library, library) == 0 && std::strcmp(e.entry, entryPoint) == 0) return true;
    return false;
}

int sysShellChoiceBox(const char* title, const char* text, const std::vector<std::string>& buttons, int defaultIndex,
                      int escapeIndex) {
    // The labels borrow the text of buttons, which must stay unchanged until the dialog returns.
    std::vector<const char*> labels;
    for (const std::string& b : buttons) labels.push_back(b.c_str());
    int pressed = sysSystemDialog(title, text, kSysDialogInformation, static_cast<int>(labels.size()), labels.data(),
                                  defaultIndex, escapeIndex);
    // A negative result means no button was chosen through a dialog, so the message goes to
    // standard error and the escape choice stands in.
    if (pressed >= 0) return pressed;
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    return escapeIndex;
}
