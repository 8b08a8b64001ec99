/** @file fatalexit.h The game's numbered fatal exits. FatalExit ends the program through
 *  sysExit: the exit handlers run first (the screen is given back), then a fatal code's
 *  message is shown, then the process ends with the code as its status (0 for the normal
 *  end, codes 0 and 1). Any layer may call it; tests catch the end with sysSetExitHook. */
#pragma once

/** Ends the program with a numbered fatal exit (1 is the normal end) and its message;
 *  never returns. */
[[noreturn]] void FatalExit(int code);
/** The message of a fatal exit code ("" for codes without one). */
const char* FatalExitMessage(int code);
