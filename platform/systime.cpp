#include "platform/systime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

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
    bool stop = false;
    std::thread thread;
};

std::mutex gTimersMutex;
std::map<int, std::shared_ptr<Timer>> gTimers;
int gNextTimerId = 1;

void timerLoop(Timer* t) {
    auto next = Clock::now() + std::chrono::milliseconds(t->periodMs);
    std::unique_lock<std::mutex> lock(t->m);
    while (!t->stop) {
        if (t->cv.wait_until(lock, next, [t] { return t->stop; })) break;
        lock.unlock();
        t->fn(t->user);
        lock.lock();
        next += std::chrono::milliseconds(t->periodMs);
        auto now = Clock::now();
        if (next < now) next = now;  // never run a backlog of missed periods
    }
}

}  // namespace

uint32_t sysTicks() {
    if (gVirtual.load()) return gVirtualNow.load();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart).count();
    return static_cast<uint32_t>(ms);
}

void sysSleep(uint32_t ms) {
    if (gVirtual.load()) {
        gVirtualNow.fetch_add(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void sysClockSetVirtual(bool on, uint32_t start) {
    gVirtualNow.store(start);
    gVirtual.store(on);
}

bool sysClockIsVirtual() { return gVirtual.load(); }

void sysClockAdvance(uint32_t ms) { gVirtualNow.fetch_add(ms); }

int sysTimerStart(uint32_t periodMs, SysTimerFn fn, void* user) {
    if (!fn || periodMs == 0) return 0;
    auto t = std::make_shared<Timer>();
    t->periodMs = periodMs;
    t->fn = fn;
    t->user = user;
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
        t->stop = true;
    }
    t->cv.notify_all();
    if (t->thread.joinable()) t->thread.join();
}
