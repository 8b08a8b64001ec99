/** @file exitcatch.h Catching the program's end in-process: while an ExitCatcher lives,
 *  sysExit (and so FatalExit) throws ProgramExit with the exit status instead of ending the
 *  test program. */
#pragma once

/** Thrown in place of the process end. */
struct ProgramExit {
    int code;
};

class ExitCatcher {
public:
    ExitCatcher();
    ~ExitCatcher();
    ExitCatcher(const ExitCatcher&) = delete;
    ExitCatcher& operator=(const ExitCatcher&) = delete;
};
