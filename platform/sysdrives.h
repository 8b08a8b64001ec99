/** @file sysdrives.h Drive letters of the installer on the host. Drive C: is a folder in a
 *  per-user prefix (QEL2_PREFIX, else ~/.local/share/qel2), which also holds the emulated
 *  registry; the Windows and system folders live on C:. The install media's drive (D:) is the
 *  folder the installer runs from. Every installer path with a drive letter reaches the host
 *  through sysDrivePath. Main thread (the installer has one). */
#pragma once
#include <cstdint>
#include <string>

/** The drive letter of the install media. */
constexpr char kSysMediaDrive = 'D';

/** Sets the prefix folder (tests give a temporary one); null goes back to the default. */
void sysDrivesSetPrefix(const char* hostFolder);
/** The prefix folder as a host path (created when missing). */
std::string sysDrivesPrefix();
/** Maps the media drive to a host folder (null: the folder of the running program). */
void sysDrivesSetMediaFolder(const char* hostFolder);

/** The host folder of a drive letter (either case), or "" when the drive does not exist. */
std::string sysDriveRoot(char letter);
/** A Windows-style path ("C:\\GAMES\\QEL2", "\\QEL2" on C:, or a relative name) as a host
 *  path, components matched without regard to case. "" for an unknown drive or a path whose
 *  ".." would leave the drive. */
std::string sysDrivePath(const char* windowsPath);

/** Free bytes of drive 1 = A: to 26 = Z: (64-bit); false when the drive does not exist. */
bool sysDriveFreeSpace(int driveNumber, uint64_t* freeBytes);
/** Tests: fixes the free bytes a drive reports (and makes the drive exist, on a folder in
 *  the prefix); ~0 removes the override. */
void sysDriveSetFreeSpace(char letter, uint64_t freeBytes);

/** "C:\\WINDOWS" and "C:\\WINDOWS\\SYSTEM" (created in the prefix when missing). */
std::string sysWindowsFolder();
std::string sysSystemFolder();
