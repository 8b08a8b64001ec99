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

/** How long the main thread has to end the program after SIGTERM or SIGINT. */
constexpr int kSysQuitGraceMs = 2000;
/** Installs the handler of SIGTERM and SIGINT: it only notes the signal, and the next pass of
 *  the event pump turns it into the window's close (the program's one exit path); a main
 *  thread that has not ended the program within kSysQuitGraceMs is cut short by a watchdog
 *  thread with status 128 + the signal. Once per process. */
void sysInstallQuitSignalHandlers();
/** The quit signal received so far (0: none). */
int sysQuitSignalled();
