/** @file modemtransport.h The modem transport "Modem": a call between two data modems through
 *  the telephony line functions (platform/systelephony.h), dialled or answered, whose comm
 *  port then carries framed messages on the serial transport's comm thread. The call's
 *  progress reaches the game as status codes, one per receive and ahead of any packet. */
#pragma once
#include <deque>
#include <optional>

#include "net/serialtransport.h"
#include "platform/systelephony.h"

// Status codes of the line and call, queued for the game.
constexpr int32_t kModemConnected = 5200;
constexpr int32_t kModemFailed = 5201;     ///< line or call failed, dropped or closed
constexpr int32_t kModemNewDevice = 5202;
constexpr int32_t kModemDialTone = 5303;
constexpr int32_t kModemDialling = 5304;
constexpr int32_t kModemProceeding = 5305;
constexpr int32_t kModemRingBack = 5306;
constexpr int32_t kModemBusy = 5307;
constexpr int32_t kModemIdle = 5308;
constexpr int32_t kModemOffered = 5309;
constexpr int32_t kModemAccepted = 5310;
constexpr int32_t kModemRinging = 5311;

constexpr int32_t kNetTelephonyFailed = 18;  ///< the line functions could not be initialised (or are being)
constexpr int32_t kNetNoLineDevice = 19;

class tModemTransport : public tCommLineTransport {
public:
    /** How long a request's reply, and the hang-up's way to idle, may take. */
    static constexpr uint32_t kReplyLimitMs = 60000;

    /** One usable line device. */
    struct Device {
        iString name;
        uint32_t id = 0;
        uint32_t version = 0;
        LineDevCaps caps;
    };

    explicit tModemTransport(tTransportRegistry& registry);
    ~tModemTransport() override;

    /** 0 when the line functions initialise with a line device at least (shut down again). */
    int32_t mProbe() override;
    /** 8 when open; else initialises (18, 19), makes the pool. */
    int32_t mOpen() override;
    /** 9 when not open; hangs up and shuts down when connected; frees the pool. */
    int32_t mClose() override;
    /** Lists the line devices that speak the one version. 0. */
    int32_t mListen(const iString& appName, int32_t appVersion, std::vector<iString>& names) override;
    /** Device a; number b, or "HOST" to wait for a call: 0, 12, 13, 14, 15, 18 or 19. */
    int32_t mConnect(const iString& a, const iString& b) override;
    /** Stops the comm thread and drops the call. 0. */
    int32_t mHangUp() override;
    /** A queued status code (length 0) first; then a packet. */
    int32_t mReceive(uint8_t* buffer, int32_t bufferSize, int32_t* length, tNetAddress* from) override;

    const std::vector<Device>& devices() const { return fDevices; }
    bool callActive() const { return fCallActive; }
    bool answerMode() const { return fAnswerMode; }
    /** Status codes not yet received. */
    size_t queuedStatuses();

protected:
    void portLost() override;

private:
    static void lineCallback(uint32_t device, LineMessage message, void* context, uintptr_t p1, uintptr_t p2,
                             uintptr_t p3);
    void onLineEvent(uint32_t device, LineMessage message, uintptr_t p1, uintptr_t p2, uintptr_t p3);
    void onCallState(uint32_t call, uint32_t state, uint32_t privilege);
    void onDeviceState(uint32_t state, uint32_t inner);
    void queueStatus(int32_t code);
    /** 0, or 1 (probe) / 18 when it cannot start, 19 without a line device. */
    int32_t initialiseLines(bool probe);
    void shutDownLines();
    int32_t openLine();
    /** The request's result once its reply has come; 1 when the call ended first; the
     *  unavailable error after kReplyLimitMs (the line is then hung up). */
    int32_t awaitReply(int32_t request);
    void hangUpCall();
    void takeCallPort();
    bool reinitError(int32_t result);

    std::vector<Device> fDevices;
    std::deque<int32_t> fStatuses;  // guarded by fLock
    LineApp fLineApp = 0;
    uint32_t fDeviceCount = 0;
    uint32_t fLastCallState = 0;
    int32_t fAwaitedRequest = 0;
    int32_t fReplyResult = kLineErrNoReplyYet;
    LineHandle fLine = 0;
    CallHandle fCall = 0;
    iString fPhoneNumber;
    std::optional<Device> fCurrentDevice;
    bool fInitialising = false;
    bool fCallStateChanged = false;
    bool fReplyReceived = false;
    bool fHangingUp = false;
    bool fCallActive = false;
    bool fShuttingDown = false;
    bool fAnswerMode = false;
    bool fAbandoned = false;
};
