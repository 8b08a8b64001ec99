// The one way out of the program.
#include "platform/sysexit.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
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

/** The quit signal received (0: none); the pipe wakes the watchdog. */
std::atomic<int> gQuitSignal{0};
int gQuitPipe[2] = {-1, -1};

void quitSignal(int sig) {
    int expected = 0;
    if (!gQuitSignal.compare_exchange_strong(expected, sig)) return;
    const char byte = 1;
    ssize_t ignored = write(gQuitPipe[1], &byte, 1);
    (void)ignored;
}

/** Waits for a quit signal; when the main thread has not ended the program within the grace
 *  time, ends it at once with the signal's usual status. */
void quitWatchdog() {
    char byte = 0;
    while (read(gQuitPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kSysQuitGraceMs));
    static const char kNote[] = "qel2: no answer to the quit signal, ending\n";
    ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
    (void)ignored;
    _exit(128 + gQuitSignal.load());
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

void sysInstallQuitSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (pipe(gQuitPipe) != 0) return;
        std::thread(quitWatchdog).detach();
        struct sigaction action = {};
        action.sa_handler = quitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &action, nullptr);
    });
}

int sysQuitSignalled() { return gQuitSignal.load(); }
