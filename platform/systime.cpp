// The one clock of the program: millisecond ticks, sleeping, periodic timers.
#include "platform/systime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sysaudio_internal.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

std::atomic<bool> gVirtual{false};
std::atomic<uint32_t> gVirtualNow{0};

struct Timer {
    uint32_t periodMs;
    SysTimerFn fn;
    void* user;
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::mutex running;     ///< held while the callback runs, on whichever thread
    uint32_t virtualDue = 0;  ///< the virtual time of the next call while the virtual clock is on
};

std::mutex gTimersMutex;
std::map<int, std::shared_ptr<Timer>> gTimers;
int gNextTimerId = 1;
/** One move of the virtual clock at a time, so that timers fire in order. */
std::recursive_mutex gAdvanceMutex;

void runCallback(Timer* t) {
    std::lock_guard<std::mutex> lock(t->running);
    if (t->stop) return;
    t->fn(t->user);
}

void timerLoop(Timer* t) {
    auto next = Clock::now() + std::chrono::milliseconds(t->periodMs);
    std::unique_lock<std::mutex> lock(t->m);
    while (!t->stop) {
        if (t->cv.wait_until(lock, next, [t] { return t->stop.load(); })) break;
        lock.unlock();
        // While the virtual clock is on, the timer fires on its advances instead.
        if (!gVirtual.load()) runCallback(t);
        lock.lock();
        next += std::chrono::milliseconds(t->periodMs);
        auto now = Clock::now();
        if (next < now) next = now;  // never run a backlog of missed periods
    }
}

/** The timer due first at or before target (virtual times, measured from now), or null. */
std::shared_ptr<Timer> firstDue(uint32_t now, uint32_t target) {
    std::lock_guard<std::mutex> lock(gTimersMutex);
    std::shared_ptr<Timer> best;
    uint32_t bestIn = 0;
    for (auto& [id, t] : gTimers) {
        const uint32_t in = t->virtualDue - now;
        if (in > target - now) continue;
        if (!best || in < bestIn) best = t, bestIn = in;
    }
    return best;
}

/** Moves the virtual clock forward by ms: the mixer follows and every timer due on the way
 *  fires, in time order, on the calling thread. */
void advanceVirtual(uint32_t ms) {
    std::lock_guard<std::recursive_mutex> order(gAdvanceMutex);
    const uint32_t target = gVirtualNow.load() + ms;
    for (;;) {
        const uint32_t now = gVirtualNow.load();
        std::shared_ptr<Timer> t = firstDue(now, target);
        if (!t) break;
        gVirtualNow.store(t->virtualDue);
        sysAudioFollowClock(t->virtualDue, false);
        t->virtualDue += t->periodMs;
        runCallback(t.get());
    }
    gVirtualNow.store(target);
    sysAudioFollowClock(target, false);
}

}  // namespace

uint32_t sysTicks() {
    if (gVirtual.load()) return gVirtualNow.load();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart).count();
    return static_cast<uint32_t>(ms);
}

void sysSleep(uint32_t ms) {
    if (gVirtual.load()) {
        advanceVirtual(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void sysClockSetVirtual(bool on, uint32_t start) {
    {
        std::lock_guard<std::mutex> lock(gTimersMutex);
        for (auto& [id, t] : gTimers) t->virtualDue = start + t->periodMs;
    }
    gVirtualNow.store(start);
    gVirtual.store(on);
    sysAudioFollowClock(start, true);
}

bool sysClockIsVirtual() { return gVirtual.load(); }

void sysClockAdvance(uint32_t ms) {
    if (gVirtual.load()) advanceVirtual(ms);
    else gVirtualNow.fetch_add(ms);
}

int sysTimerStart(uint32_t periodMs, SysTimerFn fn, void* user) {
    if (!fn || periodMs == 0) return 0;
    auto t = std::make_shared<Timer>();
    t->periodMs = periodMs;
    t->fn = fn;
    t->user = user;
    t->virtualDue = gVirtualNow.load() + periodMs;
    std::lock_guard<std::mutex> lock(gTimersMutex);
    int id = gNextTimerId++;
    t->thread = std::thread(timerLoop, t.get());
    gTimers[id] = t;
    return id;
}

void sysTimerStop(int id) {
    std::shared_ptr<Timer> t;
    {
        std::lock_guard<std::mutex> lock(gTimersMutex);
        auto it = gTimers.find(id);
        if (it == gTimers.end()) return;
        t = it->second;
        gTimers.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(t->m);
        t->stop.store(true);
    }
    t->cv.notify_all();
    if (t->thread.joinable()) t->thread.join();
    std::lock_guard<std::mutex> wait(t->running);  // a call on the virtual clock's thread ends first
}
