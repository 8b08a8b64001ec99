/** @file systelephony.h Telephone lines for the modem transport: fifteen line functions
 *  (initialise and shut down, negotiate the version, device and address capabilities and
 *  status, open and close a line, make, answer, drop and release a call, its status, and the
 *  call's comm port) reached through a binding that resolves each function once, from the
 *  telephony provider of this process. Without a provider every function answers
 *  kLineErrUnavailable, as a machine without telephony support does. The AT-command
 *  provider drives a data modem on a serial device named by the setting QEL2_MODEM (none by
 *  default); tests install providers of their own.
 *
 *  Line events reach the application's line callback only inside sysLineProcessEvents (and
 *  the functions that wait for the modem), on the calling thread: the library's own thread,
 *  which calls it while it waits for a reply and on every service pass. */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sysserial.h"

// Results: 0 is success, a positive value the id of an asynchronous request (its result comes
// in a reply event), these errors otherwise.
constexpr int32_t kLineErrAllocated = int32_t(0x80000001);
constexpr int32_t kLineErrIncompatibleVersion = int32_t(0x8000000C);
constexpr int32_t kLineErrInvalidCallState = int32_t(0x8000001C);
constexpr int32_t kLineErrNoReplyYet = int32_t(0x80000048);  ///< a waiter's reply before it came
constexpr int32_t kLineErrUnavailable = int32_t(0x80000049);
constexpr int32_t kLineErrResourceUnavailable = int32_t(0x8000004B);
constexpr int32_t kLineErrReinit = int32_t(0x80000052);
constexpr int32_t kLineErrInvalidPointer = int32_t(0x80000035);
constexpr int32_t kLineErrBadDevice = int32_t(0x80000022);

/** The one version the modem transport speaks. */
constexpr uint32_t kLineApiVersion = 0x00010004;

enum class LineMessage : uint32_t {
    callState,   ///< param1 the state, param3 the privilege change (0 none)
    close,       ///< the line was closed under the application
    deviceState, ///< param1 a LineDeviceState bit, param2 the inner state of a re-initialise
    reply,       ///< param1 the request id, param2 its result
    create,      ///< param1 the new device id
};

namespace LineCallState {
constexpr uint32_t idle = 0x1, offering = 0x2, accepted = 0x4, dialTone = 0x8, dialling = 0x10, ringBack = 0x20,
                   busy = 0x40, specialInfo = 0x80, connected = 0x100, proceeding = 0x200, onHold = 0x400,
                   disconnected = 0x4000, unknown = 0x8000;
}
namespace LineDeviceState {
constexpr uint32_t ringing = 0x4, connected = 0x8, disconnected = 0x10, outOfService = 0x40, maintenance = 0x80,
                   reinit = 0x8000, removed = 0x10000;
}
namespace LinePrivilege {
constexpr uint32_t none = 0x1, monitor = 0x2, owner = 0x4;
}
constexpr uint32_t kLineBearerVoice = 0x1;
constexpr uint32_t kLineMediaDataModem = 0x10;
constexpr uint32_t kLineFeatureMakeCall = 0x8;

using LineApp = uint32_t;
using LineHandle = uint32_t;
using CallHandle = uint32_t;

/** The line callback: device handle (line or call), message, the context given to
 *  lineInitialize, three parameters. */
using LineCallback = void (*)(uint32_t device, LineMessage message, void* context, uintptr_t param1,
                              uintptr_t param2, uintptr_t param3);

/** A line device's capabilities. */
struct LineDevCaps {
    std::string lineName;   ///< empty when the device has none
    bool nameIsAscii = true;
    uint32_t bearerModes = 0;
    uint32_t mediaModes = 0;
    uint32_t lineFeatures = 0;
    uint32_t numAddresses = 1;
};
struct LineAddressCaps {
    uint32_t maxCalls = 1;
};
struct LineAddressStatus {
    uint32_t activeCalls = 0;
};
struct LineCallStatus {
    uint32_t callState = LineCallState::idle;
};
struct LineCallParams {
    uint32_t bearerMode = kLineBearerVoice;
    uint32_t mediaMode = kLineMediaDataModem;
    bool idle = true;
    uint32_t addressId = 0;
    std::string displayableAddress;
};

/** What a telephony provider gives: the fifteen line functions with the results above. */
class SysTelephonyProvider {
public:
    virtual ~SysTelephonyProvider() = default;
    virtual int32_t lineInitialize(LineApp* app, LineCallback callback, void* context, const char* appName,
                                   uint32_t* numDevices) = 0;
    virtual int32_t lineShutdown(LineApp app) = 0;
    virtual int32_t lineNegotiateAPIVersion(LineApp app, uint32_t device, uint32_t low, uint32_t high,
                                            uint32_t* version) = 0;
    virtual int32_t lineGetDevCaps(LineApp app, uint32_t device, uint32_t version, LineDevCaps* caps) = 0;
    virtual int32_t lineOpen(LineApp app, uint32_t device, LineHandle* line, uint32_t version, uint32_t privileges,
                             uint32_t mediaModes) = 0;
    virtual int32_t lineClose(LineHandle line) = 0;
    virtual int32_t lineSetStatusMessages(LineHandle line, uint32_t lineStates, uint32_t addressStates) = 0;
    virtual int32_t lineGetAddressStatus(LineHandle line, uint32_t address, LineAddressStatus* status) = 0;
    virtual int32_t lineGetAddressCaps(LineApp app, uint32_t device, uint32_t address, uint32_t version,
                                       LineAddressCaps* caps) = 0;
    /** Asynchronous: a request id, the call handle at once. */
    virtual int32_t lineMakeCall(LineHandle line, CallHandle* call, const char* number, uint32_t country,
                                 const LineCallParams& params) = 0;
    /** Asynchronous. */
    virtual int32_t lineAnswer(CallHandle call) = 0;
    /** Asynchronous. */
    virtual int32_t lineDrop(CallHandle call) = 0;
    virtual int32_t lineDeallocateCall(CallHandle call) = 0;
    virtual int32_t lineGetCallStatus(CallHandle call, LineCallStatus* status) = 0;
    /** The call's comm port for the device class "comm/datamodem" (shared with the provider,
     *  which still needs it to hang up). */
    virtual int32_t lineGetID(CallHandle call, const char* deviceClass, std::shared_ptr<SysSerialPort>* port) = 0;
    /** Delivers the events that have come (the provider's part of message processing). */
    virtual void processEvents() = 0;
};

/** The binding's slots: each function is resolved from the provider once, on first use, and
 *  a function the provider lacks answers kLineErrUnavailable from then on. 0, or
 *  kLineErrUnavailable when there is no provider or it has no function of that name. */
int32_t BindTapiFunction(const char* name, SysTelephonyProvider** slot);

/** Installs the provider of this process (tests) and forgets every binding; null goes back
 *  to the default, the AT-command modem of QEL2_MODEM when that names a device (else none). */
void sysTelephonySetProvider(std::shared_ptr<SysTelephonyProvider> provider);

int32_t lineInitialize(LineApp* app, LineCallback callback, void* context, const char* appName, uint32_t* numDevices);
int32_t lineShutdown(LineApp app);
int32_t lineNegotiateAPIVersion(LineApp app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version);
int32_t lineGetDevCaps(LineApp app, uint32_t device, uint32_t version, LineDevCaps* caps);
int32_t lineOpen(LineApp app, uint32_t device, LineHandle* line, uint32_t version, uint32_t privileges,
                 uint32_t mediaModes);
int32_t lineClose(LineHandle line);
int32_t lineSetStatusMessages(LineHandle line, uint32_t lineStates, uint32_t addressStates);
int32_t lineGetAddressStatus(LineHandle line, uint32_t address, LineAddressStatus* status);
int32_t lineGetAddressCaps(LineApp app, uint32_t device, uint32_t address, uint32_t version, LineAddressCaps* caps);
int32_t lineMakeCall(LineHandle line, CallHandle* call, const char* number, uint32_t country,
                     const LineCallParams& params);
int32_t lineAnswer(CallHandle call);
int32_t lineDrop(CallHandle call);
int32_t lineDeallocateCall(CallHandle call);
int32_t lineGetCallStatus(CallHandle call, LineCallStatus* status);
int32_t lineGetID(CallHandle call, const char* deviceClass, std::shared_ptr<SysSerialPort>* port);
/** Lets the provider deliver its events to the line callback, on this thread. */
void sysLineProcessEvents();

/** The AT-command provider on a port: one line device called name, a data modem on the other
 *  end of port. A test gives it one end of a memory pair. */
std::shared_ptr<SysTelephonyProvider> sysTelephonyAtModem(std::shared_ptr<SysSerialPort> port, const std::string& name);
/** The same with several modems, one line device each (a dialler and an answerer in one
 *  process, as the tests run them). */
std::shared_ptr<SysTelephonyProvider> sysTelephonyAtModems(
    std::vector<std::pair<std::shared_ptr<SysSerialPort>, std::string>> modems);

/** The modem's result lines, as the provider reads them. */
enum class ModemResult { none, ok, connect, ring, ringing, busy, noCarrier, noDialTone, error, unknown };
/** Reads one result line (without its line end): an unknown one, or one longer than
 *  kModemLineMax, is unknown. Leading and trailing blanks and letter case do not matter;
 *  "CONNECT" may carry the speed ("CONNECT 14400"). */
ModemResult sysModemParseResult(const char* line, size_t length);
constexpr size_t kModemLineMax = 80;
