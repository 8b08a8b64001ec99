// The installation's Start-menu shortcuts.
#include "Setup/shortcut.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "Setup/config.h"
#include "Setup/instlog.h"
#include "Setup/instutil.h"
#include "Setup/setupmain.h"
#include "Setup/uninstall.h"
#include "VRK/memory.h"
#include "platform/sysdrives.h"
#include "platform/sysregistry.h"
#include "platform/sysshell.h"

namespace {

constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kDefaultPrograms = "\\Start Menu\\Programs";
// The PE signature is searched only within these leading bytes of a program.
constexpr size_t kHeaderBytes = 512;
constexpr size_t kPeOffsetAt = 60;

// Gate of the shortcut step: while it is false, instCreateShortcut refuses every request, so
// instShortcutsStart has to come first.
bool gStarted = false;

// Adds the separator only when the folder does not end in one, so both "C:\Games" and "C:\" give a
// single backslash before the name. An empty folder gives "\name".
std::string joinPath(const std::string& folder, const char* name) {
    return folder + (!folder.empty() && folder.back() == '\\' ? "" : "\\") + name;
}

// The last dot counts only when no backslash follows it: "C:\app.d\run" has no extension, although
// its folder name contains a dot. Case is ignored.
bool hasExtension(const std::string& path, const char* extension) {
    size_t dot = path.rfind('.');
    return dot != std::string::npos && path.find('\\', dot) == std::string::npos &&
           strcasecmp(path.c_str() + dot, extension) == 0;
}

}  // namespace

int instGetProgramsFolder(char* buffer, size_t size) {
    if (!buffer || !size) return 0;
    SysRegKey key;
    std::string value;
    // A missing key, a missing value and an empty value all lead to the folder below the Windows
    // folder.
    if (!sysRegOpenKey(SysRegRoot::CurrentUser, kShellFoldersKey, &key) ||
        !sysRegQueryString(key, "Programs", &value) || value.empty())
        value = sysWindowsFolder() + kDefaultPrograms;
    // The terminator has to fit too. A buffer that is too small is left untouched and 0 is
    // returned, never a cut path.
    if (value.size() + 1 > size) return 0;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return 1;
}

int instShortcutsStart() {
    gStarted = sysShellShortcutsWritable();
    return gStarted ? 1 : 0;
}

void instShortcutsStop() { gStarted = false; }

int instCreateShortcut(const char* folder, const char* name, const char* target, const char* workingFolder,
                       const char* arguments) {
    if (!gStarted || !name || !target) return 0;
    char programs[kInstPathBytes];
    if (!folder) {
        if (!instGetProgramsFolder(programs, sizeof programs)) return 0;
        folder = programs;
    }
    // No file is written at this path here; it serves the length check and the entry's id. The
    // extension must be there because uninstallShortcutId cuts the name at its last dot: without
    // it, "Game 1.2" would become "Game 1".
    const std::string link = joinPath(folder, name) + ".lnk";
    if (link.size() >= kInstPathBytes) return 0;
    SysShortcut shortcut;
    shortcut.name = name;
    // Callers pass installer paths, while the desktop entry needs host paths. A target that maps
    // to nothing ends the call below before any entry is written.
    shortcut.target = sysDrivePath(target);
    shortcut.workingFolder = workingFolder ? sysDrivePath(workingFolder) : std::string();
    if (arguments) shortcut.arguments = sysShellSplitArguments(arguments);
    if (shortcut.target.empty()) return 0;
    // The id is built from the link path by the same function the uninstaller applies to the
    // logged path, so both must keep using it for an entry to be found again.
    return sysShellCreateShortcut(uninstallShortcutId(link.c_str()), shortcut).empty() ? 0 : 1;
}

int instCreateShortcutFromKeys(const char* group, const char* destination, const char* nameKey, const char* fileKey) {
    const char *name = nullptr, *file = nullptr;
    // Both texts are fetched before anything is made, so a script that has only one of the two
    // keys leaves no group folder behind.
    if (!configGetString(gSetupConfig, "Shortcuts", nameKey, &name) ||
        !configGetString(gSetupConfig, "Shortcuts", fileKey, &file))
        return 0;
    return instCreateProgramShortcut(group, destination, name, file, nullptr);
}

int instCreateProgramShortcut(const char* group, const char* folder, const char* name, const char* file,
                              const char* arguments) {
    if (!group || !folder || !name || !file) return 0;
    const std::string target = joinPath(folder, file);
    char programs[kInstPathBytes];
    if (!instGetProgramsFolder(programs, sizeof programs)) return 0;
    // An empty group puts the shortcut directly into the Programs folder.
    const std::string menu = *group ? joinPath(programs, group) : std::string(programs);
    // The group folder is made before the target is checked, so it exists even when the call then
    // returns 0 for a missing program.
    instMakeDirectory(menu.c_str());
    debugPrint("Creating shortcut %s: %s\n", name, target.c_str());
    if (!instFileExists(target.c_str())) return 0;
    // Cut from the joined path rather than taken from folder, because file may have subfolders:
    // "C:\Games" with "bin\run.exe" works in "C:\Games\bin".
    const std::string working = target.substr(0, target.rfind('\\'));
    // This system cannot tell a program's type itself: the extension and the header decide.
    const bool dos = hasExtension(target, ".bat") || (hasExtension(target, ".exe") && instIsDosExecutable(target.c_str()));
    // The kind of program changes only the extension written to the log. The desktop entry is the
    // same, and its id ignores the extension.
    const char* extension = dos ? "pif" : "lnk";
    if (!instCreateShortcut(menu.c_str(), name, target.c_str(), working.c_str(), arguments)) {
        debugPrint("Error: Could not create shortcut!\n");
        return 0;
    }
    // Logged only after success, so a rollback does not look for an entry that was never made. The
    // single space after the keyword is where uninstallReadLog splits the line; later spaces stay
    // in the path.
    logWrite("%s %s\\%s.%s", kLogMadeShortcut, menu.c_str(), name, extension);
    return 1;
}

int instIsDosExecutable(const char* path) {
    std::string host = sysDrivePath(path);
    std::FILE* f = host.empty() ? nullptr : std::fopen(host.c_str(), "rb");
    if (!f) return 0;
    uint8_t header[kHeaderBytes] = {};
    const size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    // The offset field ends at byte 64, so a shorter file goes straight to the two-letter test.
    if (n >= kPeOffsetAt + 4) {
        // The offset is stored low byte first: the bytes 80 00 00 00 (hex) give 128. The top byte
        // is widened to unsigned before its shift so that it cannot run into the sign bit of an
        // int.
        const uint32_t at = header[kPeOffsetAt] | header[kPeOffsetAt + 1] << 8 | header[kPeOffsetAt + 2] << 16 |
                            static_cast<uint32_t>(header[kPeOffsetAt + 3]) << 24;
        // This has to come before the test for "MZ", because Windows programs start with those
        // letters as well.
        if (at >= 1 && at + 4 <= n && std::memcmp(header + at, "PE\0\0", 4) == 0) return 0;
    }
    if (n < 2) return 0;
    for (const char* magic : {"MZ", "NE", "LE"})
        if (header[0] == magic[0] && header[1] == magic[1]) return 1;
    return 0;
}
