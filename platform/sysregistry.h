/** @file sysregistry.h The installer's registry: a tree of keys with string values, kept in
 *  the text file "registry.txt" of the drive prefix (platform/sysdrives.h). Key paths are
 *  backslash-separated below a root; keys and value names are matched without regard to
 *  case and keep the spelling they were created with. Every change rewrites the file
 *  atomically (a new file renamed over the old one), so a crash leaves the old tree or the
 *  new one. Main thread.
 *
 *  File format, one item a line: "qel2-registry 1" first; "K <key path>" opens a key
 *  (the root's name first, "HKEY_LOCAL_MACHINE\\SOFTWARE\\..."); "V <name>\t<value>" is a
 *  value of the key above (the default value has an empty name). In names, paths and values
 *  a backslash is written "\\\\", a tab "\\t", a line feed "\\n" and a carriage return
 *  "\\r". Unknown or malformed lines are skipped on reading. */
#pragma once
#include <string>

enum class SysRegRoot { LocalMachine, CurrentUser };

/** An open key: its root and its path as found or created. */
struct SysRegKey {
    SysRegRoot root;
    std::string path;
};

/** Opens an existing key (an empty path is the root itself); false when it is missing or
 *  the tree cannot be read. */
bool sysRegOpenKey(SysRegRoot root, const std::string& path, SysRegKey* key);
/** Creates a key whose parent exists (or opens it when it exists: *existed then tells).
 *  False when the parent is missing or the tree cannot be written. */
bool sysRegCreateKey(SysRegRoot root, const std::string& path, SysRegKey* key, bool* existed);
/** Reads a string value; false when the key or the value is missing. */
bool sysRegQueryString(const SysRegKey& key, const std::string& name, std::string* value);
/** Writes a string value (replacing an old one); false when the key is gone or the tree
 *  cannot be written. */
bool sysRegSetString(const SysRegKey& key, const std::string& name, const std::string& value);
/** Deletes a key with its values; false when it is missing, still has subkeys or the tree
 *  cannot be written. */
bool sysRegDeleteKey(SysRegRoot root, const std::string& path);
/** The host path of the registry file. */
std::string sysRegFilePath();
