// The telephony binding (one slot per line function, resolved from the process's provider on
// first use) and the AT-command modem provider.
#include "platform/systelephony.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/systime.h"

namespace {

// ---- the binding ----

std::mutex gBindLock;
// Shared owner of the current provider. The slots hold plain pointers to it, so this reference is
// what keeps their target alive. Read and replaced under gBindLock.
std::shared_ptr<SysTelephonyProvider> gProvider;
// True once the default has been looked for or a provider installed. A failed search counts too,
// so a modem that didn't open is not tried again on every call.
bool gProviderTried = false;
// Counts provider changes. It starts at 1 while a new Slot starts at 0, so a slot that was never
// resolved can't pass for a current one.
uint32_t gBindGeneration = 1;

// The names BindTapiFunction accepts, compared exactly and with case. A line function whose name
// is not in this list answers kLineErrUnavailable even when the provider implements it.
const char* const kFunctionNames[] = {
    "lineAnswer",         "lineClose",         "lineDeallocateCall",   "lineDrop",   "lineGetAddressCaps",
    "lineGetAddressStatus", "lineGetCallStatus", "lineGetDevCaps",     "lineGetID",  "lineInitialize",
    "lineMakeCall",       "lineNegotiateAPIVersion", "lineOpen",       "lineSetStatusMessages", "lineShutdown",
};

/** The provider of QEL2_MODEM, made once; none when the setting is empty or names nothing that opens. */
void loadDefaultProvider() {
    // Set before the attempt, so each early return below also counts as tried. The caller must
    // hold gBindLock, which this function relies on and does not take itself.
    gProviderTried = true;
    const char* device = std::getenv("QEL2_MODEM");
    if (!device || !*device) return;
    std::shared_ptr<SysSerialPort> port = SysSerialPort::openDevice(device, nullptr);
    if (!port) return;
    SysSerialSettings s;
    s.baud = 115200;
    // A port that refuses the settings is dropped here and gProvider stays empty, which callers
    // see as a machine without telephony.
    if (!port->configure(s)) return;
    gProvider = sysTelephonyAtModem(port, std::string("Modem on ") + device);
}

/** One function's slot: unresolved, missing, or bound to the provider of its generation. */
struct Slot {
    // The gBindGeneration this slot was resolved under; any other value means it must be resolved
    // again.
    uint32_t generation = 0;
    // Not owned; gProvider keeps the object alive.
    SysTelephonyProvider* provider = nullptr;
    // Remembers a failed lookup, so that a missing function is not searched for again within the
    // same generation.
    bool missing = false;
};

// Returns the provider to call for one function, or null. The slot answers alone while its
// generation matches; otherwise the name is looked up again and the outcome, good or bad, is
// stored. With a fresh slot (0) and generation 1 the first call looks up, and the second returns
// from the slot.
SysTelephonyProvider* bound(const char* name, Slot& slot) {
    {
        // The guard's scope ends before BindTapiFunction is called: that function takes gBindLock
        // itself, and a std::mutex locked twice by one thread would deadlock.
        std::lock_guard<std::mutex> guard(gBindLock);
        if (slot.generation == gBindGeneration) return slot.missing ? nullptr : slot.provider;
    }
    SysTelephonyProvider* p = nullptr;
    bool ok = BindTapiFunction(name, &p) == 0;
    std::lock_guard<std::mutex> guard(gBindLock);
    slot.generation = gBindGeneration;
    slot.missing = !ok;
    slot.provider = ok ? p : nullptr;
    return slot.provider;
}

// The whole body of a line function. The static slot belongs to the function the macro is expanded
// in, so each has its own. The same token gives both the looked-up string and the method called.
// It declares slot and p, so no argument may bear those names, and the provider runs without
// gBindLock held, which lets a long hang-up leave the binding free.
#define LINE_CALL(name, ...)                                        \
    static Slot slot;                                               \
    SysTelephonyProvider* p = bound(#name, slot);                   \
    if (!p) return kLineErrUnavailable;                             \
    return p->name(__VA_ARGS__)

// ---- the AT-command provider ----

bool dialCharacter(char c) {
    // The cast matters: isdigit is undefined for negative values, which a signed char above 127
    // would give. Letters other than W, P and T, the semicolon and line ends are refused.
    return std::isdigit(static_cast<unsigned char>(c)) || std::strchr("*#,+WwPpTt! ", c) != nullptr;
}

/** Wraps the call's port for the comm thread: passes everything through, watches the bytes for
 *  the modem's "NO CARRIER" and then answers as a port whose handle is no longer valid. */
class CallPort : public SysSerialPort {
public:
    /** early: bytes of the call that came in the same read as the modem's "CONNECT". */
    CallPort(std::shared_ptr<SysSerialPort> port, std::vector<uint8_t> early)
        : fPort(std::move(port)), fEarly(std::move(early)) {}
    // Still passed through after the call is lost, as is clearError; reads, writes and the queue
    // counts are what report the loss.
    bool configure(const SysSerialSettings& s) override { return fPort->configure(s); }
    int32_t read(uint8_t* buffer, int32_t capacity) override {
        if (fLost) return -1;
        if (!fEarly.empty()) {
            // Hands out the early bytes before touching the port, which keeps the call's data in
            // order. With 100 early bytes and a capacity of 64, the first read gives 64 and the
            // next 36; only then is the port read.
            int32_t n = std::min(capacity, int32_t(fEarly.size()));
            std::copy(fEarly.begin(), fEarly.begin() + n, buffer);
            fEarly.erase(fEarly.begin(), fEarly.begin() + n);
            return n;
        }
        // The bytes are delivered even when they complete "NO CARRIER": fLost then takes effect
        // from the next call on. A negative n skips the loop and reaches the caller as it is.
        int32_t n = fPort->read(buffer, capacity);
        for (int32_t i = 0; i < n; ++i) watch(buffer[i]);
        return n;
    }
    int32_t write(const uint8_t* data, int32_t length) override { return fLost ? -1 : fPort->write(data, length); }
    // Counts the early bytes as well, or a reader that polls before reading would miss them while
    // the port itself is quiet. An error of the port is returned unchanged, not added to.
    int32_t bytesWaiting() const override {
        if (fLost) return -1;
        int32_t n = fPort->bytesWaiting();
        return n < 0 ? n : n + int32_t(fEarly.size());
    }
    int32_t outputQueued() const override { return fLost ? -1 : fPort->outputQueued(); }
    // A lost call reports no hold; the failing write is what tells the sender.
    bool ctsHold() const override { return !fLost && fPort->ctsHold(); }
    void clearError() override { fPort->clearError(); }
    bool lost() const { return fLost; }

private:
    // Matches the text one byte at a time, so it is found even when split over several reads, such
    // as "NO CAR" and then "RIER".
    void watch(uint8_t b) {
        static const char kLost[] = "NO CARRIER";
        if (b == uint8_t(kLost[fMatched])) {
            if (kLost[++fMatched] == 0) fLost = true;
        } else {
            // The byte that broke the match may itself begin a new one: in "NNO CARRIER" the
            // second N fails against 'O' but restarts the count at 1. Checking the first letter is
            // enough, as 'N' occurs nowhere else in the text.
            fMatched = b == uint8_t(kLost[0]) ? 1 : 0;
        }
    }
    std::shared_ptr<SysSerialPort> fPort;
    std::vector<uint8_t> fEarly;
    // How many characters of "NO CARRIER" have matched so far.
    size_t fMatched = 0;
    // Atomic because the thread reading the call sets it while processEvents looks at it through
    // lost(). It is not reset; the next call gets a new CallPort from lineGetID.
    std::atomic<bool> fLost{false};
};

/** One line device of the AT-command provider: a data modem on a port, its line and call. */
struct AtLine {
    std::shared_ptr<SysSerialPort> port;
    std::string name;
    LineApp owner = 0;      ///< the application that opened the line (0: closed)
    bool answers = false;   ///< opened with owner privilege: incoming calls are offered
    bool callUp = false;    ///< a call handle exists
    // A LineCallState value, or 0 for a call that has no state yet or was released.
    uint32_t state = 0;
    // True from "CONNECT" until the hang-up or the loss of the call. While set, processEvents
    // leaves the port alone, since its bytes then belong to the call.
    bool dataMode = false;
    // Request id of a lineDrop still waiting for the modem's answer, 0 when none; real ids start
    // at 1.
    int32_t dropRequest = 0;
    // The result line collected so far, without its line end. It may be carried over from one
    // readResults to the next.
    std::string lineText;
    // Set when the current line has outgrown kModemLineMax; cleared at the next line end.
    bool discarding = false;
    std::shared_ptr<CallPort> callPort;
    std::vector<uint8_t> early;  ///< call data read with the "CONNECT" line
};

/** Drives data modems by AT commands: each modem is one line device; any number of
 *  applications may initialise, each with its callback and context, and each opens lines of
 *  its own. Handles: applications from 1, line n is 1 + n, its call 1001 + n. */
class AtModemProvider : public SysTelephonyProvider {
public:
    // fLines is filled here and does not grow afterwards. indexOf and the pointers from byLine and
    // byCall depend on that, because a reallocation would move the lines.
    explicit AtModemProvider(std::vector<std::pair<std::shared_ptr<SysSerialPort>, std::string>> modems) {
        for (auto& m : modems) {
            fLines.emplace_back();
            fLines.back().port = std::move(m.first);
            fLines.back().name = std::move(m.second);
        }
    }

    int32_t lineInitialize(LineApp* app, LineCallback callback, void* context, const char*, uint32_t* numDevices) override {
        if (!app || !numDevices) return kLineErrInvalidPointer;
        // The id is the index plus one, so 0 can mean "no application". Entries are marked dead
        // and not removed, so an id is not given out twice.
        LineApp id = LineApp(fApps.size() + 1);
        fApps.push_back({callback, context, true});
        *app = id;
        *numDevices = uint32_t(fLines.size());
        return 0;
    }
    int32_t lineShutdown(LineApp app) override {
        if (!appOk(app)) return kLineErrUnavailable;
        // Closes the application's lines while it is still live, hanging up their calls; this can
        // take seconds for each line in data mode.
        for (size_t n = 0; n < fLines.size(); ++n)
            if (fLines[n].owner == app) lineClose(LineHandle(1 + n));
        fApps[app - 1].live = false;
        // Events still waiting for this application are discarded, so its callback and context are
        // not used after the shutdown.
        for (auto it = fEvents.begin(); it != fEvents.end();) it = it->app == app ? fEvents.erase(it) : it + 1;
        return 0;
    }
    int32_t lineNegotiateAPIVersion(LineApp app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version) override {
        if (!appOk(app)) return kLineErrUnavailable;
        if (device >= fLines.size()) return kLineErrBadDevice;
        // Succeeds when the one supported version lies within low to high, both included:
        // 0x00010003 to 0x00020000 yields 0x00010004, while a low of 0x00020000 is refused.
        if (low > kLineApiVersion || high < kLineApiVersion) return kLineErrIncompatibleVersion;
        *version = kLineApiVersion;
        return 0;
    }
    int32_t lineGetDevCaps(LineApp app, uint32_t device, uint32_t, LineDevCaps* caps) override {
        if (!appOk(app)) return kLineErrUnavailable;
        if (device >= fLines.size()) return kLineErrBadDevice;
        caps->lineName = fLines[device].name;
        caps->nameIsAscii = true;
        caps->bearerModes = kLineBearerVoice;
        caps->mediaModes = kLineMediaDataModem;
        caps->lineFeatures = kLineFeatureMakeCall;
        caps->numAddresses = 1;
        return 0;
    }
    int32_t lineOpen(LineApp app, uint32_t device, LineHandle* line, uint32_t, uint32_t privileges, uint32_t) override {
        if (!appOk(app)) return kLineErrUnavailable;
        if (device >= fLines.size()) return kLineErrBadDevice;
        AtLine& l = fLines[device];
        // One owner at a time: a second open fails even for the application that already has the
        // line.
        if (l.owner) return kLineErrAllocated;
        // Starts from a new AtLine that keeps just the port and the name, so that a half-read
        // line, early data or a pending drop of the last owner can't leak into this one.
        AtLine fresh;
        fresh.port = l.port;
        fresh.name = l.name;
        l = std::move(fresh);
        l.owner = app;
        l.answers = (privileges & LinePrivilege::owner) != 0;
        *line = LineHandle(1 + device);
        // Its "OK" finds no dropRequest pending, so result() ignores it. Nothing waits for it
        // here.
        command(l, "ATZ");  // the modem's own settings, whatever the last program left in it
        return 0;
    }
    int32_t lineClose(LineHandle line) override {
        AtLine* l = byLine(line);
        if (!l) return kLineErrUnavailable;
        // An idle call was already hung up, so the modem is left alone. Otherwise this blocks for
        // as long as hangUpNow needs.
        if (l->callUp && l->state != LineCallState::idle) hangUpNow(*l);
        l->callUp = false;
        // With no owner, byLine and byCall refuse the handles and processEvents stops reading the
        // port, so the modem's answer to the hang-up raises no event.
        l->owner = 0;
        return 0;
    }
    // Checks the handle and stores nothing: the masks do not filter what queue() sends.
    int32_t lineSetStatusMessages(LineHandle line, uint32_t, uint32_t) override { return byLine(line) ? 0 : kLineErrUnavailable; }
    int32_t lineGetAddressStatus(LineHandle line, uint32_t, LineAddressStatus* status) override {
        AtLine* l = byLine(line);
        if (!l) return kLineErrUnavailable;
        status->activeCalls = l->callUp ? 1 : 0;
        return 0;
    }
    int32_t lineGetAddressCaps(LineApp app, uint32_t device, uint32_t, uint32_t, LineAddressCaps* caps) override {
        if (!appOk(app)) return kLineErrUnavailable;
        if (device >= fLines.size()) return kLineErrBadDevice;
        // One call per line, which is why a single callUp flag and one call handle per line are
        // enough.
        caps->maxCalls = 1;
        return 0;
    }
    int32_t lineMakeCall(LineHandle line, CallHandle* call, const char* number, uint32_t, const LineCallParams&) override {
        AtLine* l = byLine(line);
        if (!l) return kLineErrUnavailable;
        // A call in whatever state, even idle or disconnected, blocks a new one until
        // lineDeallocateCall releases it.
        if (l->callUp) return kLineErrInvalidCallState;
        // Only dialling characters reach the modem: a number cannot carry a command of its own.
        std::string digits = number ? number : "";
        if (digits.empty()) return kLineErrInvalidPointer;
        // The number is checked in full before the line changes or the modem gets a byte, so a
        // refusal leaves no half-made call.
        for (char c : digits)
            if (!dialCharacter(c)) return kLineErrInvalidPointer;
        l->callUp = true;
        l->state = 0;
        *call = callOf(*l);
        command(*l, "ATD" + digits);
        int32_t id = ++fNextRequest;
        // The reply says that the request was accepted, not that the far end answered. It is
        // queued ahead of the dialling state and both arrive in processEvents, after the caller
        // has the returned id. Progress comes later from the modem's result lines.
        queue(*l, lineOf(*l), LineMessage::reply, uintptr_t(id), 0);
        setState(*l, LineCallState::dialling);
        return id;
    }
    int32_t lineAnswer(CallHandle call) override {
        AtLine* l = byCall(call);
        // Only an offered call can be answered. The state moves to accepted at once, which makes
        // result() take the "CONNECT" that follows; a second lineAnswer fails.
        if (!l || l->state != LineCallState::offering) return kLineErrInvalidCallState;
        command(*l, "ATA");
        int32_t id = ++fNextRequest;
        queue(*l, lineOf(*l), LineMessage::reply, uintptr_t(id), 0);
        setState(*l, LineCallState::accepted);
        return id;
    }
    int32_t lineDrop(CallHandle call) override {
        AtLine* l = byCall(call);
        if (!l) return kLineErrInvalidCallState;
        int32_t id = ++fNextRequest;
        // The call is already down, so no modem answer would come: the reply is queued directly.
        if (l->state == LineCallState::idle) {
            queue(*l, lineOf(*l), LineMessage::reply, uintptr_t(id), 0);
            return id;
        }
        // Recorded before the hang-up; result() sends the reply under this id and clears it.
        l->dropRequest = id;
        hangUpNow(*l);  // the modem's "OK" completes the request
        return id;
    }
    // Forgets the call without sending the modem anything; hanging up is lineDrop's work. The
    // application's own reference to the port stays valid, since only the provider's is released.
    // The same handle number serves the line's next call.
    int32_t lineDeallocateCall(CallHandle call) override {
        AtLine* l = byCall(call);
        if (!l) return kLineErrInvalidCallState;
        l->callUp = false;
        l->state = 0;
        l->callPort.reset();
        return 0;
    }
    int32_t lineGetCallStatus(CallHandle call, LineCallStatus* status) override {
        AtLine* l = byCall(call);
        if (!l) return kLineErrInvalidCallState;
        status->callState = l->state;
        return 0;
    }
    int32_t lineGetID(CallHandle call, const char* deviceClass, std::shared_ptr<SysSerialPort>* port) override {
        AtLine* l = byCall(call);
        if (!l || l->state != LineCallState::connected) return kLineErrInvalidCallState;
        if (!deviceClass || std::strcmp(deviceClass, "comm/datamodem") != 0) return kLineErrUnavailable;
        // The early bytes move into the port handed out, so they are delivered once. A later
        // lineGetID for the same call makes a new port without them.
        l->callPort = std::make_shared<CallPort>(l->port, std::move(l->early));
        // A moved-from vector has no specified content, so it is emptied explicitly.
        l->early.clear();
        *port = l->callPort;
        return 0;
    }
    // Works in two passes: first every open line is read, which only queues events, then the queue
    // is delivered. No callback therefore runs while the lines are being walked.
    void processEvents() override {
        for (AtLine& l : fLines) {
            if (!l.owner) continue;
            // In data mode the "NO CARRIER" passes through the application's reads, so the
            // CallPort is what notices it. Clearing dataMode lets readResults take up the port
            // again in this same pass.
            if (l.callPort && l.callPort->lost() && l.state == LineCallState::connected) {
                l.dataMode = false;
                setState(l, LineCallState::disconnected);
            }
            if (!l.dataMode) readResults(l);
        }
        while (!fEvents.empty()) {
            // Copied and removed before the callback runs: a callback may call lineAnswer or
            // lineDrop, which append events, or lineShutdown, which erases some. The loop tests
            // the queue afresh and so also delivers what callbacks added.
            Event e = fEvents.front();
            fEvents.pop_front();
            const App& a = fApps[e.app - 1];
            if (a.live && a.callback) a.callback(e.device, e.message, a.context, e.p1, e.p2, e.p3);  // may call back in
        }
    }

private:
    struct App {
        LineCallback callback;
        void* context;
        bool live;
    };
    struct Event {
        LineApp app;
        uint32_t device;
        LineMessage message;
        uintptr_t p1, p2, p3;
    };
    bool appOk(LineApp app) const { return app >= 1 && app <= fApps.size() && fApps[app - 1].live; }
    // Works by address, so l must be the element in fLines itself and not a copy.
    size_t indexOf(const AtLine& l) const { return size_t(&l - fLines.data()); }
    LineHandle lineOf(const AtLine& l) const { return LineHandle(1 + indexOf(l)); }
    CallHandle callOf(const AtLine& l) const { return CallHandle(1001 + indexOf(l)); }
    // Null for handle 0, a handle out of range or a line nobody has open.
    AtLine* byLine(LineHandle line) {
        if (line < 1 || line > fLines.size() || !fLines[line - 1].owner) return nullptr;
        return &fLines[line - 1];
    }
    AtLine* byCall(CallHandle call) {
        // With two lines the valid handles are 1001 and 1002. The range test must come first, as
        // the subtraction below is unsigned.
        if (call < 1001 || call > 1000 + fLines.size()) return nullptr;
        AtLine& l = fLines[call - 1001];
        return l.owner && l.callUp ? &l : nullptr;
    }
    // Addresses the event to the line's owner and drops it when there is none. device is the line
    // handle for replies and ringing, the call handle for call states.
    void queue(const AtLine& l, uint32_t device, LineMessage m, uintptr_t p1, uintptr_t p2 = 0, uintptr_t p3 = 0) {
        if (l.owner && appOk(l.owner)) fEvents.push_back({l.owner, device, m, p1, p2, p3});
    }
    // Sets the state at once but announces it later, so lineGetCallStatus can be ahead of the
    // events the application has seen.
    void setState(AtLine& l, uint32_t state) {
        l.state = state;
        queue(l, callOf(l), LineMessage::callState, state);
    }
    static void command(AtLine& l, const std::string& text) {
        std::string line = text + "\r";
        l.port->write(reinterpret_cast<const uint8_t*>(line.data()), int32_t(line.size()));
    }
    /** Leaves data mode by the escape sequence between two silences and hangs up with ATH;
     *  the line's DTR is never used. */
    static void hangUpNow(AtLine& l) {
        // Blocks the calling thread for two silences of 1000 + 500 ms, three seconds in all.
        // Outside data mode this is skipped and "ATH" goes out immediately.
        if (l.dataMode) {
            // Each silence a margin longer than the modem's guard time: the modem times it
            // from when it took the bytes, a little after they were written, and a command
            // that came early would count as data and undo the escape.
            sysSleep(kGuardMs + kGuardMarginMs);
            l.port->write(reinterpret_cast<const uint8_t*>("+++"), 3);
            sysSleep(kGuardMs + kGuardMarginMs);
            l.dataMode = false;
            // What the modem said so far (the escape's "OK", the call's last bytes) is no
            // answer to the hang-up: only the "OK" to "ATH" ends the drop.
            uint8_t said[256];
            while (l.port->read(said, sizeof said) > 0) {
            }
            // Had the far end hung up already, the modem took commands and "+++" began a
            // command line there: a line end closes it, so that "ATH" is a command of its own.
            l.port->write(reinterpret_cast<const uint8_t*>("\r"), 1);
        }
        // A partial line left from before would otherwise be glued to the answer: "NO CA" followed
        // by "OK" would parse as unknown and the drop would stay unanswered.
        l.lineText.clear();
        l.discarding = false;
        command(l, "ATH");
        l.callPort.reset();
    }
    // Reads until the port has nothing more, cutting the bytes into lines at CR or LF. A line may
    // span several reads and passes, as lineText survives between them.
    void readResults(AtLine& l) {
        uint8_t bytes[256];
        for (;;) {
            int32_t n = l.port->read(bytes, sizeof bytes);
            if (n <= 0) return;
            for (int32_t i = 0; i < n; ++i) {
                // Turns true in the middle of a buffer when result() accepts a "CONNECT". The rest
                // of that read is kept in early for lineGetID, because the port won't deliver it
                // again.
                if (l.dataMode) {
                    l.early.insert(l.early.end(), bytes + i, bytes + n);
                    break;
                }
                char c = char(bytes[i]);
                if (c == '\r' || c == '\n') {
                    // Modems frame results as CR LF, text, CR LF, so empty lines are normal:
                    // "\r\nOK\r\n" gives one result and not four.
                    if (!l.discarding && !l.lineText.empty())
                        result(l, sysModemParseResult(l.lineText.data(), l.lineText.size()));
                    l.lineText.clear();
                    l.discarding = false;
                } else if (l.lineText.size() >= kModemLineMax) {
                    // A line of exactly 80 characters is still accepted; the 81st sets this flag,
                    // and the line is dropped at its end.
                    l.discarding = true;  // an over-long line is ignored whole
                } else {
                    l.lineText.push_back(c);
                }
            }
            if (l.dataMode) return;  // what follows "CONNECT" is the call's data
        }
    }
    // Turns one result line into state changes and events. What a word means depends on the call's
    // state and on whether a drop is pending.
    void result(AtLine& l, ModemResult r) {
        switch (r) {
        case ModemResult::ok:
            // The reply goes out before the idle state. The call may have been released meanwhile,
            // in which case the reply is sent alone. An "OK" with no drop pending, such as the one
            // to "ATZ", changes nothing.
            if (l.dropRequest) {
                queue(l, lineOf(l), LineMessage::reply, uintptr_t(l.dropRequest), 0);
                l.dropRequest = 0;
                if (l.callUp) setState(l, LineCallState::idle);
            }
            break;
        case ModemResult::ring:
            // Sent for each "RING", also on a line opened without owner privilege. The call itself
            // is offered once, at the first ring, since callUp is set from then on.
            queue(l, lineOf(l), LineMessage::deviceState, LineDeviceState::ringing);
            if (!l.callUp && l.answers) {
                l.callUp = true;
                setState(l, LineCallState::offering);
            }
            break;
        case ModemResult::ringing:
            if (l.callUp && l.state == LineCallState::dialling) setState(l, LineCallState::ringBack);
            break;
        case ModemResult::connect:
            // Accepted only while a call is being set up; a stray "CONNECT" must not switch the
            // line to data mode, where result lines are no longer read.
            if (l.callUp && (l.state == LineCallState::dialling || l.state == LineCallState::ringBack ||
                             l.state == LineCallState::accepted || l.state == LineCallState::proceeding)) {
                l.dataMode = true;
                setState(l, LineCallState::connected);
            }
            break;
        case ModemResult::busy:
            if (l.callUp) setState(l, LineCallState::busy);
            break;
        case ModemResult::noCarrier:
        case ModemResult::noDialTone:
        case ModemResult::error:
            // An "ERROR" also ends a pending drop, with result 0, so the application does not wait
            // for ever. "NO CARRIER" leaves the drop pending, as the "OK" to "ATH" is still to
            // come.
            if (l.dropRequest && r == ModemResult::error) {
                queue(l, lineOf(l), LineMessage::reply, uintptr_t(l.dropRequest), 0);
                l.dropRequest = 0;
            }
            // An idle call is finished, so a late "NO CARRIER" must not move it back to
            // disconnected.
            if (l.callUp && l.state != LineCallState::idle) setState(l, LineCallState::disconnected);
            break;
        default:
            break;  // echoes and lines of no meaning here
        }
    }

    static constexpr uint32_t kGuardMs = 1000;
    static constexpr uint32_t kGuardMarginMs = 500;
    std::vector<AtLine> fLines;
    std::vector<App> fApps;
    // The last request id given out, shared by all lines. It is incremented before use, so the
    // first id is 1 and never the 0 that means success.
    int32_t fNextRequest = 0;
    std::deque<Event> fEvents;
};

}  // namespace

// One provider object serves all the functions, so each known name yields the same pointer. On
// failure *slot is left as it was. The pointer carries no ownership.
int32_t BindTapiFunction(const char* name, SysTelephonyProvider** slot) {
    std::lock_guard<std::mutex> guard(gBindLock);
    if (!gProviderTried) loadDefaultProvider();
    if (!gProvider || !name) return kLineErrUnavailable;
    for (const char* known : kFunctionNames)
        if (std::strcmp(known, name) == 0) {
            *slot = gProvider.get();
            return 0;
        }
    return kLineErrUnavailable;
}

void sysTelephonySetProvider(std::shared_ptr<SysTelephonyProvider> provider) {
    std::lock_guard<std::mutex> guard(gBindLock);
    gProvider = std::move(provider);
    // An installed provider must not be replaced by the default on the next lookup, hence true
    // when there is one.
    gProviderTried = gProvider != nullptr;  // none: the default is looked for again
    // The slots are statics inside their functions and can't be reached from here; changing the
    // generation makes each look its provider up again on its next use.
    ++gBindGeneration;
}

int32_t lineInitialize(LineApp* app, LineCallback callback, void* context, const char* appName, uint32_t* numDevices) {
    LINE_CALL(lineInitialize, app, callback, context, appName, numDevices);
}
int32_t lineShutdown(LineApp app) { LINE_CALL(lineShutdown, app); }
int32_t lineNegotiateAPIVersion(LineApp app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version) {
    LINE_CALL(lineNegotiateAPIVersion, app, device, low, high, version);
}
int32_t lineGetDevCaps(LineApp app, uint32_t device, uint32_t version, LineDevCaps* caps) {
    LINE_CALL(lineGetDevCaps, app, device, version, caps);
}
int32_t lineOpen(LineApp app, uint32_t device, LineHandle* line, uint32_t version, uint32_t privileges,
                 uint32_t mediaModes) {
    LINE_CALL(lineOpen, app, device, line, version, privileges, mediaModes);
}
int32_t lineClose(LineHandle line) { LINE_CALL(lineClose, line); }
int32_t lineSetStatusMessages(LineHandle line, uint32_t lineStates, uint32_t addressStates) {
    LINE_CALL(lineSetStatusMessages, line, lineStates, addressStates);
}
int32_t lineGetAddressStatus(LineHandle line, uint32_t address, LineAddressStatus* status) {
    LINE_CALL(lineGetAddressStatus, line, address, status);
}
int32_t lineGetAddressCaps(LineApp app, uint32_t device, uint32_t address, uint32_t version, LineAddressCaps* caps) {
    LINE_CALL(lineGetAddressCaps, app, device, address, version, caps);
}
int32_t lineMakeCall(LineHandle line, CallHandle* call, const char* number, uint32_t country,
                     const LineCallParams& params) {
    LINE_CALL(lineMakeCall, line, call, number, country, params);
}
int32_t lineAnswer(CallHandle call) { LINE_CALL(lineAnswer, call); }
// Through the AT-command provider this can block for about three seconds in data mode; the
// positive id it returns is completed by a reply in a later sysLineProcessEvents.
int32_t lineDrop(CallHandle call) { LINE_CALL(lineDrop, call); }
int32_t lineDeallocateCall(CallHandle call) { LINE_CALL(lineDeallocateCall, call); }
int32_t lineGetCallStatus(CallHandle call, LineCallStatus* status) { LINE_CALL(lineGetCallStatus, call, status); }
int32_t lineGetID(CallHandle call, const char* deviceClass, std::shared_ptr<SysSerialPort>* port) {
    LINE_CALL(lineGetID, call, deviceClass, port);
}

void sysLineProcessEvents() {
    std::shared_ptr<SysTelephonyProvider> p;
    {
        // The lock covers only the copying of the pointer. Callbacks run inside processEvents and
        // may call line functions, which take gBindLock themselves. The copy also keeps the
        // provider alive if a callback installs another one.
        std::lock_guard<std::mutex> guard(gBindLock);
        if (!gProviderTried) loadDefaultProvider();
        p = gProvider;
    }
    if (p) p->processEvents();
}

std::shared_ptr<SysTelephonyProvider> sysTelephonyAtModem(std::shared_ptr<SysSerialPort> port, const std::string& name) {
    return sysTelephonyAtModems({{std::move(port), name}});
}

std::shared_ptr<SysTelephonyProvider> sysTelephonyAtModems(
    std::vector<std::pair<std::shared_ptr<SysSerialPort>, std::string>> modems) {
    return std::make_shared<AtModemProvider>(std::move(modems));
}

ModemResult sysModemParseResult(const char* line, size_t length) {
    // The length is tested before trimming, so blanks count towards the limit.
    if (!line || length > kModemLineMax) return ModemResult::unknown;
    size_t b = 0, e = length;
    while (b < e && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(line[e - 1]))) --e;
    // A line of nothing but blanks is none, to tell it from unknown text.
    if (b == e) return ModemResult::none;
    std::string t;
    for (size_t i = b; i < e; ++i) t.push_back(char(std::toupper(static_cast<unsigned char>(line[i]))));
    struct Word {
        const char* text;
        ModemResult result;
    } words[] = {{"OK", ModemResult::ok},         {"RING", ModemResult::ring},       {"RINGING", ModemResult::ringing},
                 {"BUSY", ModemResult::busy},     {"NO CARRIER", ModemResult::noCarrier},
                 {"NO DIALTONE", ModemResult::noDialTone}, {"NO DIAL TONE", ModemResult::noDialTone},
                 {"ERROR", ModemResult::error}};
    // Whole-text comparison, so "RING" does not catch "RINGING" and the order of the table does
    // not matter.
    for (const Word& w : words)
        if (t == w.text) return w.result;
    // The blank is part of the prefix: " connect 14400" becomes "CONNECT 14400" and matches, while
    // "CONNECTED" stays unknown. The speed itself is not read.
    if (t == "CONNECT" || (t.rfind("CONNECT ", 0) == 0)) return ModemResult::connect;
    return ModemResult::unknown;
}
