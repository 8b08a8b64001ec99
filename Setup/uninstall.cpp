// Reading an install log back and undoing what it lists.
#include "Setup/uninstall.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>

#include "platform/sysdrives.h"
#include "platform/sysshell.h"

namespace fs = std::filesystem;

namespace {

// Entry i of this table belongs to entry i of kRoots; uninstallParseKey relies on the same order
// in both.
constexpr const char* kRootNames[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};
constexpr SysRegRoot kRoots[] = {SysRegRoot::LocalMachine, SysRegRoot::CurrentUser};

bool is(const LogEntry& e, const char* keyword) { return strcasecmp(e.keyword.c_str(), keyword) == 0; }

// The host path of an installer path when it lies inside the prefix, else "".
std::string hostInPrefix(const char* path) {
    std::string host = sysDrivePath(path);
    if (host.empty()) return {};
    std::error_code ec;
    // Both paths are resolved first, so ".." parts and symbolic links are followed before the
    // comparison and cannot make an outside place look like an inside one.
    fs::path prefix = fs::weakly_canonical(sysDrivesPrefix(), ec);
    fs::path target = fs::weakly_canonical(host, ec);
    if (ec) return {};
    // Compares whole path components, not characters: with the prefix "/a/drive", the path
    // "/a/drive2/x" is outside.
    auto p = prefix.begin();
    auto t = target.begin();
    for (; p != prefix.end(); ++p, ++t)
        if (t == target.end() || *p != *t) return {};
    return t == target.end() ? std::string() : host;  // the prefix itself is not removed
}

}  // namespace

bool uninstallReadLog(const std::string& hostPath, std::vector<LogEntry>* entries) {
    // Cleared before the file is opened, so the list is empty when the call fails.
    entries->clear();
    std::FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) return false;
    std::string line;
    // The end of the file passes through the body once like a line end, so a last line without a
    // newline is still read.
    for (int c = 0; c != EOF;) {
        c = std::fgetc(f);
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        while (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        size_t space = start == std::string::npos ? start : line.find_first_of(" \t", start);
        // Only the first blank after the keyword separates: "Copied C:\My Files\a.txt" gives
        // "Copied" and "C:\My Files\a.txt". Blank lines and lines with a keyword alone are
        // dropped.
        if (space != std::string::npos && space + 1 < line.size())
            entries->push_back({line.substr(start, space - start), line.substr(space + 1)});
        line.clear();
    }
    std::fclose(f);
    return true;
}

// The inverse of uninstallParseKey, so the two must change together. Any root other than
// LocalMachine is written as the current user's.
std::string uninstallKeyLogName(SysRegRoot root, const char* path) {
    return std::string("\\\\") + kRootNames[root == SysRegRoot::LocalMachine ? 0 : 1] + "\\" + (path ? path : "");
}

bool uninstallParseKey(const std::string& argument, SysRegRoot* root, std::string* path) {
    for (int i = 0; i < 2; ++i) {
        // The text must go on after the root's name, so a line naming just a root is refused and
        // cannot ask for the whole root to be deleted. The outputs are set only on success.
        const std::string head = std::string("\\\\") + kRootNames[i] + "\\";
        if (argument.size() > head.size() && strncasecmp(argument.c_str(), head.c_str(), head.size()) == 0) {
            *root = kRoots[i];
            *path = argument.substr(head.size());
            return true;
        }
    }
    return false;
}

// Turns "C:\Programs\Games\Play.lnk" into "Games-Play": last folder, hyphen, name up to its last
// dot. The id is the same for .lnk and .pif, which lets the logged path match the entry made.
// Without a folder the name stands alone.
std::string uninstallShortcutId(const char* linkPath) {
    std::string p = linkPath ? linkPath : "";
    size_t slash = p.rfind('\\');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    size_t groupStart = folder.rfind('\\');
    std::string group = groupStart == std::string::npos ? folder : folder.substr(groupStart + 1);
    return group.empty() ? name : group + "-" + name;
}

bool uninstallIsBelowPrefix(const char* path) { return !hostInPrefix(path).empty(); }

bool uninstallFromLog(const char* logPath, UninstallResult* result) {
    UninstallResult local;
    // The counts are added to what the caller's result already holds; it is not reset here.
    UninstallResult& r = result ? *result : local;
    const std::string logHost = hostInPrefix(logPath);
    std::vector<LogEntry> entries;
    // The log itself must lie inside the prefix as well. Nothing has been removed yet when this
    // returns false.
    if (logHost.empty() || !uninstallReadLog(logHost, &entries)) return false;
    // Each call handles the lines of one keyword, from the last to the first, so the order of the
    // calls below sets the order of removal across kinds.
    auto newestFirst = [&](const char* keyword, auto undo) {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (is(*it, keyword)) undo(it->argument);
    };
    auto skip = [&](const std::string& argument) { r.skipped.push_back(argument); };
    auto count = [&](bool ok) { ok ? ++r.removed : ++r.failed; };
    newestFirst(kLogCopied, [&](const std::string& a) {
        std::string host = hostInPrefix(a.c_str());
        std::error_code ec;
        if (host.empty()) return skip(a);
        // A line naming a folder, or a file that is already gone, counts as failed, and nothing is
        // removed for it.
        count(fs::is_regular_file(host, ec) && fs::remove(host, ec));
    });
    newestFirst(kLogMadeShortcut, [&](const std::string& a) {
        // The logged path is only checked and turned into an id; what gets removed is the desktop
        // entry.
        if (!uninstallIsBelowPrefix(a.c_str())) return skip(a);
        count(sysShellRemoveShortcut(uninstallShortcutId(a.c_str())));
    });
    newestFirst(kLogAddedRegKey, [&](const std::string& a) {
        SysRegRoot root;
        std::string path;
        if (!uninstallParseKey(a, &root, &path)) return skip(a);
        count(sysRegDeleteKey(root, path));
    });
    std::error_code ec;
    // The log may lie in one of the folders made, which could not be removed while it is there.
    // Its lines are already in entries, so the folder step still has them; the outcome is not
    // counted.
    fs::remove(logHost, ec);
    newestFirst(kLogMadeDir, [&](const std::string& a) {
        std::string host = hostInPrefix(a.c_str());
        std::error_code e;
        if (host.empty()) return skip(a);
        // Removes a folder only when it is empty. Files the log does not list keep their folder,
        // which then counts as failed. Going newest first takes subfolders before the folders that
        // hold them.
        count(fs::is_directory(host, e) && fs::remove(host, e));
    });
    return true;
}

bool uninstallRemoveUninstaller() {
    // Tests the Uninstall key itself, not its entries, so an empty key also keeps the program. The
    // null output asks only whether it can be opened.
    if (sysRegOpenKey(SysRegRoot::LocalMachine, kUninstallEntriesKey, nullptr)) {
        // While the Uninstall key is there, other installations may still name it.
        return false;
    }
    const std::string path = sysWindowsFolder() + "\\" + kUninstallerName;
    std::string host = sysDrivePath(path.c_str());
    std::error_code ec;
    // False also when the program was not there, since nothing was removed then.
    return !host.empty() && fs::remove(host, ec);
}
