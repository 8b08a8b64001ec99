/** @file instreg.h The registry entries of an installation, all string values below
 *  HKEY_LOCAL_MACHINE in the platform's file-backed registry (platform/sysregistry.h): the
 *  program's own key SOFTWARE\<company>\<title>\<version> (language, destination and source
 *  folders), its App Paths entry and its Uninstall entry naming the uninstaller with the
 *  install log. Every key made is reported to a log hook, so that the install log lists it.
 *  The installing panel writes them after the files were copied. Main thread. */
#pragma once
#include "platform/sysregistry.h"

/** Receives "AddedRegKey \\HKEY_LOCAL_MACHINE\<key>" for each key made (logWrite). */
using RegistryLogHook = int (*)(const char* format, ...);
void registrySetLogHook(RegistryLogHook hook);

/** Opens a key, making it and its missing parents first (top down, each new one reported
 *  to the hook; keys that exist are not). 1 with *key open, or 0. */
int registryCreateKey(SysRegRoot root, const char* path, SysRegKey* key);
/** The program's key (Language, DestPath, SrcPath) and its App Paths entry (the program's
 *  path as default value, Path); 1, or 0 when a key cannot be made. */
int registryWriteAppKeys(const char* company, const char* title, const char* version, const char* sourcePath,
                         const char* destinationPath, const char* executable, const char* language);
/** The Uninstall entry of displayName (DisplayName and the uninstaller's command line with
 *  the install log); 1, or 0 with the ErrCreateRegKey box. */
int registryWriteUninstallEntry(const char* displayName, const char* destinationPath);
