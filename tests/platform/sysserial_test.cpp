// Serial ports: the settings text, port names and their devices, and ports opened on the two
// ends of a pseudo-terminal pair.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/sysserial.h"
#include "tests/support/seriallink.h"

namespace {

// One text and what is expected from it; the last four fields count only where ok is true.
struct SettingsCase {
    const char* text;
    bool ok;
    int32_t baud;
    char parity;
    int32_t data;
    int32_t stop;
};

/** COM1 and COM2 on the two ends of a fresh link. */
class LinkedPorts : public ::testing::Test {
protected:
    void SetUp() override {
        // A machine that cannot make the pair skips these tests, so they do not fail for a reason
        // outside the code.
        if (!mapped.link) GTEST_SKIP() << "no pseudo-terminals on this machine";
        link = mapped.link.get();
    }
    /** Reads from port until count bytes came or a second has passed, pumping the link. */
    std::vector<uint8_t> readSome(SysSerialPort& port, size_t count) {
        // Bytes cross only when the link is pumped, so that comes before each read. It sleeps only
        // when nothing came, and can return more than count, as a read takes up to 256 bytes at
        // once.
        std::vector<uint8_t> got;
        for (int i = 0; i < 1000 && got.size() < count; ++i) {
            link->pump();
            uint8_t b[256];
            int32_t n = port.read(b, sizeof b);
            EXPECT_GE(n, 0);
            if (n > 0) got.insert(got.end(), b, b + n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }
    MappedSerialLink mapped;
    // Owned by mapped, and set only when SetUp did not skip.
    SysSerialLink* link = nullptr;
};

}  // namespace

TEST(SerialSettings, BothFormsOfTheTextAreRead) {
    // What is left out becomes no parity, 8 data bits and 1 stop bit, so "38400" is enough, and
    // parity letters come back in upper case. An empty field as in "9600,,8" is refused, not
    // filled in, and 99999999999, too large for the 32-bit rate, is refused and not wrapped.
    const SettingsCase cases[] = {
        {"baud=9600 parity=N data=8 stop=1", true, 9600, 'N', 8, 1},
        {"baud=115200 parity=N data=8 stop=1", true, 115200, 'N', 8, 1},
        {"baud=57600 parity=N data=8 stop=1", true, 57600, 'N', 8, 1},
        {"baud=38400 parity=N data=8 stop=1", true, 38400, 'N', 8, 1},
        {"baud=19200 parity=N data=8 stop=1", true, 19200, 'N', 8, 1},
        {"baud=14400 parity=N data=8 stop=1", true, 14400, 'N', 8, 1},
        {"BAUD=4800 PARITY=e DATA=7 STOP=2", true, 4800, 'E', 7, 2},
        {"  parity=O baud=2400 ", true, 2400, 'O', 8, 1},
        {"9600,n,8,1", true, 9600, 'N', 8, 1},
        {"14400,e,7,2", true, 14400, 'E', 7, 2},
        {"19200,O", true, 19200, 'O', 8, 1},
        {"38400", true, 38400, 'N', 8, 1},
        {"", false, 0, 0, 0, 0},
        {"fast", false, 0, 0, 0, 0},
        {"baud=", false, 0, 0, 0, 0},
        {"baud=0 parity=N", false, 0, 0, 0, 0},
        {"baud=9600 parity=X", false, 0, 0, 0, 0},
        {"baud=9600 speed=2", false, 0, 0, 0, 0},
        {"baud=9600 data=9", false, 0, 0, 0, 0},
        {"baud=9600 stop=3", false, 0, 0, 0, 0},
        {"9600,n,8,1,5", false, 0, 0, 0, 0},
        {"9600,,8", false, 0, 0, 0, 0},
        {"-9600,n,8,1", false, 0, 0, 0, 0},
        {"99999999999,n,8,1", false, 0, 0, 0, 0},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.text);
        SysSerialSettings s;
        ASSERT_EQ(sysSerialParseSettings(c.text, &s), c.ok);
        // For a refused text the contents of s are not checked.
        if (!c.ok) continue;
        EXPECT_EQ(s.baud, c.baud);
        EXPECT_EQ(s.parity, c.parity);
        EXPECT_EQ(s.dataBits, c.data);
        EXPECT_EQ(s.stopBits, c.stop);
    }
    EXPECT_FALSE(sysSerialParseSettings(nullptr, nullptr));
}

TEST(SerialPorts, NamesMapToDevicesBySettingAndByDefault) {
    EXPECT_EQ(sysSerialPortNumber("COM1"), 1);
    EXPECT_EQ(sysSerialPortNumber("com9"), 9);
    // Just one digit from 1 to 9 is a port; 0 is the answer for everything else, null included.
    for (const char* bad : {"COM0", "COM10", "COM", "LPT1", "", "COMA"}) EXPECT_EQ(sysSerialPortNumber(bad), 0) << bad;
    EXPECT_EQ(sysSerialPortNumber(nullptr), 0);

    // COM names count from one and ttyS devices from zero, so COM3 is ttyS2, unless the machine
    // running the test has its own variable for it.
    EXPECT_EQ(sysSerialDevice(3), getenv("QEL2_COM3") ? std::string(getenv("QEL2_COM3")) : "/dev/ttyS2");
    EXPECT_EQ(sysSerialDevice(0), "");
    EXPECT_EQ(sysSerialDevice(10), "");
    const char* saved = getenv("QEL2_COM4");
    // Copied, because the setenv below may replace the text that getenv pointed to.
    std::string keep = saved ? saved : "";
    setenv("QEL2_COM4", "/dev/ttyUSB0", 1);
    EXPECT_EQ(sysSerialDevice(4), "/dev/ttyUSB0");
    // A port mapped by call goes before the variable, and the variable before the default device.
    // Null takes the mapping away, so the variable shows through again.
    sysSerialMapPort(4, "/tmp/elsewhere");
    EXPECT_EQ(sysSerialDevice(4), "/tmp/elsewhere");
    sysSerialMapPort(4, nullptr);
    EXPECT_EQ(sysSerialDevice(4), "/dev/ttyUSB0");
    if (saved) setenv("QEL2_COM4", keep.c_str(), 1);
    else unsetenv("QEL2_COM4");
}

TEST(SerialPorts, WhatIsNotATerminalOrIsMissingIsRefused) {
    // Starts as ok, so the check below passes only if the refused open writes its reason.
    SysSerialOpen why = SysSerialOpen::ok;
    sysSerialMapPort(5, "/nonexistent/qel2-port");
    EXPECT_EQ(SysSerialPort::open("COM5", &why), nullptr);
    EXPECT_EQ(why, SysSerialOpen::cannotOpen);
    // mkstemp makes an ordinary file: it exists and can be opened, but is no character device,
    // which has a reason of its own.
    char path[] = "/tmp/qel2-serial-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    sysSerialMapPort(5, path);
    EXPECT_EQ(SysSerialPort::open("COM5", &why), nullptr);
    EXPECT_EQ(why, SysSerialOpen::notCharacterDevice);
    sysSerialMapPort(5, nullptr);
    unlink(path);
    // There is no COM12, so no device belongs to the name; it is reported like a device that
    // cannot be opened.
    EXPECT_EQ(SysSerialPort::open("COM12", &why), nullptr);
    EXPECT_EQ(why, SysSerialOpen::cannotOpen);
}

TEST_F(LinkedPorts, BytesCrossTheLinkBothWaysInRawMode) {
    SysSerialOpen why = SysSerialOpen::cannotOpen;
    auto a = SysSerialPort::open("COM1", &why);
    ASSERT_TRUE(a);
    EXPECT_EQ(why, SysSerialOpen::ok);
    auto b = SysSerialPort::open("com2", nullptr);
    ASSERT_TRUE(b);
    SysSerialSettings s;
    // POSIX has no termios speed constant for 14400, so configure must cope with a rate outside
    // that list.
    s.baud = 14400;
    ASSERT_TRUE(a->configure(s));
    // The ends differ in parity on purpose or not, the bytes still match: a pseudo-terminal has no
    // line on which parity is sent.
    s.parity = 'E';
    ASSERT_TRUE(b->configure(s));
    // Every byte value, the line-editing and flow-control ones too, arrives unchanged.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
    ASSERT_EQ(a->write(all.data(), 256), 256);
    EXPECT_EQ(readSome(*b, 256), all);
    // In its usual mode a terminal would act on control bytes like these or translate them instead
    // of passing them on.
    const uint8_t back[] = {0x0D, 0x0A, 0x11, 0x13, 0x03};
    ASSERT_EQ(b->write(back, 5), 5);
    EXPECT_EQ(readSome(*a, 5), std::vector<uint8_t>(back, back + 5));
    // Nothing waits now: a read returns at once.
    uint8_t none[4];
    EXPECT_EQ(a->read(none, 4), 0);
    EXPECT_EQ(a->bytesWaiting(), 0);
    // A pseudo-terminal has no modem lines: the CTS line never holds output.
    EXPECT_FALSE(a->ctsHold());
    a->clearError();
}

TEST_F(LinkedPorts, APortIsHeldByOneOpenerAndFreeAgainWhenClosed) {
    auto a = SysSerialPort::open("COM1", nullptr);
    ASSERT_TRUE(a);
    SysSerialOpen why = SysSerialOpen::ok;
    EXPECT_EQ(SysSerialPort::open("COM1", &why), nullptr);
    EXPECT_EQ(why, SysSerialOpen::cannotOpen);
    // Destroying the port is what closes it and gives up the hold; the open below would otherwise
    // be refused like the one above.
    a.reset();
    EXPECT_TRUE(SysSerialPort::open("COM1", nullptr));
}

TEST_F(LinkedPorts, BytesWaitingCountsWhatArrived) {
    auto a = SysSerialPort::open("COM1", nullptr);
    auto b = SysSerialPort::open("COM2", nullptr);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->configure(SysSerialSettings{}));
    ASSERT_TRUE(b->configure(SysSerialSettings{}));
    const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(a->write(seven, 7), 7);
    // Pumps without reading, since a read would take away the bytes that are to be counted.
    for (int i = 0; i < 1000 && b->bytesWaiting() < 7; ++i) {
        link->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(b->bytesWaiting(), 7);
    // Only the sign is checked, because how much is still queued depends on timing.
    EXPECT_GE(a->outputQueued(), 0);
    uint8_t two[2];
    EXPECT_EQ(b->read(two, 2), 2);
    // Reading two of the seven leaves five: the count is of bytes not yet read, not of all that
    // arrived.
    EXPECT_EQ(b->bytesWaiting(), 5);
}
