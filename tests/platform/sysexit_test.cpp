// The quit signals: SIGTERM and SIGINT are noted and the next event pump closes the window
// (the program's one exit path); a main thread that never pumps is cut short by the watchdog.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sysexit.h"
#include "platform/sysinput.h"

namespace {

/** Runs body in a child process; its wait status. */
template <class Body>
int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(30);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(QuitSignals, TheNextPumpTurnsTheSignalIntoTheWindowsClose) {
    for (int sig : {SIGTERM, SIGINT}) {
        const int status = inChild([sig] {
            sysInstallQuitSignalHandlers();
            if (sysQuitSignalled() != 0) _exit(2);
            raise(sig);
            if (sysQuitSignalled() != sig) _exit(3);
            sysPumpEvents();
            SysWindowEvent event{};
            bool closed = false;
            while (sysWindowEventNext(&event)) closed = closed || event.kind == SysWindowEventKind::Close;
            _exit(closed ? 7 : 4);
        });
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig;
        EXPECT_EQ(WEXITSTATUS(status), 7) << "signal " << sig;
    }
}

TEST(QuitSignals, AMainThreadThatNeverAnswersIsEndedByTheWatchdog) {
    const int status = inChild([] {
        sysInstallQuitSignalHandlers();
        raise(SIGTERM);
        for (;;) pause();  // a loop that never pumps
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

}  // namespace
