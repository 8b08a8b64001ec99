// Owner-only files in the user's configuration folder.
#include "platform/sysprivatefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

/** Makes every folder of the path's parent that is missing, mode 0700. */
bool makeParents(const std::string& path) {
    // Each slash after the first character ends one folder: "/a/b/c" makes "/a" and "/a/b", and
    // never "c" itself.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        std::string folder = path.substr(0, at);
        // A folder that exists keeps the mode it has.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string sysUserConfigPath(const char* name) {
    // A relative XDG_CONFIG_HOME is ignored and HOME is used instead.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/qel2/" + name;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/qel2/" + name;
    return std::string();
}

bool sysWritePrivateFile(const std::string& path, const std::string& bytes) {
    if (path.empty() || !makeParents(path)) return false;
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL refuses a name that has reappeared since the unlink, so the bytes never go into an
    // existing file or through a link.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The umask may have narrowed the mode given to open; this sets exactly 0600.
    bool ok = ::fchmod(fd, 0600) == 0;
    // A write may take only part of the bytes, so the loop goes on from where it stopped.
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    // The data must reach the disk before the rename gives it the real name. "ok" stands last here
    // and below so that fsync and close run even after a failure.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

bool sysReadPrivateFile(const std::string& path, std::string* bytes) {
    if (path.empty()) return false;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::string text;
    char buffer[512];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    // The caller's string is left alone unless the whole file was read.
    if (ok && bytes) *bytes = text;
    return ok;
}

bool sysRemovePrivateFile(const std::string& path) {
    return path.empty() || ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
