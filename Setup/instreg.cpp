// The registry entries of an installation.
#include "Setup/instreg.h"

#include <cstdio>
#include <initializer_list>
#include <utility>
#include <string>

#include "Setup/instlog.h"
#include "Setup/instutil.h"
#include "Setup/uninstall.h"
#include "platform/sysdrives.h"

namespace {

// Writes an installation's keys and string values below the local machine root. The work rests on
// one recursive function that opens a key or makes it with its missing parents, and reports each
// new key to a hook. The two writers build a path, obtain the key and fill in its values, stopping
// at the first failure. The hook has to be set before they run for the new keys to reach the log.
constexpr const char* kAppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr size_t kWindowsFolderChars = 259;

RegistryLogHook gLogHook = nullptr;

const char* text(const char* s) { return s ? s : ""; }

std::string joined(const char* folder, const char* name) {
    std::string f = text(folder);
    return f + (!f.empty() && f.back() == '\\' ? "" : "\\") + text(name);
}

// Stops at the first value that fails; the values before it stay written.
bool setValues(const SysRegKey& key, std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values)
        if (!sysRegSetString(key, name, value)) return false;
    return true;
}

}  // namespace

void registrySetLogHook(RegistryLogHook hook) { gLogHook = hook; }

int registryCreateKey(SysRegRoot root, const char* path, SysRegKey* key) {
    if (!path || !*path) return 0;
    std::string p(path);
    // Without this, the search for the parent would find the trailing backslash and return the key
    // itself.
    if (p.back() == '\\') p.pop_back();
    SysRegKey opened;
    if (!key) key = &opened;
    if (sysRegOpenKey(root, p, key) && !p.empty()) return 1;
    // The parent is made first; a key right below the root has the root as its parent,
    // which always exists.
    size_t slash = p.rfind('\\');
    if (slash != std::string::npos) {
        SysRegKey parent;
        // For "A\B\C" with only A present, the call for "A\B" finds A, makes and reports "A\B",
        // and then C is made. The log so lists parents before their children.
        if (!registryCreateKey(root, p.substr(0, slash).c_str(), &parent)) return 0;
    }
    bool existed = false;
    // A key that turns out to exist already is not reported to the hook, so the log holds only
    // keys this run made.
    if (!sysRegCreateKey(root, p, key, &existed) || existed) return 0;
    if (gLogHook) gLogHook("%s %s", kLogAddedRegKey, uninstallKeyLogName(root, p.c_str()).c_str());
    return sysRegOpenKey(root, p, key) ? 1 : 0;
}

int registryWriteAppKeys(const char* company, const char* title, const char* version, const char* sourcePath,
                         const char* destinationPath, const char* executable, const char* language) {
    const std::string program = std::string("SOFTWARE\\") + text(company) + "\\" + text(title) + "\\" + text(version);
    SysRegKey key;
    if (!registryCreateKey(SysRegRoot::LocalMachine, program.c_str(), &key)) return 0;
    if (!setValues(key, {{"Language", text(language)}, {"DestPath", text(destinationPath)},
                         {"SrcPath", text(sourcePath)}}))
        return 0;
    const std::string appPath = std::string(kAppPathsKey) + "\\" + text(executable);
    if (!registryCreateKey(SysRegRoot::LocalMachine, appPath.c_str(), &key)) return 0;
    // The empty value name addresses the key's default value, which takes the program's full path.
    return setValues(key, {{"", joined(destinationPath, executable)}, {"Path", text(destinationPath)}}) ? 1 : 0;
}

int registryWriteUninstallEntry(const char* displayName, const char* destinationPath) {
    const std::string path = std::string(kUninstallEntriesKey) + "\\" + text(displayName);
    SysRegKey key;
    if (!registryCreateKey(SysRegRoot::LocalMachine, path.c_str(), &key)) {
        instMessageBoxf(instGetString("MsgError"), instGetString("ErrCreateRegKey"), {path.c_str()});
        return 0;
    }
    std::string windows = sysWindowsFolder();
    // Caps the folder at 259 characters before the rest of the command line is appended.
    if (windows.size() > kWindowsFolderChars) windows.resize(kWindowsFolderChars);
    const std::string command = windows + "\\" + kUninstallerName + " -f" + logPathIn(destinationPath);
    return setValues(key, {{"DisplayName", text(displayName)}, {"UninstallString", command}}) ? 1 : 0;
}
