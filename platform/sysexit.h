/** @file sysexit.h The one way out of the program. Every end (normal, fatal, window closed)
 *  calls sysExit, which runs the registered exit handlers once, newest first, and ends the
 *  process with the code. Tests install an exit hook (which must not return, e.g. it throws)
 *  to catch the end in-process. */
#pragma once

/** The status of a program whose display went away (the usual "service unavailable"). */
constexpr int kSysExitDisplayLost = 69;

using SysExitHandler = void (*)();
/** Registers a handler run at program end (each function once, however often registered). */
void sysAtExit(SysExitHandler handler);
/** Runs the exit handlers, newest first, then ends the process with code (or calls the
 *  exit hook with it). */
[[noreturn]] void sysExit(int code);
/** Runs the exit handlers not yet run, newest first, without ending the process. */
void sysRunExitHandlers();

/** Tests: called by sysExit in place of ending the process; it must not return. */
using SysExitHook = void (*)(int code);
void sysSetExitHook(SysExitHook hook);

/** Installs one handler for SIGABRT, SIGILL and SIGSEGV (and SIGBUS, SIGFPE) that writes
 *  a short note to standard error and lets the signal end the process. It is
 *  async-signal-safe: nothing that takes a lock runs inside it. */
void sysInstallFatalSignalHandlers();
