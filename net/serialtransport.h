/** @file serialtransport.h The byte-line transports: a serial cable ("Serial") and, on the
 *  same comm thread, a modem call once it is connected. Library messages travel as framed
 *  messages (net/kiss.h) cut into pieces of at most 500 bytes; there is one peer, so a packet's
 *  destination does not matter and every received packet comes from the empty kind-4 address. */
#pragma once
#include <memory>
#include <thread>
#include <vector>

#include "net/kiss.h"
#include "net/transport.h"
#include "platform/sysserial.h"

constexpr int32_t kNetPortNotListed = 12;     ///< the port is not among those the probe found
constexpr int32_t kNetPortNotOpened = 13;     ///< the port could not be opened
constexpr int32_t kNetPortSettingsBad = 14;   ///< the settings text was not understood
constexpr int32_t kNetPortNotCharacter = 15;  ///< the port is not a character device
constexpr int32_t kNetPortSettingsRefused = 2;  ///< the device refused the settings

/** What the serial and modem transports share: the line's port, its framer, the connected
 *  and send-pending flags and the comm thread that moves bytes between the port and the
 *  packet queues. */
class tCommLineTransport : public tNetTransport {
public:
    static constexpr int32_t kFrameBuffer = 1006;  ///< room for the largest frame
    static constexpr int32_t kQueueLimit = 500;    ///< unsent driver bytes above which writing waits
    static constexpr uint32_t kIdleMs = 5;
    static constexpr uint32_t kNoPortIdleMs = 25;
    static constexpr uint32_t kErrorPauseMs = 50;

    tCommLineTransport(tTransportRegistry& registry, const char* name);
    ~tCommLineTransport() override;

    tNetAddress mGetLocalAddress() override { return lineAddress(); }
    /** Frames the message and queues its pieces; dropped whole (still 0) when not connected,
     *  when it is longer than 500 bytes or when the pool runs dry part way. */
    int32_t mSend(const tNetAddress& to, const uint8_t* data, int32_t length) override;
    /** Inline, the port is served first. */
    int32_t mReceive(uint8_t* buffer, int32_t bufferSize, int32_t* length, tNetAddress* from) override;

    bool connected() const { return fConnected.load(); }
    bool commThreadRunning() const { return fCommRunning.load(); }
    /** Messages dropped on receipt: over 500 bytes, or no free packet. */
    int32_t droppedMessages() const { return fDroppedMessages.load(); }

    /** The empty kind-4 address every packet of a line carries. */
    static tNetAddress lineAddress();

protected:
    /** Keeps the port, sets the connected flag and starts the comm thread (inline: none);
     *  false when the thread did not start (the port is let go). */
    bool startLine(std::shared_ptr<SysSerialPort> port);
    /** Clears the connected flag, waits for the comm thread to end, closes the port. */
    void stopLine();
    /** One pass of the comm thread: read everything waiting, else write one packet; false
     *  when there was nothing to do. */
    bool commPass();
    /** The line went dead under the comm thread (the modem's call was dropped). */
    virtual void portLost() {}
    void workerPass() override {}

    std::shared_ptr<SysSerialPort> fPort;
    tKISS fKiss;
    std::atomic<bool> fConnected{false};
    std::atomic<bool> fSendPending{false};
    std::atomic<bool> fCommRunning{false};
    std::atomic<int32_t> fDroppedMessages{0};

private:
    void commLoop();
    void readBurst();
    void writeOne();
    std::thread fCommThread;
    std::vector<uint8_t> fReadBuffer = std::vector<uint8_t>(size_t(kFrameBuffer));
    std::vector<uint8_t> fMessage = std::vector<uint8_t>(size_t(kFrameBuffer));
};

/** A serial cable on one of the ports "COM1" to "COM9". */
class tSerialTransport : public tCommLineTransport {
public:
    static constexpr int kPorts = 9;

    explicit tSerialTransport(tTransportRegistry& registry);
    ~tSerialTransport() override;

    /** Lists the ports that can be opened now: 0 when there is one at least, else 1. */
    int32_t mProbe() override;
    /** 8 when open; else open with a packet pool. */
    int32_t mOpen() override;
    /** 9 when not open; hangs up first when connected. */
    int32_t mClose() override;
    /** The port names the probe found. 0. */
    int32_t mListen(const iString& appName, int32_t appVersion, std::vector<iString>& names) override;
    /** Opens port a (exactly one of the probe's names) with the settings text b and starts the
     *  comm thread: 0, 12, 13, 15, 14, 2 or 7. */
    int32_t mConnect(const iString& a, const iString& b) override;
    /** Stops the comm thread and closes the port. 0. */
    int32_t mHangUp() override;

    const std::vector<iString>& portNames() const { return fPortNames; }

private:
    std::vector<iString> fPortNames;
};
