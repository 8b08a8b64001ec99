// SettingsStore::load: the settings file on disk, created from the defaults when missing.
// Kept apart from the store itself so that code which only parses settings text (the fuzz
// target among it) does not depend on the game session's fatal exit.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "core/settings.h"
#include "platform/sysfiles.h"
#include "platform/sysprivatefile.h"
#include "platform/fatalexit.h"

namespace {

const char kNotFoundMessage[] = "\nQEL2.INI File not found..  Using Defaults...\n";
const char kDiskFullMessage[] = "\nUnable to Write File..  Disk Full?\n";

bool writeDefaults(const std::string& path) {
    DataFile* stream = OpenDataFile(path.c_str(), "wb");
    if (!stream) return false;
    std::string text = DefaultSettingsText();
    bool ok = WriteDataFile(text.data(), text.size(), 1, stream) == 1;
    return CloseDataFile(stream) == 0 && ok;
}

}  // namespace

void SettingsStore::load() {
    std::string path = gProgramDirectory + kSettingsFileName;
    std::error_code error;
    // Only a file that is not there is created: an unreadable one is never overwritten.
    if (!std::filesystem::exists(sysHostPath(path.c_str()), error)) {
        std::fputs(kNotFoundMessage, stdout);
        std::fflush(stdout);
        if (!writeDefaults(path)) {
            std::fputs(kDiskFullMessage, stdout);
            std::fflush(stdout);
            FatalExit(kSettingsFatalCode);
        }
    }
    if (!loadFile(path.c_str())) FatalExit(kSettingsFatalCode);
    setPasswordFile(sysUserConfigPath("password"));
}
