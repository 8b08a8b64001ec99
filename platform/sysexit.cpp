// The one way out of the program.
#include "platform/sysexit.h"

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

std::recursive_mutex gExitMutex;
std::vector<SysExitHandler> gHandlers;  // in registration order; run from the back
SysExitHook gExitHook = nullptr;
bool gStdAtExitRegistered = false;

void runRemainingAtStdExit() { sysRunExitHandlers(); }

void fatalSignal(int sig) {
    static const char kNote[] = "qel2: fatal signal, ending\n";
    ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
    (void)ignored;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void sysAtExit(SysExitHandler handler) {
    if (!handler) return;
    std::lock_guard<std::recursive_mutex> lock(gExitMutex);
    for (auto h : gHandlers)
        if (h == handler) return;
    gHandlers.push_back(handler);
    if (!gStdAtExitRegistered) {
        gStdAtExitRegistered = true;
        std::atexit(runRemainingAtStdExit);  // a return from main still runs them
    }
}

void sysRunExitHandlers() {
    std::lock_guard<std::recursive_mutex> lock(gExitMutex);
    while (!gHandlers.empty()) {
        SysExitHandler h = gHandlers.back();
        gHandlers.pop_back();
        h();
    }
}

void sysExit(int code) {
    sysRunExitHandlers();
    if (gExitHook) gExitHook(code);
    std::exit(code);
}

void sysSetExitHook(SysExitHook hook) { gExitHook = hook; }

void sysInstallFatalSignalHandlers() {
    for (int sig : {SIGABRT, SIGILL, SIGSEGV, SIGBUS, SIGFPE}) std::signal(sig, fatalSignal);
}
