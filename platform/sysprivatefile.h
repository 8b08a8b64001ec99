/** @file sysprivatefile.h Small files only their owner may read, in the user's own
 *  configuration folder ($XDG_CONFIG_HOME/qel2, else ~/.config/qel2). Any thread. */
#pragma once
#include <string>

/** The path of that name in the user's configuration folder; empty when the user has no
 *  home folder. */
std::string sysUserConfigPath(const char* name);
/** Writes the bytes whole to a new file of mode 0600 beside the path and renames it over the
 *  path (the folders are made with mode 0700): false, with the old file left, on failure. */
bool sysWritePrivateFile(const std::string& path, const std::string& bytes);
/** Reads a regular file whole: false when it is missing or cannot be read. */
bool sysReadPrivateFile(const std::string& path, std::string* bytes);
/** Removes the file: true when it is gone (also when it never was there). */
bool sysRemovePrivateFile(const std::string& path);
