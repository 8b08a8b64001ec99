// Serial ports on the kernel's terminal interface, the port-name mapping, the settings text
// and pseudo-terminal pairs that stand in for a cable.
#include "platform/sysserial.h"

// The kernel's own terminal records (termios2) take any rate, 14400 among them, which the C
// library's speed constants do not; so this file uses them instead of <termios.h>.
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

constexpr int kPorts = 9;

std::mutex gMapLock;
std::array<std::string, kPorts + 1> gMapped;

bool sameLetters(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool parseNumber(const std::string& text, int32_t* value) {
    if (text.empty() || text.size() > 9) return false;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

bool parseParity(const std::string& text, char* parity) {
    if (text.size() != 1) return false;
    char p = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (p != 'N' && p != 'E' && p != 'O' && p != 'M' && p != 'S') return false;
    *parity = p;
    return true;
}

bool validSettings(const SysSerialSettings& s) {
    return s.baud > 0 && s.dataBits >= 5 && s.dataBits <= 8 && (s.stopBits == 1 || s.stopBits == 2);
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// "9600,n,8,1": rate, then parity, data bits and stop bits, each optional after the rate.
bool parseCommaForm(const std::string& text, SysSerialSettings* out) {
    SysSerialSettings s;
    std::array<std::string, 4> fields;
    size_t count = 0, start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        if (count == fields.size()) return false;
        fields[count++] = trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!parseNumber(fields[0], &s.baud)) return false;
    if (count > 1 && !parseParity(fields[1], &s.parity)) return false;
    if (count > 2 && !parseNumber(fields[2], &s.dataBits)) return false;
    if (count > 3 && !parseNumber(fields[3], &s.stopBits)) return false;
    if (!validSettings(s)) return false;
    *out = s;
    return true;
}

// "baud=9600 parity=N data=8 stop=1": keys in any order, separated by blanks.
bool parseKeyForm(const std::string& text, SysSerialSettings* out) {
    SysSerialSettings s;
    size_t i = 0;
    bool any = false;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i == text.size()) break;
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        std::string word = text.substr(i, end - i);
        i = end;
        size_t eq = word.find('=');
        if (eq == std::string::npos) return false;
        std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        bool ok = false;
        if (sameLetters(key, "baud")) ok = parseNumber(value, &s.baud);
        else if (sameLetters(key, "parity")) ok = parseParity(value, &s.parity);
        else if (sameLetters(key, "data")) ok = parseNumber(value, &s.dataBits);
        else if (sameLetters(key, "stop")) ok = parseNumber(value, &s.stopBits);
        if (!ok) return false;
        any = true;
    }
    if (!any || !validSettings(s)) return false;
    *out = s;
    return true;
}

tcflag_t dataBitsFlag(int32_t bits) {
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// Raw bytes both ways: no line editing, echo, signals, translation or flow control.
void makeRaw(struct termios2* t) {
    t->c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t->c_oflag &= ~tcflag_t(OPOST);
    t->c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t->c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CRTSCTS | CSTOPB);
    t->c_cflag |= CS8 | CREAD | CLOCAL;
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
}

int openPath(const std::string& path, SysSerialOpen* result) {
    auto fail = [&](SysSerialOpen why) {
        if (result) *result = why;
        return -1;
    };
    if (path.empty()) return fail(SysSerialOpen::cannotOpen);
    // Existing devices only (no O_CREAT); never as this process's controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(SysSerialOpen::cannotOpen);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return fail(SysSerialOpen::notCharacterDevice);
    }
    // Not shared: another holder of the port, in this process or another, makes it busy.
    // The lock holds for every user; the terminal's exclusive mark keeps out programs that do
    // not ask for the lock (it does not bind the superuser).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(SysSerialOpen::cannotOpen);
    }
    (void)ioctl(fd, TIOCEXCL);
    if (result) *result = SysSerialOpen::ok;
    return fd;
}

}  // namespace

bool sysSerialParseSettings(const char* text, SysSerialSettings* settings) {
    if (!text || !settings) return false;
    std::string t = trimmed(text);
    if (t.empty()) return false;
    if (t.find('=') != std::string::npos) return parseKeyForm(t, settings);
    return parseCommaForm(t, settings);
}

int sysSerialPortNumber(const char* name) {
    if (!name || std::strlen(name) != 4) return 0;
    if (std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M')
        return 0;
    if (name[3] < '1' || name[3] > '9') return 0;
    return name[3] - '0';
}

std::string sysSerialDevice(int number) {
    if (number < 1 || number > kPorts) return std::string();
    {
        std::lock_guard<std::mutex> guard(gMapLock);
        if (!gMapped[size_t(number)].empty()) return gMapped[size_t(number)];
    }
    std::string key = "QEL2_COM" + std::to_string(number);
    if (const char* env = std::getenv(key.c_str()); env && *env) return env;
    return "/dev/ttyS" + std::to_string(number - 1);
}

void sysSerialMapPort(int number, const char* device) {
    if (number < 1 || number > kPorts) return;
    std::lock_guard<std::mutex> guard(gMapLock);
    gMapped[size_t(number)] = device ? device : "";
}

std::unique_ptr<SysSerialPort> SysSerialPort::open(const char* name, SysSerialOpen* result) {
    int number = sysSerialPortNumber(name);
    if (number == 0) {
        if (result) *result = SysSerialOpen::cannotOpen;
        return nullptr;
    }
    return openDevice(sysSerialDevice(number), result);
}

namespace {

/** A terminal device opened by this process. */
class TermiosPort : public SysSerialPort {
public:
    explicit TermiosPort(int fd) : fFd(fd) {}
    ~TermiosPort() override;
    bool configure(const SysSerialSettings& settings) override;
    int32_t read(uint8_t* buffer, int32_t capacity) override;
    int32_t write(const uint8_t* data, int32_t length) override;
    int32_t bytesWaiting() const override;
    int32_t outputQueued() const override;
    bool ctsHold() const override;
    void clearError() override;

private:
    int fFd;
};

}  // namespace

std::unique_ptr<SysSerialPort> SysSerialPort::openDevice(const std::string& path, SysSerialOpen* result) {
    int fd = openPath(path, result);
    if (fd < 0) return nullptr;
    return std::make_unique<TermiosPort>(fd);
}

TermiosPort::~TermiosPort() {
    if (fFd >= 0) {
        // The exclusive mark stays on a terminal that someone else keeps open (a
        // pseudo-terminal's other end), so it is taken off before the port is let go.
        ioctl(fFd, TIOCNXCL);
        ::close(fFd);
    }
}

bool TermiosPort::configure(const SysSerialSettings& settings) {
    if (!validSettings(settings)) return false;
    struct termios2 t {};
    if (ioctl(fFd, TCGETS2, &t) != 0) return false;
    makeRaw(&t);
    t.c_cflag &= ~tcflag_t(CSIZE | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= dataBitsFlag(settings.dataBits) | BOTHER | (BOTHER << IBSHIFT);
    if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
    switch (settings.parity) {
    case 'E': t.c_cflag |= PARENB; break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (settings.parity != 'N') t.c_iflag |= INPCK;
    t.c_ispeed = t.c_ospeed = speed_t(settings.baud);
    if (ioctl(fFd, TCSETS2, &t) != 0) return false;
    // DTR and RTS off: the line is driven by the data alone. Pseudo-terminals have no
    // modem lines and refuse this, which changes nothing for them.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fFd, TIOCMBIC, &lines);
    return true;
}

int32_t TermiosPort::read(uint8_t* buffer, int32_t capacity) {
    if (capacity <= 0) return 0;
    ssize_t n = ::read(fFd, buffer, size_t(capacity));
    if (n >= 0) return int32_t(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return -1;
}

int32_t TermiosPort::write(const uint8_t* data, int32_t length) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(SysSerialPort::kWriteLimitMs);
    int32_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fFd, data + done, size_t(length - done));
        if (n > 0) {
            done += int32_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return done > 0 ? done : -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        struct pollfd p {fFd, POLLOUT, 0};
        (void)poll(&p, 1, int(left));
    }
    return done;
}

int32_t TermiosPort::bytesWaiting() const {
    int n = 0;
    if (ioctl(fFd, FIONREAD, &n) != 0) return -1;
    return n;
}

int32_t TermiosPort::outputQueued() const {
    int n = 0;
    if (ioctl(fFd, TIOCOUTQ, &n) != 0) return -1;
    return n;
}

bool TermiosPort::ctsHold() const {
    int lines = 0;
    if (ioctl(fFd, TIOCMGET, &lines) != 0) return false;
    // Output waits for CTS only where hardware flow control is on, which configure turns off;
    // a modem that drops CTS still means "hold" to a caller that asks.
    struct termios2 t {};
    if (ioctl(fFd, TCGETS2, &t) != 0) return false;
    return (t.c_cflag & CRTSCTS) != 0 && (lines & TIOCM_CTS) == 0;
}

void TermiosPort::clearError() {
    // A terminal keeps no sticky error state; dropping what is half read or written is the
    // nearest to forgetting a line fault.
    (void)ioctl(fFd, TCFLSH, TCIFLUSH);
}

namespace {

/** The bytes travelling one way between the two ends of a memory pair. */
struct MemoryWire {
    std::mutex lock;
    std::deque<uint8_t> aToB, bToA;
    bool aOpen = true, bOpen = true;
};

class MemoryPort : public SysSerialPort {
public:
    MemoryPort(std::shared_ptr<MemoryWire> wire, bool isA) : fWire(std::move(wire)), fIsA(isA) {}
    ~MemoryPort() override {
        std::lock_guard<std::mutex> guard(fWire->lock);
        (fIsA ? fWire->aOpen : fWire->bOpen) = false;
    }
    bool configure(const SysSerialSettings& settings) override { return validSettings(settings); }
    int32_t read(uint8_t* buffer, int32_t capacity) override {
        std::lock_guard<std::mutex> guard(fWire->lock);
        if (!farOpen() && incoming().empty()) return -1;
        int32_t n = 0;
        while (n < capacity && !incoming().empty()) {
            buffer[n++] = incoming().front();
            incoming().pop_front();
        }
        return n;
    }
    int32_t write(const uint8_t* data, int32_t length) override {
        std::lock_guard<std::mutex> guard(fWire->lock);
        if (!farOpen()) return -1;
        outgoing().insert(outgoing().end(), data, data + length);
        return length;
    }
    int32_t bytesWaiting() const override {
        std::lock_guard<std::mutex> guard(fWire->lock);
        if (!farOpen() && incoming().empty()) return -1;
        return int32_t(incoming().size());
    }
    int32_t outputQueued() const override { return 0; }
    bool ctsHold() const override { return false; }
    void clearError() override {}

private:
    bool farOpen() const { return fIsA ? fWire->bOpen : fWire->aOpen; }
    std::deque<uint8_t>& incoming() const { return fIsA ? fWire->bToA : fWire->aToB; }
    std::deque<uint8_t>& outgoing() const { return fIsA ? fWire->aToB : fWire->bToA; }
    std::shared_ptr<MemoryWire> fWire;
    bool fIsA;
};

}  // namespace

std::pair<std::unique_ptr<SysSerialPort>, std::unique_ptr<SysSerialPort>> sysSerialMemoryPair() {
    auto wire = std::make_shared<MemoryWire>();
    return {std::make_unique<MemoryPort>(wire, true), std::make_unique<MemoryPort>(wire, false)};
}

std::unique_ptr<SysSerialLink> SysSerialLink::create() {
    std::unique_ptr<SysSerialLink> link(new SysSerialLink());
    int* masters[2] = {&link->fMasterA, &link->fMasterB};
    int* holds[2] = {&link->fHoldA, &link->fHoldB};
    std::string* names[2] = {&link->fNameA, &link->fNameB};
    for (int i = 0; i < 2; ++i) {
        int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m < 0) return nullptr;
        *masters[i] = m;
        if (grantpt(m) != 0 || unlockpt(m) != 0) return nullptr;
        char name[128] = {};
        if (ptsname_r(m, name, sizeof name) != 0) return nullptr;
        *names[i] = name;
        int s = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (s < 0) return nullptr;
        *holds[i] = s;
        // Raw from the start, so nothing written before a port is configured echoes back.
        struct termios2 t {};
        if (ioctl(s, TCGETS2, &t) == 0) {
            makeRaw(&t);
            (void)ioctl(s, TCSETS2, &t);
        }
    }
    return link;
}

SysSerialLink::~SysSerialLink() {
    for (int fd : {fHoldA, fHoldB, fMasterA, fMasterB})
        if (fd >= 0) ::close(fd);
}

std::unique_ptr<SysSerialPort> SysSerialLink::masterPort(bool a) {
    int fd = fcntl(a ? fMasterA : fMasterB, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<TermiosPort>(fd);
}

int32_t SysSerialLink::pump(const Filter& filter) {
    int32_t moved = 0;
    uint8_t bytes[4096];
    std::vector<uint8_t> out;
    for (int side = 0; side < 2; ++side) {
        bool fromA = side == 0;
        int from = fromA ? fMasterA : fMasterB;
        int to = fromA ? fMasterB : fMasterA;
        ssize_t n = ::read(from, bytes, sizeof bytes);
        if (n <= 0) continue;  // nothing waits, or the port on that end is closed for now
        moved += int32_t(n);
        const uint8_t* pass = bytes;
        size_t length = size_t(n);
        if (filter) {
            out.clear();
            filter(fromA, bytes, int32_t(n), out);
            pass = out.data();
            length = out.size();
        }
        size_t written = 0;
        while (written < length) {
            ssize_t w = ::write(to, pass + written, length - written);
            if (w > 0) {
                written += size_t(w);
                continue;
            }
            if (w < 0 && errno != EAGAIN && errno != EINTR) break;
            struct pollfd p {to, POLLOUT, 0};
            if (poll(&p, 1, 100) <= 0) break;  // the far end stopped reading: the rest is lost
        }
    }
    return moved;
}
