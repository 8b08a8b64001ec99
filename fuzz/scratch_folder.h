/** @file scratch_folder.h Shared by the fuzz targets that write files: a folder of the run's
 *  own under the system's temporary folder, made the current folder and removed when the
 *  process exits, so that runs side by side never share their files and none stays behind. */
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

/** Makes "<temp>/<prefix>-XXXXXX", enters it and removes it at exit; false when it cannot be
 *  made. Call it before registering any exit handler that still needs the folder's files: exit
 *  handlers run last registered first, so this one runs after them. */
inline bool EnterFuzzScratchFolder(const char* prefix) {
    static std::string folder;
    if (!folder.empty()) return true;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return false;
    folder = pattern;
    std::atexit([] {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
        std::filesystem::remove_all(folder, error);
    });
    std::error_code error;
    std::filesystem::current_path(folder, error);
    return !error;
}
