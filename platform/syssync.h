/** @file syssync.h Named mutexes: recursive within the process, and known by name across
 *  processes (an advisory lock file in the user's runtime folder), so that a second copy of
 *  a program sees that the first one holds the name. Any thread. */
#pragma once

struct SysNamedMutex;

/** Creates the mutex called name; *alreadyExisted tells whether some holder (this process
 *  or another) had the name already, in which case the mutex is still returned but does not
 *  own the name. With initialOwner the calling thread holds it on return. Null on failure. */
SysNamedMutex* sysNamedMutexCreate(const char* name, bool initialOwner, bool* alreadyExisted);
/** Releases the name (when owned) and frees the mutex. Null does nothing. */
void sysNamedMutexClose(SysNamedMutex* mutex);
void sysNamedMutexLock(SysNamedMutex* mutex);
void sysNamedMutexUnlock(SysNamedMutex* mutex);

/** Where the lock files live (default: the user's runtime folder, or a per-user folder
 *  under /tmp). Tests give each run a folder of its own. Null restores the default. */
void sysSetLockFolder(const char* folder);
