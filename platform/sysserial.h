/** @file sysserial.h Serial ports for the serial and modem lines: the game's port names
 *  "COM1" to "COM9" map to device paths (by default /dev/ttyS0 to /dev/ttyS8; the setting
 *  QEL2_COM<n> in the environment or sysSerialMapPort names another device, for example one
 *  end of a pseudo-terminal pair), opened exclusively and set to raw bytes. Reads never wait;
 *  a write ends within two seconds. One thread uses a port at a time. */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** The line settings of a port: rate in bits per second, parity 'N', 'E', 'O', 'M' or 'S',
 *  5 to 8 data bits, 1 or 2 stop bits. */
struct SysSerialSettings {
    int32_t baud = 9600;
    char parity = 'N';
    int32_t dataBits = 8;
    int32_t stopBits = 1;
};

/** Reads a settings text in either form the game writes, "baud=9600 parity=N data=8 stop=1"
 *  (any order, any of the keys left out keeps its default) or "9600,n,8,1" (rate first;
 *  later fields may be left out). Letter case does not matter. False for anything else: an
 *  unknown key, a rate that is not a positive number, a parity letter, data bits or stop bits
 *  out of range. */
bool sysSerialParseSettings(const char* text, SysSerialSettings* settings);

/** The device of port "COM<number>" (1 to 9): the mapping set by sysSerialMapPort, else the
 *  setting QEL2_COM<number>, else /dev/ttyS<number - 1>. Empty for other numbers. */
std::string sysSerialDevice(int number);
/** Maps port number (1 to 9) to a device path for this process; null or empty forgets the
 *  mapping. Tests point ports at pseudo-terminals. */
void sysSerialMapPort(int number, const char* device);
/** The port number of a name "COM<n>" with n from 1 to 9 (letter case ignored); 0 otherwise. */
int sysSerialPortNumber(const char* name);

enum class SysSerialOpen {
    ok,
    cannotOpen,        ///< no such port, no such device, or someone else holds it
    notCharacterDevice
};

/** An open serial port: a device opened by name, or one end of an in-memory pair. */
class SysSerialPort {
public:
    /** Opens the port called name ("COM1".."COM9") for reading and writing, exclusively, not
     *  as the controlling terminal, only when the device exists. Null with the reason in
     *  *result (when given) on failure. */
    static std::unique_ptr<SysSerialPort> open(const char* name, SysSerialOpen* result);
    /** Opens a device path directly (the modem provider names its device so). */
    static std::unique_ptr<SysSerialPort> openDevice(const std::string& path, SysSerialOpen* result);
    virtual ~SysSerialPort() = default;
    SysSerialPort(const SysSerialPort&) = delete;
    SysSerialPort& operator=(const SysSerialPort&) = delete;

    /** Raw bytes at the settings' rate, parity checked as given, no hardware or XON/XOFF flow
     *  control; DTR and RTS cleared where the device allows (pseudo-terminals do not, and that
     *  is not a failure). False when the device refuses the settings. */
    virtual bool configure(const SysSerialSettings& settings) = 0;
    /** Reads what has arrived, at most capacity bytes, without waiting: the count (0 when
     *  nothing waits) or -1 on a failure. */
    virtual int32_t read(uint8_t* buffer, int32_t capacity) = 0;
    /** Writes up to length bytes, waiting at most 2000 ms in all: the count written (less when
     *  the time ran out) or -1 on a failure. */
    virtual int32_t write(const uint8_t* data, int32_t length) = 0;
    /** Received bytes waiting to be read, or -1 when that cannot be asked. */
    virtual int32_t bytesWaiting() const = 0;
    /** Bytes the driver has not sent yet, or -1 when that cannot be asked. */
    virtual int32_t outputQueued() const = 0;
    /** True only when the line status can be read and the CTS line holds output back. */
    virtual bool ctsHold() const = 0;
    /** Forgets a line error so the next read or write is tried afresh. */
    virtual void clearError() = 0;

    static constexpr uint32_t kWriteLimitMs = 2000;

protected:
    SysSerialPort() = default;
};

/** Two ports joined in memory: what one writes the other reads, at once and in order. Either
 *  end may be destroyed first; the other then fails every read and write. Tests and the
 *  scripted modems use them where timing must not depend on the system. */
std::pair<std::unique_ptr<SysSerialPort>, std::unique_ptr<SysSerialPort>> sysSerialMemoryPair();

/** A linked pair of pseudo-terminals for tests and the line tool: what is written to one end's
 *  port arrives at the other's. The two device names are what ports are mapped to. */
class SysSerialLink {
public:
    /** Null when no pseudo-terminals can be made. */
    static std::unique_ptr<SysSerialLink> create();
    ~SysSerialLink();
    const std::string& endA() const { return fNameA; }
    const std::string& endB() const { return fNameB; }
    /** Moves the bytes waiting on each side to the other. A filter (when given) sees each
     *  chunk read from one side and appends to out what goes on to the other side: the same
     *  bytes, changed ones, fewer or more. The count read. Call it often, or from a thread of
     *  its own. */
    using Filter = std::function<void(bool fromA, const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out)>;
    int32_t pump(const Filter& filter = Filter());
    /** A port on the far side of end A (or B): what the computer on that end writes is read
     *  there, and the reverse. For a program that plays the device itself (a scripted modem)
     *  instead of pumping bytes across. */
    std::unique_ptr<SysSerialPort> masterPort(bool a);
    /** The masters' descriptors (for waiting on them). */
    int masterA() const { return fMasterA; }
    int masterB() const { return fMasterB; }

private:
    SysSerialLink() = default;
    int fMasterA = -1;
    int fMasterB = -1;
    int fHoldA = -1;  ///< each slave kept open by the link so a closed port does not hang up its master
    int fHoldB = -1;
    std::string fNameA;
    std::string fNameB;
};
