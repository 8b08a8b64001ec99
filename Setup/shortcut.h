/** @file shortcut.h The installation's Start-menu shortcuts. On this system a shortcut is a
 *  desktop entry in the user's applications folder (platform/sysshell.h); the Start-menu
 *  group folder of the Programs folder is still made (and logged) on drive C:, and each
 *  shortcut is logged as "MadeShortcut <group folder>\<name>.<lnk or pif>", from which the
 *  uninstaller finds its desktop entry again. The installing panel starts the shortcut step
 *  with instShortcutsStart, makes its shortcuts and ends it with instShortcutsStop. Main
 *  thread. */
#pragma once
#include <cstddef>

/** The Programs folder: the "Programs" value of the user's Shell Folders key, or the Windows
 *  folder's "Start Menu\Programs" when the registry has none. 1 or 0. */
int instGetProgramsFolder(char* buffer, size_t size);
/** Starts the shortcut step: 1 when desktop entries can be written, else 0 (the shortcuts
 *  then fail by themselves). */
int instShortcutsStart();
void instShortcutsStop();
/** A shortcut "folder\name.lnk" to target (installer paths) with its working folder and
 *  arguments (null: none); a null folder is the Programs folder. 1 or 0. */
int instCreateShortcut(const char* folder, const char* name, const char* target, const char* workingFolder,
                       const char* arguments);
/** The [Shortcuts] texts of both keys as name and file; nothing (0) unless both exist. */
int instCreateShortcutFromKeys(const char* group, const char* destination, const char* nameKey, const char* fileKey);
/** A shortcut in Programs\group to folder\file; 0 (no box) when the target is missing. */
int instCreateProgramShortcut(const char* group, const char* folder, const char* name, const char* file,
                              const char* arguments);
/** 1 for a DOS program: MZ, NE or LE at the start and no "PE\0\0" header where the value at
 *  offset 60 points. */
int instIsDosExecutable(const char* path);
