// The uninstaller "qvuninst.exe": given "-f<install log>" (as the Uninstall entry and its
// desktop entry give it), removes the installation that the log lists and tells what it did.
#include <cstdio>
#include <string>
#include <strings.h>

#include "Setup/uninstall.h"
#include "platform/sysmsgbox.h"

namespace {

constexpr const char* kTitle = "Uninstall";
constexpr int kExitUsage = 2;

// The log's path: the text after "-f" (or "/f") and any further words, as a path with
// spaces arrives unquoted from the registry's command line.
std::string logArgument(int argc, char** argv) {
    std::string path;
    bool found = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        if (!found && (arg[0] == '-' || arg[0] == '/') && (arg[1] == 'f' || arg[1] == 'F')) {
            found = true;
            path = arg + 2;
        } else if (found) {
            path += std::string(path.empty() ? "" : " ") + arg;
        }
    }
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string log = logArgument(argc, argv);
    if (log.empty()) {
        sysMessageBox(kTitle, "Usage: qvuninst.exe -f<install log>", true);
        return kExitUsage;
    }
    UninstallResult result;
    if (!uninstallFromLog(log.c_str(), &result)) {
        sysMessageBox(kTitle, ("Could not read the install log " + log + ".").c_str(), true);
        return 1;
    }
    for (const std::string& line : result.skipped) std::fprintf(stderr, "qvuninst: skipped %s\n", line.c_str());
    uninstallRemoveUninstaller();
    std::string text = result.failed ? "Some files or folders could not be removed." : "The program was removed.";
    if (!result.skipped.empty()) text += " Lines naming places outside the installation were skipped.";
    sysMessageBox(kTitle, text.c_str(), result.failed != 0);
    return result.failed ? 1 : 0;
}
