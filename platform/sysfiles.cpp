// Game file names on the host.
#include "platform/sysfiles.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
// missing.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

/** The entry of dir whose name equals name without regard to case, or name itself. */
std::string matchComponent(const std::string& dir, const std::string& name) {
    // An empty dir means the working directory, and the root is joined without a second slash.
    std::string probe = dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
    if (name == "." || name == ".." || exists(probe)) return name;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return name;
    std::string found = name;
    // The first entry in directory order wins when several differ from name only in case. Without
    // a match, name comes back as written.
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

// With maps/world1.wrl on disk, "MAPS\\World1.WRL" becomes "maps/world1.wrl". Null gives an empty
// string.
std::string sysHostPath(const char* gameName) {
    if (!gameName) return {};
    std::string name(gameName);
    for (char& c : name)
        if (c == '\\') c = '/';
    bool absolute = !name.empty() && name[0] == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty components are dropped, so "a//b" gives "a" and "b". At the last component slash
    // becomes name.size(), which puts start past the end and stops the loop.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (slash > start) parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    std::string path = absolute ? "/" : "";
    // Runs left to right because each component is looked up in the folder already matched before
    // it.
    for (const auto& part : parts) {
        std::string matched = matchComponent(path, part);
        if (!path.empty() && path != "/") path.push_back('/');
        path.append(matched);
    }
    if (path.empty() && absolute) path.assign(1, '/');
    // Keeps the trailing slash that the split dropped: "maps\\" ends as "maps/".
    if (!name.empty() && name.back() == '/' && path != "/") path.push_back('/');
    return path;
}

namespace {
std::atomic<uint64_t> gMemoryOverride{kSysNoOverride};
std::atomic<uint64_t> gDiskOverride{kSysNoOverride};
}  // namespace

void sysSetPhysicalMemory(uint64_t bytes) { gMemoryOverride = bytes; }
void sysSetFreeDiskSpace(uint64_t bytes) { gDiskOverride = bytes; }

// On false, *freeBytes is left untouched.
bool sysQueryFreeDiskSpace(const char* hostPath, uint64_t* freeBytes) {
    const uint64_t forced = gDiskOverride.load();
    if (forced == kSysQueryFails) return false;
    if (forced != kSysNoOverride) {
        *freeBytes = forced;
        return true;
    }
    struct statvfs st;
    // A null or empty path asks about the working directory. f_bavail counts the blocks open to
    // unprivileged users, not those reserved for root.
    if (::statvfs(hostPath && *hostPath ? hostPath : ".", &st) != 0) return false;
    *freeBytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return true;
}

// A full disk and a failed query both give 0 here; sysQueryFreeDiskSpace tells them apart.
uint64_t sysFreeDiskSpace(const char* hostPath) {
    uint64_t bytes = 0;
    return sysQueryFreeDiskSpace(hostPath, &bytes) ? bytes : 0;
}

uint64_t sysPhysicalMemory() {
    const uint64_t forced = gMemoryOverride.load();
    if (forced != kSysNoOverride) return forced;
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long size = ::sysconf(_SC_PAGE_SIZE);
    // sysconf reports failure as -1, which must not reach the unsigned product.
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

namespace {

/** The 32 hex digits of a machine-id file folded into 32 bits (FNV-1a over the text), or 0
 *  when the file does not hold one. */
uint32_t serialFromMachineIdFile(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    char text[64] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    uint32_t hash = 2166136261u;
    int digits = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // Ends at the first other character, normally the newline. A dashed id would stop after 8
        // digits and be refused below.
        if (!hex) break;
        hash = (hash ^ uint8_t(c)) * 16777619u;
        ++digits;
    }
    if (digits != 32) return 0;
    return hash == 0 ? 1 : hash;  // 0 means "could not be read"
}

}  // namespace

uint32_t sysVolumeSerial() {
    if (uint32_t serial = serialFromMachineIdFile("/etc/machine-id")) return serial;
    return serialFromMachineIdFile("/var/lib/dbus/machine-id");
}

// CLOCK_BOOTTIME also counts time spent suspended; CLOCK_MONOTONIC is the fallback. 5 s and
// 250000000 ns give 5250.
uint32_t sysBootTicks() {
    timespec ts{};
    if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0 && ::clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

uint32_t sysProcessId() { return uint32_t(::getpid()); }

std::string sysModuleFileName() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length has to come from n.
    return std::string(buf, static_cast<size_t>(n));
}

std::string sysCurrentDirectory() {
    char buf[PATH_MAX];
    // "." still names the working directory when its absolute path cannot be had.
    if (!::getcwd(buf, sizeof buf)) return ".";
    return buf;
}
