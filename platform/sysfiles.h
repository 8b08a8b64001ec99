/** @file sysfiles.h Game file names on the host. The game and the installer name files as
 *  the original did ("QEL2.INI", "maps\\world1.wrl", ".\\save1.dta"); sysHostPath is the
 *  one place that turns such a name into a host path. Any thread. */
#pragma once
#include <cstdint>
#include <string>

/** Backslashes become slashes and each component is matched case-insensitively against
 *  what exists (the exact spelling wins; components that do not exist are kept as written,
 *  so new files can be created). Relative names stay relative to the working directory. */
std::string sysHostPath(const char* gameName);

/** Free bytes on the file system that holds the path (0 when unknown). */
uint64_t sysFreeDiskSpace(const char* hostPath);
/** The same as a query: false when the file system cannot be asked. */
bool sysQueryFreeDiskSpace(const char* hostPath, uint64_t* freeBytes);
/** Physical memory of the machine in bytes (0 when unknown). */
uint64_t sysPhysicalMemory();
/** Tests: the physical memory and the free disk space (for every path) the layer reports;
 *  kSysNoOverride goes back to the machine's, kSysQueryFails makes the disk query fail. */
constexpr uint64_t kSysNoOverride = ~uint64_t(0);
constexpr uint64_t kSysQueryFails = ~uint64_t(0) - 1;
void sysSetPhysicalMemory(uint64_t bytes);
void sysSetFreeDiskSpace(uint64_t bytes);
/** The volume serial number of the system drive, as the game asks for it: 32 bits derived
 *  from the system's machine id (/etc/machine-id, else /var/lib/dbus/machine-id); 0 when
 *  neither can be read. The same machine always gives the same number. */
uint32_t sysVolumeSerial();
/** Milliseconds since the system started (wraps after 49 days); unlike sysTicks it differs
 *  from one start of the program to the next, so it can seed a generator. Real time always,
 *  whatever the virtual clock does. */
uint32_t sysBootTicks();
/** The running program's process id: two copies started in the same millisecond differ. */
uint32_t sysProcessId();
/** The program's own file name (argv[0] of the game): an absolute host path. */
std::string sysModuleFileName();
/** The current working directory as a host path, without a trailing slash. */
std::string sysCurrentDirectory();
