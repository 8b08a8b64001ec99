// Drive letters of the installer on the host.
#include "platform/sysdrives.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/sysfiles.h"

namespace fs = std::filesystem;

namespace {

// As the free space given to sysDriveSetFreeSpace, this value (all 64 bits set) removes the
// override instead of storing one.
constexpr uint64_t kNoOverride = ~uint64_t{0};

std::string gPrefix;       // empty: the default
std::string gMediaFolder;  // empty: the running program's folder
// Keyed by upper-case letter. An entry supplies the free space reported and also lets sysDriveRoot
// create the folder of a drive other than the media drive.
std::map<char, uint64_t> gFreeOverride;

// The first variable that is set and not empty wins. QEL2_PREFIX is taken as it is, the other two
// get a subfolder appended.
std::string defaultPrefix() {
    if (const char* env = std::getenv("QEL2_PREFIX"); env && *env) return env;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/qel2";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/qel2";
    return "/tmp/qel2";
}

// The cast to unsigned char matters: std::toupper is undefined for negative values other than EOF,
// which a plain char above 127 can become.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string driveFolderName(char letter) {
    return std::string("drive_") + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

}  // namespace

void sysDrivesSetPrefix(const char* hostFolder) { gPrefix = hostFolder ? hostFolder : ""; }

// Errors from creating the folder are dropped, so the returned path may not exist.
std::string sysDrivesPrefix() {
    std::string prefix = gPrefix.empty() ? defaultPrefix() : gPrefix;
    std::error_code ec;
    fs::create_directories(prefix, ec);
    return prefix;
}

void sysDrivesSetMediaFolder(const char* hostFolder) { gMediaFolder = hostFolder ? hostFolder : ""; }

// An empty result means there is no such drive. The media drive returns before any check that its
// folder exists.
std::string sysDriveRoot(char letter) {
    letter = upper(letter);
    if (letter < 'A' || letter > 'Z') return {};
    if (letter == kSysMediaDrive) {
        if (!gMediaFolder.empty()) return gMediaFolder;
        return fs::path(sysModuleFileName()).parent_path().string();
    }
    std::string root = sysDrivesPrefix() + "/" + driveFolderName(letter);
    std::error_code ec;
    // Other letters are drives only if their folder is already there, so a folder made for an
    // override keeps its drive after the override is erased.
    if (letter == 'C' || gFreeOverride.count(letter)) fs::create_directories(root, ec);
    return fs::is_directory(root, ec) ? root : std::string();
}

// For example, "D:\A\..\B\x" collects A, drops it at "..", then joins B and x as the root of D
// plus "/B/x". "D:B" also starts at the root, as there is no current folder per drive.
std::string sysDrivePath(const char* windowsPath) {
    if (!windowsPath) return {};
    std::string path(windowsPath);
    std::string root;
    size_t rest = 0;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        root = sysDriveRoot(path[0]);
        if (root.empty()) return {};
        rest = 2;
    } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        root = sysDriveRoot('C');
    } else {
        return sysHostPath(windowsPath);
    }
    // Resolve "." and ".." inside the drive; climbing above its root is refused.
    std::vector<std::string> parts;
    size_t start = rest;
    // start may equal the size, as for "C:" or after a trailing slash; that yields an empty part,
    // which is skipped.
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            // Checked at each step, so "C:\..\A" is refused although it names a later folder.
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string joined = root;
    for (const auto& part : parts) joined += "/" + part;
    return sysHostPath(joined.c_str());
}

// Drives count from 1, so 3 is C. On failure a non-null freeBytes is left at 0.
bool sysDriveFreeSpace(int driveNumber, uint64_t* freeBytes) {
    if (freeBytes) *freeBytes = 0;
    if (driveNumber < 1 || driveNumber > 26 || !freeBytes) return false;
    char letter = static_cast<char>('A' + driveNumber - 1);
    auto it = gFreeOverride.find(letter);
    // Looked up even when an override exists, since a drive without a root has no free space to
    // report.
    std::string root = sysDriveRoot(letter);
    if (root.empty()) return false;
    *freeBytes = it != gFreeOverride.end() ? it->second : sysFreeDiskSpace(root.c_str());
    return true;
}

void sysDriveSetFreeSpace(char letter, uint64_t freeBytes) {
    letter = upper(letter);
    if (freeBytes == kNoOverride)
        gFreeOverride.erase(letter);
    else
        gFreeOverride[letter] = freeBytes;
}

// Creates the folder on the host but returns the Windows form, which callers pass through
// sysDrivePath to reach it.
std::string sysWindowsFolder() {
    std::error_code ec;
    fs::create_directories(sysDriveRoot('C') + "/WINDOWS", ec);
    return "C:\\WINDOWS";
}

std::string sysSystemFolder() {
    std::error_code ec;
    fs::create_directories(sysDriveRoot('C') + "/WINDOWS/SYSTEM", ec);
    return "C:\\WINDOWS\\SYSTEM";
}
