// The game screen's start-up and its 50 ms service thread. The thread polls the library's
// mouse (which moves the game's own pointer), turns button changes into the mouse-button
// queue and services the sound manager; it is stopped by an exit handler that StartScreen
// registers after windowInit's, so it ends before the library shuts down.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "VRK/archive.h"
#include "VRK/input.h"
#include "VRK/keyboard.h"
#include "VRK/mouse.h"
#include "VRK/pixel.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "core/colortables.h"
#include "media/soundmanager.h"
#include "platform/soundlock.h"
#include "platform/sysexit.h"
#include "platform/syssync.h"
#include "platform/systime.h"
#include "ui/gamescreen.h"

namespace {

constexpr const char* kScreenTitle = "Q.E.L. 2";
/** How often a thread waiting on the virtual clock looks at it again (real time). */
constexpr auto kVirtualClockRecheck = std::chrono::milliseconds(1);

/** The service thread: its run flag, its pass count and the wait it sleeps in. */
struct ServiceThread {
    std::thread thread;
    std::atomic<uint32_t> run{0};
    std::atomic<uint32_t> passes{0};
    std::mutex waitLock;
    std::condition_variable wake;

    /** Clears the run flag, wakes the thread and waits until it has ended. */
    void stop() {
        {
            std::lock_guard<std::mutex> hold(waitLock);
            run = 0;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
    ~ServiceThread() { stop(); }
};

ServiceThread& service() {
    static ServiceThread s;
    return s;
}

void servicePass() {
    mousePoll();
    PollMouseButtons();
    SoundService();
    service().passes.fetch_add(1);
}

/** Waits until 50 ms have passed since the tick since, or the run flag is cleared. On the
 *  virtual clock it only watches the clock, which the tests move. */
void waitForNextPass(uint32_t since) {
    ServiceThread& s = service();
    std::unique_lock<std::mutex> hold(s.waitLock);
    while (s.run) {
        const uint32_t elapsed = sysTicks() - since;
        if (elapsed >= kServicePeriodMs) return;
        if (sysClockIsVirtual())
            s.wake.wait_for(hold, kVirtualClockRecheck);
        else
            s.wake.wait_for(hold, std::chrono::milliseconds(kServicePeriodMs - elapsed));
    }
}

void serviceBody() {
    ServiceThread& s = service();
    uint32_t last = sysTicks();
    while (s.run) {
        servicePass();
        // On the real clock the thread sleeps 50 ms after each pass; on the virtual clock
        // each 50 ms step of the clock is one pass, however far it is moved at once.
        const bool virtualClock = sysClockIsVirtual();
        if (!virtualClock) last = sysTicks();
        waitForNextPass(last);
        if (virtualClock) last += kServicePeriodMs;
    }
}

void stopServiceThread() { service().stop(); }

void closeSoundMutex() {
    sysNamedMutexClose(gSoundMutex);
    gSoundMutex = nullptr;
}

/** Starts the thread; false when it could not be started. */
bool startServiceThread() {
    ServiceThread& s = service();
    if (s.thread.joinable()) return true;
    // Button changes seen before the screen existed belong to no one.
    {
        DisplayLock display;
        while (mouseTakeButtonChange(nullptr)) {
        }
    }
    s.run = 1;
    try {
        s.thread = std::thread(serviceBody);
    } catch (const std::system_error&) {
        s.run = 0;
        return false;
    }
    return true;
}

}  // namespace

int StartScreen() {
    archiveOpen(nullptr, nullptr, "");
    windowSetTitle(kScreenTitle);
    windowInit(videoInit, videoExit, 0);  // a failed start shows as no window below
    keyboardClearKeypadFlag();
    gScreenMainWindow = gMainWindow;
    const int32_t screen = windowCreate(0, 0, kScreenWidth, kScreenHeight, 0, kWindowBackground);
    const int bound = BindScreenRegions(screen);
    if (bound != kStartScreenOk) return bound;
    InitPixelFormat();
    // The sound mutex exists before the thread that takes it starts, and the thread's exit
    // handler, registered after the mutex's, runs before it: the thread never sees the
    // mutex appear or go away under it.
    bool existed = false;
    gSoundMutex = sysNamedMutexCreate(kSoundMutexName, false, &existed);
    if (gSoundMutex) sysAtExit(closeSoundMutex);
    if (startServiceThread()) sysAtExit(stopServiceThread);
    inputAddBackgroundProcess(SoundService);  // the sound is serviced from the input loop too
    return kStartScreenOk;
}

uint32_t ServiceThreadPasses() { return service().passes.load(); }

bool ServiceThreadRunning() { return service().run.load() != 0; }

void StopServiceThread() { stopServiceThread(); }
