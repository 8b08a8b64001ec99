/*
 * Installs a throwing exit hook; destruction clears it, even for an outer catcher still alive.
 */
#include "tests/support/exitcatch.h"

#include "platform/sysexit.h"

namespace {
[[noreturn]] void throwProgramExit(int code) { throw ProgramExit{code}; }
}  // namespace

ExitCatcher::ExitCatcher() { sysSetExitHook(throwProgramExit); }
ExitCatcher::~ExitCatcher() { sysSetExitHook(nullptr); }
