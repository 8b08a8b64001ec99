/** @file setupmain.h The installer's main function, called once by the library's entry
 *  point in the installer's build. Main thread. */
#pragma once

/** Runs the installer from its argument vector (argv[0] is its own path); 0. */
int setupMain(int argc, char** argv);
