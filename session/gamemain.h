/** @file gamemain.h The game's main function and its fatal exits. Main thread. */
#pragma once

// The numbered fatal exits live below every game layer.
#include "platform/fatalexit.h"

/** The program's main, called by the library's entry point with the argument vector
 *  (argv[0] is the program's own path). Ends the program through FatalExit. */
int GameMain(int argc, char** argv);
