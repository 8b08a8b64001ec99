/** @file uninstall.h Reading an install log back and undoing what it lists: the shared
 *  part of the installer's rollback of a cancelled installation and of the uninstaller
 *  program "qvuninst.exe", which takes the log's path and removes the installation (copied
 *  files, desktop entries of the shortcuts, registry keys, the log, then the folders made,
 *  newest first). Only what the log lists and only what lies in the drive prefix is touched;
 *  any other line is skipped and reported. Depends on the platform layer alone. Main
 *  thread. */
#pragma once
#include <string>
#include <vector>

#include "platform/sysregistry.h"

/** The log's keywords. */
constexpr const char* kLogMadeDir = "MadeDir";
constexpr const char* kLogCopied = "Copied";
constexpr const char* kLogMadeShortcut = "MadeShortcut";
constexpr const char* kLogAddedRegKey = "AddedRegKey";
/** The uninstaller program's file name in the Windows folder. */
constexpr const char* kUninstallerName = "qvuninst.exe";
/** The registry key below which the Uninstall entries live. */
constexpr const char* kUninstallEntriesKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

/** One line of the log: its keyword and the rest of the line. */
struct LogEntry {
    std::string keyword;
    std::string argument;
};

/** The lines of a log file (host path) that have a keyword and an argument, leading white
 *  space and line ends removed; false when the file cannot be opened. */
bool uninstallReadLog(const std::string& hostPath, std::vector<LogEntry>* entries);
/** The argument of an AddedRegKey line: "\\\\<root name>\\<path>". */
std::string uninstallKeyLogName(SysRegRoot root, const char* path);
/** Reads such an argument back; false for any other text. */
bool uninstallParseKey(const std::string& argument, SysRegRoot* root, std::string* path);
/** The desktop-entry id of a shortcut file "...\\<group>\\<name>.<ext>": group and name. */
std::string uninstallShortcutId(const char* linkPath);
/** True when an installer path names a place inside the drive prefix. */
bool uninstallIsBelowPrefix(const char* path);

struct UninstallResult {
    int removed = 0;                    // files, entries, keys and folders removed
    int failed = 0;                     // listed, in the prefix, but could not be removed
    std::vector<std::string> skipped;   // lines naming anything outside the prefix
};
/** Undoes the installation its log (installer path) lists; the log itself is removed after
 *  the files, shortcuts and keys, before the folders. False when the log cannot be read. */
bool uninstallFromLog(const char* logPath, UninstallResult* result);
/** Removes the uninstaller from the Windows folder when no Uninstall entry is left; true
 *  when it was removed. */
bool uninstallRemoveUninstaller();
