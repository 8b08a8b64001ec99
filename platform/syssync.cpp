// Named mutexes: recursive within the process.
#include "platform/syssync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include <thread>

struct SysNamedMutex {
    std::recursive_mutex mutex;
    std::thread::id owner;  // the thread that holds the mutex, valid while depth > 0
    int depth = 0;
    int lockFd = -1;  // holds the name while open and locked
};

namespace {

std::mutex gFolderMutex;
std::string gLockFolder;

std::string lockFolder() {
    std::lock_guard<std::mutex> lock(gFolderMutex);
    if (!gLockFolder.empty()) return gLockFolder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/qel2-locks";
    return "/tmp/qel2-locks-" + std::to_string(::getuid());
}

/** A file name made of the mutex name: anything but letters, digits, '-' and '_' becomes
 *  '_' plus its hex value, so distinct names stay distinct and none leaves the folder. */
std::string fileNameFor(const char* name) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                     *p == '-';
        if (plain) {
            out += static_cast<char>(*p);
        } else {
            out += '_';
            out += kHex[*p >> 4];
            out += kHex[*p & 15];
        }
    }
    return out + ".lock";
}

}  // namespace

void sysSetLockFolder(const char* folder) {
    std::lock_guard<std::mutex> lock(gFolderMutex);
    gLockFolder = folder ? folder : "";
}

SysNamedMutex* sysNamedMutexCreate(const char* name, bool initialOwner, bool* alreadyExisted) {
    if (alreadyExisted) *alreadyExisted = false;
    if (!name) return nullptr;
    auto* m = new SysNamedMutex;
    std::string folder = lockFolder();
    ::mkdir(folder.c_str(), 0700);
    std::string path = folder + "/" + fileNameFor(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m->lockFd = fd;
    } else {
        if (fd >= 0) ::close(fd);
        if (alreadyExisted) *alreadyExisted = true;
    }
    if (initialOwner) sysNamedMutexLock(m);
    return m;
}

void sysNamedMutexClose(SysNamedMutex* m) {
    if (!m) return;
    // Closing a handle gives up what this thread still holds of it, as closing a mutex
    // handle does on the system the game was written for.
    while (m->depth > 0 && m->owner == std::this_thread::get_id()) sysNamedMutexUnlock(m);
    if (m->lockFd >= 0) {
        ::flock(m->lockFd, LOCK_UN);
        ::close(m->lockFd);
    }
    delete m;
}

void sysNamedMutexLock(SysNamedMutex* m) {
    if (!m) return;
    m->mutex.lock();
    m->owner = std::this_thread::get_id();
    ++m->depth;
}

void sysNamedMutexUnlock(SysNamedMutex* m) {
    if (!m || m->depth == 0) return;
    --m->depth;
    m->mutex.unlock();
}
