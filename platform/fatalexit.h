/** @file fatalexit.h The game's numbered fatal exits. Until the game session registers its
 *  exit handler, FatalExit ends the program itself: the exit handlers run (the screen is
 *  given back), a fatal code's message is shown, then the process ends. Once registered,
 *  FatalExit only stores the code and ends through sysExit; the session's handler (the newest
 *  exit handler) reads the code, shows the closing pictures or the message and releases the
 *  rest. The status is 0 for a normal end (codes 0 and 1), else the code. Any layer may call
 *  it; tests catch the end with sysSetExitHook. */
#pragma once

/** Ends the program with a numbered fatal exit (1 is the normal end) and its message;
 *  never returns. */
[[noreturn]] void FatalExit(int code);
/** The message FatalExit shows before the handler is registered ("" for codes without one;
 *  code 5 gives the display-driver text). */
const char* FatalExitMessage(int code);
/** The code's entry of the exit reason table ("" for codes without one). */
const char* FatalExitTableMessage(int code);
/** The process status of a code: 0 for 0 and 1, else the code. */
int FatalExitStatus(int code);

/** From now on FatalExit stores its code and leaves the rest to the registered handler. */
void FatalExitSetRegistered(bool registered);
bool FatalExitRegistered();
/** The code stored by the last FatalExit after registration (0 before any). */
int FatalExitStoredCode();
