// The modem transport: line devices, dialling and answering, the call's states as status
// codes, the call's comm port on the shared comm thread, and hanging up.
#include "net/modemtransport.h"

#include <cstring>

#include "net/netstatus.h"
#include "platform/systime.h"

namespace {

constexpr uint32_t kAllLineStates = 0x00BFFFFF;
constexpr uint32_t kAllAddressStates = 0x1FF;
constexpr uint32_t kWaitStepMs = 5;

}  // namespace

tModemTransport::tModemTransport(tTransportRegistry& registry) : tCommLineTransport(registry, "Modem") {}

// mClose leaves the line application running when no call is active, and mListen can start it
// without an open, so it is shut down separately here. The line library holds this object as its
// callback context until then.
tModemTransport::~tModemTransport() {
    if (isOpen()) mClose();
    stopLine();
    if (fLineApp) shutDownLines();
}

void tModemTransport::lineCallback(uint32_t device, LineMessage message, void* context, uintptr_t p1, uintptr_t p2,
                                   uintptr_t p3) {
    if (!context) return;  // a provider that lost its application's context has no one to tell
    static_cast<tModemTransport*>(context)->onLineEvent(device, message, p1, p2, p3);
}

// Takes fLock, which is not recursive, so callers must not hold it. The codes leave one at a time,
// oldest first, through mReceive.
void tModemTransport::queueStatus(int32_t code) {
    std::lock_guard<std::mutex> lock(fLock);
    fStatuses.push_back(code);
}

size_t tModemTransport::queuedStatuses() {
    std::lock_guard<std::mutex> lock(fLock);
    return fStatuses.size();
}

// True means the error has been dealt with: the status is queued, the call hung up and the lines
// shut down, so callers then skip their own hangUpCall.
bool tModemTransport::reinitError(int32_t result) {
    if (result != kLineErrReinit) return false;
    queueStatus(kModemFailed);
    shutDownLines();
    return true;
}

// May be called before any line work, as running lines are simply reused. The probe flag changes
// only the code returned on failure.
int32_t tModemTransport::initialiseLines(bool probe) {
    const int32_t failed = probe ? 1 : kNetTelephonyFailed;
    if (fLineApp) return kNetOk;
    // Refuses a nested start, should a callback arrive while lineInitialize is still running.
    if (fInitialising) return failed;
    fInitialising = true;
    uint32_t count = 0;
    int32_t r = lineInitialize(&fLineApp, &tModemTransport::lineCallback, this, "Modem Conncetion", &count);
    fInitialising = false;
    if (r == 0) {
        fDeviceCount = count;
        // With no device the application handle is released at once, so the next call starts
        // afresh instead of finding fLineApp set and answering 0.
        if (count == 0) {
            shutDownLines();
            return probe ? 1 : kNetNoLineDevice;
        }
        return kNetOk;
    }
    fLineApp = 0;
    if (r == kLineErrReinit) queueStatus(kModemFailed);
    return failed;
}

void tModemTransport::shutDownLines() {
    // hangUpCall can lead back here, through a failed status query or an event handled while it
    // waits; the flag turns that inner call into a no-op.
    if (!fLineApp || fShuttingDown) return;
    fShuttingDown = true;
    hangUpCall();
    int32_t r = lineShutdown(fLineApp);
    if (r == kLineErrReinit) queueStatus(kModemFailed);
    // Cleared here as well because hangUpCall returns early when another hang-up is already in
    // progress.
    fCallActive = false;
    fConnected.store(false);
    fLineApp = 0;
    fLine = 0;
    fCall = 0;
    fShuttingDown = false;
}

int32_t tModemTransport::mProbe() {
    int32_t r = initialiseLines(true);
    if (r != kNetOk) return 1;
    shutDownLines();
    return kNetOk;
}

int32_t tModemTransport::mOpen() {
    if (isOpen()) return kNetAlreadyOpen;
    // Lines start before fOpen is set, so a failure leaves the transport closed with no pool to
    // undo.
    int32_t r = initialiseLines(false);
    if (r != kNetOk) return r;
    fOpen.store(true);
    createPool();
    return kNetOk;
}

int32_t tModemTransport::mClose() {
    if (!isOpen()) return kNetNotOpen;
    // Cleared first, so a close reached again during the hang-up answers kNetNotOpen.
    fOpen.store(false);
    // Without a call the line application is kept for the next open or mListen. With one, mHangUp
    // stops the line before the pool is destroyed.
    if (connected() || fCallActive) {
        mHangUp();
        shutDownLines();
    }
    destroyPool();
    return kNetOk;
}

int32_t tModemTransport::mListen(const iString&, int32_t, std::vector<iString>& names) {
    fDevices.clear();
    names.clear();
    // A telephony failure is reported as an empty list with 0, not as an error.
    if (initialiseLines(false) != kNetOk) return kNetOk;
    for (uint32_t id = 0; id < fDeviceCount; ++id) {
        uint32_t version = 0;
        // Devices that fail here are skipped, so a position in fDevices can differ from the device
        // id; that is why the id is stored.
        if (lineNegotiateAPIVersion(fLineApp, id, kLineApiVersion, kLineApiVersion, &version) != 0) continue;
        Device d;
        d.id = id;
        d.version = version;
        if (lineGetDevCaps(fLineApp, id, version, &d.caps) != 0) continue;
        d.name = iString(!d.caps.lineName.empty() && d.caps.nameIsAscii ? d.caps.lineName.c_str() : "Line Unnamed");
        fDevices.push_back(d);
        names.push_back(d.name);
    }
    return kNetOk;
}

int32_t tModemTransport::openLine() {
    int32_t r = initialiseLines(false);
    if (r != kNetOk) return r;
    const LineDevCaps& caps = fCurrentDevice->caps;
    // Voice bearer, data modem media and the ability to place a call are all required, in answer
    // mode too. Nothing is open yet, so there is nothing to undo.
    if (!(caps.bearerModes & kLineBearerVoice) || !(caps.mediaModes & kLineMediaDataModem) ||
        !(caps.lineFeatures & kLineFeatureMakeCall))
        return kNetPortNotOpened;
    // Answering asks for ownership of incoming data modem calls, dialling for no privilege on
    // others' calls. onCallState tests reported privileges against the same fAnswerMode.
    uint32_t privileges = fAnswerMode ? LinePrivilege::owner : LinePrivilege::none;
    uint32_t media = fAnswerMode ? kLineMediaDataModem : 0;
    r = lineOpen(fLineApp, fCurrentDevice->id, &fLine, fCurrentDevice->version, privileges, media);
    if (r == 0) {
        lineSetStatusMessages(fLine, kAllLineStates, kAllAddressStates);
        return kNetOk;
    }
    if (reinitError(r)) return kNetPortNotOpened;
    hangUpCall();
    return kNetPortNotOpened;
}

int32_t tModemTransport::mConnect(const iString& a, const iString& b) {
    fAnswerMode = false;
    if (b.length() == 0) {
        hangUpCall();
        return kNetPortSettingsBad;
    }
    if (sameString(b, iString("HOST"))) fAnswerMode = true;
    else fPhoneNumber = b;
    const Device* found = nullptr;
    // fDevices is filled by mListen, so a connect before it finds nothing. The loop does not stop
    // at a match: of several devices named "Line Unnamed" the last one is taken.
    for (const Device& d : fDevices)
        if (sameString(d.name, a)) found = &d;
    if (!found) return kNetPortNotListed;
    fCurrentDevice = *found;
    if (fCallActive) return kNetPortNotOpened;
    // Set before the line opens because hangUpCall does nothing while it is false, and the failure
    // paths below rely on that clean-up.
    fCallActive = true;
    // mHangUp leaves this true; if it stayed so, awaitReply would give up after its first event
    // pass.
    fAbandoned = false;
    int32_t r = openLine();
    if (r != kNetOk) {
        fCallActive = false;
        return r == kNetTelephonyFailed || r == kNetNoLineDevice ? r : kNetPortNotOpened;
    }
    if (fAnswerMode) return kNetOk;  // the call comes through the line callback
    LineAddressStatus status;
    if (lineGetAddressStatus(fLine, 0, &status) != 0) {
        hangUpCall();
        return kNetPortNotOpened;
    }
    LineAddressCaps addressCaps;
    if (lineGetAddressCaps(fLineApp, fCurrentDevice->id, 0, fCurrentDevice->version, &addressCaps) != 0) {
        hangUpCall();
        return kNetPortNotCharacter;
    }
    LineCallParams params;
    params.displayableAddress = fPhoneNumber.text() ? fPhoneNumber.text() : "";
    // lineMakeCall answers with a request number and the outcome comes later as a reply event. A
    // result of 0 from mConnect means the call was placed; ringing, busy or connected follow as
    // status codes from mReceive.
    r = awaitReply(lineMakeCall(fLine, &fCall, params.displayableAddress.c_str(), 0, params));
    if (r == 0 || r == kLineErrInvalidCallState) return kNetOk;
    if (!reinitError(r)) hangUpCall();
    return kNetPortNotCharacter;
}

// Turns an asynchronous line request into a result. Zero or a negative value is already final; a
// positive one is the request number that the reply event must carry. Events are processed while
// waiting, so other handlers can run inside this call and change the line state.
int32_t tModemTransport::awaitReply(int32_t request) {
    if (request <= 0) return request;
    fAwaitedRequest = request;
    fReplyResult = kLineErrNoReplyYet;
    fReplyReceived = false;
    const uint32_t start = sysTicks();
    for (;;) {
        sysLineProcessEvents();
        if (fReplyReceived) break;
        // The call was hung up or mHangUp was called meanwhile. The result 1 is neither success
        // nor a line error code, so mConnect treats it as a failed call.
        if ((fCall && !fCallActive) || fAbandoned) {
            fReplyResult = 1;
            break;
        }
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (uint32_t(sysTicks() - start) >= kReplyLimitMs) {
            // A provider that never answers must not hold the game: give the call up.
            fAwaitedRequest = 0;
            if (!fHangingUp) hangUpCall();
            return kLineErrUnavailable;
        }
        sysSleep(kWaitStepMs);
    }
    fAwaitedRequest = 0;
    return fReplyResult;
}

void tModemTransport::onLineEvent(uint32_t device, LineMessage message, uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    switch (message) {
    case LineMessage::callState: onCallState(device, uint32_t(p1), uint32_t(p3)); break;
    case LineMessage::close:
        // The line is already closed on the provider's side. With both handles zeroed first,
        // hangUpCall only stops the comm thread and resets the flags.
        fLine = 0;
        fCall = 0;
        hangUpCall();
        queueStatus(kModemFailed);
        break;
    case LineMessage::deviceState: onDeviceState(uint32_t(p1), uint32_t(p2)); break;
    case LineMessage::reply:
        // Replies to other requests are ignored, such as a late one to a wait that timed out and
        // reset the number to 0.
        if (int32_t(p1) == fAwaitedRequest) {
            fReplyResult = int32_t(p2);
            fReplyReceived = true;
        }
        break;
    case LineMessage::create:
        // Device ids count from 0 and mListen walks them up to fDeviceCount, so a new id 2 raises
        // the count to 3.
        if (uint32_t(p1) >= fDeviceCount) fDeviceCount = uint32_t(p1) + 1;
        queueStatus(kModemNewDevice);
        break;
    }
}

void tModemTransport::onCallState(uint32_t call, uint32_t state, uint32_t privilege) {
    if (fAnswerMode && fCall == 0) fCall = call;  // the first call seen is the one answered
    if (call != fCall) {
        queueStatus(kModemFailed);
        return;
    }
    fCallStateChanged = true;
    // Stored before any hangUpCall below, whose wait for the idle state ends on this value.
    fLastCallState = state;
    // A privilege of 0 skips both checks. Otherwise anything but none or owner ends the call.
    if (privilege != 0) {
        if (privilege == LinePrivilege::monitor || (privilege != LinePrivilege::none && privilege != LinePrivilege::owner)) {
            hangUpCall();
            queueStatus(kModemFailed);
            return;
        }
        if ((privilege == LinePrivilege::none && fAnswerMode) || (privilege == LinePrivilege::owner && !fAnswerMode)) {
            hangUpCall();
            queueStatus(kModemFailed);
        }
    }
    switch (state) {
    case LineCallState::idle:
        hangUpCall();
        queueStatus(kModemIdle);
        break;
    case LineCallState::offering:
        // Queued before answering, because awaitReply handles further events, and the codes of
        // later states must come after this one.
        queueStatus(kModemOffered);
        awaitReply(lineAnswer(fCall));
        break;
    case LineCallState::accepted: queueStatus(kModemAccepted); break;
    case LineCallState::dialTone: queueStatus(kModemDialTone); break;
    case LineCallState::dialling: queueStatus(kModemDialling); break;
    case LineCallState::ringBack: queueStatus(kModemRingBack); break;
    case LineCallState::busy:
        hangUpCall();
        queueStatus(kModemBusy);
        break;
    case LineCallState::specialInfo:
        hangUpCall();
        queueStatus(kModemFailed);
        break;
    case LineCallState::connected:
        queueStatus(kModemConnected);
        takeCallPort();
        break;
    case LineCallState::proceeding: queueStatus(kModemProceeding); break;
    case LineCallState::disconnected:
        hangUpCall();
        queueStatus(kModemFailed);
        break;
    default: queueStatus(kModemFailed); break;
    }
}

void tModemTransport::onDeviceState(uint32_t state, uint32_t inner) {
    if (state & (LineDeviceState::outOfService | LineDeviceState::maintenance)) {
        hangUpCall();
        queueStatus(kModemFailed);
    } else if (state & LineDeviceState::reinit) {
        // The inner state is handled as an event of its own with 0 behind it, so the recursion
        // goes one level deep at most.
        if (inner != 0) {
            onDeviceState(inner, 0);
        } else {
            // A hard re-initialise: the line functions must start again.
            shutDownLines();
            queueStatus(kModemFailed);
        }
    } else if (state & LineDeviceState::removed) {
        // Only reported: unlike the disconnected state below, this leaves the call alone.
        queueStatus(kModemFailed);
    } else if (state & LineDeviceState::disconnected) {
        hangUpCall();
        queueStatus(kModemFailed);
    } else if (state & LineDeviceState::ringing) {
        queueStatus(kModemRinging);
    }
}

void tModemTransport::takeCallPort() {
    // Set before the port is fetched, so that the mClose below sees a connection and hangs up.
    fConnected.store(true);
    std::shared_ptr<SysSerialPort> port;
    int32_t r = lineGetID(fCall, "comm/datamodem", &port);
    if (r != 0 || !port) {
        if (!reinitError(r)) hangUpCall();
        return;
    }
    // The modem set the line up; only reads that return at once and bounded writes are ours,
    // which the port gives in any case.
    if (!startLine(port)) {
        // Goes further than the failure above: it shuts down the lines and destroys the pool as
        // well as ending the call.
        mClose();
        return;
    }
}

void tModemTransport::portLost() {
    // The call went away under the comm thread: forget the port and tell the game.
    queueStatus(kModemFailed);
    // Taken only after queueStatus has returned, since that function locks the same mutex and
    // would deadlock.
    std::lock_guard<std::mutex> lock(fLock);
    fPort.reset();
}

// Ends the call in a fixed order: drop it, wait for idle, free the call, close the line, stop the
// comm thread, clear the state. The waits process events whose handlers call this function again;
// fHangingUp makes those calls return at once.
void tModemTransport::hangUpCall() {
    if (!fCallActive || fHangingUp) return;
    fHangingUp = true;
    if (fCall) {
        LineCallStatus status;
        if (lineGetCallStatus(fCall, &status) != 0) {
            // Reset first so that shutDownLines can run its own hangUpCall. If the status query
            // fails there too, fShuttingDown stops a second round and lineShutdown follows.
            fHangingUp = false;
            shutDownLines();
            return;
        }
        if (status.callState != LineCallState::idle) {
            int32_t r = awaitReply(lineDrop(fCall));
            if (r == kLineErrReinit) {
                queueStatus(kModemFailed);
            } else {
                const uint32_t start = sysTicks();
                // The reply only answers the drop request; the idle state arrives as a separate
                // event. The wait gives it until kReplyLimitMs, then frees the call anyway.
                while (fLastCallState != LineCallState::idle && fCallActive &&
                       uint32_t(sysTicks() - start) < kReplyLimitMs) {
                    sysLineProcessEvents();
                    if (fLastCallState == LineCallState::idle) break;
                    sysSleep(kWaitStepMs);
                }
            }
        }
        // Tested again because a close event handled during the waits above zeroes fCall and
        // fLine.
        if (fCall) lineDeallocateCall(fCall);
    }
    if (fLine) lineClose(fLine);
    stopLine();  // the comm thread ends before its port goes
    fLine = 0;
    fCall = 0;
    fConnected.store(false);
    fCallActive = false;
    fHangingUp = false;
}

int32_t tModemTransport::mHangUp() {
    stopLine();
    // Makes a pending awaitReply give up, and cuts the wait for the drop reply in hangUpCall to a
    // single event pass.
    fAbandoned = true;
    hangUpCall();
    return kNetOk;
}

int32_t tModemTransport::mReceive(uint8_t* buffer, int32_t bufferSize, int32_t* length, tNetAddress* from) {
    *length = 0;
    // Line events are processed here, so a call in progress moves on only while the game keeps
    // calling mReceive or a wait is running. A hang-up under way processes its own events.
    if (fLineApp && !fHangingUp) sysLineProcessEvents();
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Status codes go ahead of packets, one per call and with length 0. The lock is needed
        // because portLost queues codes on behalf of the comm thread.
        if (!fStatuses.empty()) {
            int32_t code = fStatuses.front();
            fStatuses.pop_front();
            return code;
        }
    }
    // Reached only when no status waits, and after the inner block has released fLock.
    return tCommLineTransport::mReceive(buffer, bufferSize, length, from);
}
