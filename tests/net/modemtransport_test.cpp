// The modem transport against two scripted modems on a simulated telephone line, on the
// virtual clock: the binding without a provider, answering and dialling with their status
// codes, busy and lost lines, the connect checks, status codes ahead of packets, and a modem
// that never answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "net/modemtransport.h"
#include "net/netstatus.h"
#include "platform/systime.h"
#include "tools/qel2line/scriptedmodem.h"

namespace {

using Bytes = std::vector<uint8_t>;

/** Computer A and computer B, each with a modem; the modems share a line. */
class ModemLine : public ::testing::Test {
protected:
    void SetUp() override {
        sysClockSetVirtual(true, 1000);
        auto a = sysSerialMemoryPair();
        auto b = sysSerialMemoryPair();
        modems = std::make_unique<ScriptedModemPair>(std::move(a.second), std::move(b.second));
        sysTelephonySetProvider(sysTelephonyAtModems({{std::shared_ptr<SysSerialPort>(std::move(a.first)), "Modem A"},
                                                      {std::shared_ptr<SysSerialPort>(std::move(b.first)), "Modem B"}}));
        timer = sysTimerStart(modemStepMs, [](void* self) { static_cast<ModemLine*>(self)->modems->step(sysTicks()); },
                              this);
        ASSERT_NE(timer, 0);
        for (tModemTransport* t : {&dialler, &answerer}) {
            t->setInline(true);
            ASSERT_EQ(t->mProbe(), kNetOk);
            ASSERT_EQ(t->mOpen(), kNetOk);
            std::vector<iString> names;
            ASSERT_EQ(t->mListen(iString(), 0, names), kNetOk);
            ASSERT_EQ(names.size(), 2u);
            EXPECT_STREQ(names[0].text(), "Modem A");
            EXPECT_STREQ(names[1].text(), "Modem B");
        }
    }
    void TearDown() override {
        dialler.mClose();
        answerer.mClose();
        if (timer) sysTimerStop(timer);
        sysTelephonySetProvider(nullptr);
        sysClockSetVirtual(false);
    }
    struct Heard {
        std::vector<int32_t> statuses;
        std::vector<Bytes> packets;
    };
    /** Receives from t until nothing is left; statuses and packets in the order they came. */
    static void drain(tModemTransport& t, Heard& h) {
        for (;;) {
            uint8_t buffer[500];
            int32_t n = 0;
            tNetAddress from;
            int32_t status = t.mReceive(buffer, 500, &n, &from);
            if (status != kNetOk) h.statuses.push_back(status);
            if (n > 0) h.packets.emplace_back(buffer, buffer + n);
            if (status == kNetOk && n == 0) return;
        }
    }
    /** Advances the clock 5 ms at a time, receiving on both sides, until done or ms passed. */
    bool runUntil(const std::function<bool()>& done, uint32_t ms = 20000) {
        for (uint32_t t = 0; t <= ms; t += 5) {
            drain(dialler, heardA);
            drain(answerer, heardB);
            if (done()) return true;
            sysClockAdvance(5);
        }
        return false;
    }
    static bool has(const Heard& h, int32_t code) {
        return std::find(h.statuses.begin(), h.statuses.end(), code) != h.statuses.end();
    }
    /** The call statuses without the line's ringing. */
    static std::vector<int32_t> callStatuses(const Heard& h) {
        std::vector<int32_t> out;
        for (int32_t s : h.statuses)
            if (s != kModemRinging) out.push_back(s);
        return out;
    }
    void connectBoth() {
        ASSERT_EQ(answerer.mConnect(iString("Modem B"), iString("HOST")), kNetOk);
        EXPECT_TRUE(answerer.answerMode());
        ASSERT_EQ(dialler.mConnect(iString("Modem A"), iString("5551234")), kNetOk);
        ASSERT_TRUE(runUntil([&] { return has(heardA, kModemConnected) && has(heardB, kModemConnected); }));
    }
    static void send(tModemTransport& t, const Bytes& m) {
        EXPECT_EQ(t.mSend(tCommLineTransport::lineAddress(), m.data(), int32_t(m.size())), kNetOk);
    }

    std::unique_ptr<ScriptedModemPair> modems;
    /** How often the modems take the bytes that came. */
    uint32_t modemStepMs = 5;
    int timer = 0;
    tTransportRegistry registryA, registryB;
    tModemTransport dialler{registryA}, answerer{registryB};
    Heard heardA, heardB;
};

/** Modems that take what came only every 300 ms, so that they time a silence from a moment
 *  well after the bytes before it were written. */
class SlowModemLine : public ModemLine {
protected:
    void SetUp() override {
        modemStepMs = 300;
        ModemLine::SetUp();
    }
};

}  // namespace

TEST(ModemBinding, WithoutAProviderEveryFunctionIsUnavailableAndThereIsNoModem) {
    const char* saved = std::getenv("QEL2_MODEM");
    std::string keep = saved ? saved : "";
    unsetenv("QEL2_MODEM");
    sysTelephonySetProvider(nullptr);
    LineApp app = 0;
    uint32_t count = 0, version = 0;
    LineDevCaps caps;
    LineHandle line = 0;
    CallHandle call = 0;
    LineAddressStatus addressStatus;
    LineAddressCaps addressCaps;
    LineCallStatus callStatus;
    std::shared_ptr<SysSerialPort> port;
    SysTelephonyProvider* slot = nullptr;
    const int32_t results[] = {
        lineInitialize(&app, nullptr, nullptr, "x", &count),
        lineShutdown(1),
        lineNegotiateAPIVersion(1, 0, kLineApiVersion, kLineApiVersion, &version),
        lineGetDevCaps(1, 0, kLineApiVersion, &caps),
        lineOpen(1, 0, &line, kLineApiVersion, 0, 0),
        lineClose(1),
        lineSetStatusMessages(1, 0, 0),
        lineGetAddressStatus(1, 0, &addressStatus),
        lineGetAddressCaps(1, 0, 0, kLineApiVersion, &addressCaps),
        lineMakeCall(1, &call, "1", 0, LineCallParams{}),
        lineAnswer(1),
        lineDrop(1),
        lineDeallocateCall(1),
        lineGetCallStatus(1, &callStatus),
        lineGetID(1, "comm/datamodem", &port),
        BindTapiFunction("lineOpen", &slot),
    };
    for (int32_t r : results) EXPECT_EQ(r, kLineErrUnavailable);
    tTransportRegistry registry;
    tModemTransport modem(registry);
    EXPECT_EQ(modem.mProbe(), 1);
    EXPECT_EQ(modem.mOpen(), kNetTelephonyFailed);
    // With a provider, a function of another name is still not bound.
    auto pair = sysSerialMemoryPair();
    sysTelephonySetProvider(sysTelephonyAtModem(std::move(pair.first), "M"));
    EXPECT_EQ(BindTapiFunction("lineOpen", &slot), 0);
    EXPECT_EQ(BindTapiFunction("lineForward", &slot), kLineErrUnavailable);
    sysTelephonySetProvider(nullptr);
    if (saved) setenv("QEL2_MODEM", keep.c_str(), 1);
}

TEST(ModemResults, TheModemsLinesAreReadAsResults) {
    struct Case {
        const char* line;
        ModemResult result;
    } cases[] = {
        {"OK", ModemResult::ok},          {"  ok ", ModemResult::ok},         {"CONNECT", ModemResult::connect},
        {"CONNECT 14400", ModemResult::connect}, {"RING", ModemResult::ring}, {"RINGING", ModemResult::ringing},
        {"BUSY", ModemResult::busy},      {"NO CARRIER", ModemResult::noCarrier},
        {"NO DIALTONE", ModemResult::noDialTone}, {"ERROR", ModemResult::error}, {"", ModemResult::none},
        {"CONNECTED", ModemResult::unknown}, {"ATD555", ModemResult::unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(sysModemParseResult(c.line, std::strlen(c.line)), c.result) << c.line;
    std::string longLine(kModemLineMax + 1, 'O');
    EXPECT_EQ(sysModemParseResult(longLine.data(), longLine.size()), ModemResult::unknown);
}

TEST_F(ModemLine, AnAnsweredCallIsReportedOnBothSidesAndCarriesMessages) {
    connectBoth();
    EXPECT_EQ(callStatuses(heardB), (std::vector<int32_t>{kModemOffered, kModemAccepted, kModemConnected}));
    EXPECT_TRUE(has(heardB, kModemRinging));
    EXPECT_EQ(callStatuses(heardA), (std::vector<int32_t>{kModemDialling, kModemRingBack, kModemConnected}));
    Bytes hello{'h', 'i', 0xFF, '+', '+', '+'};
    send(dialler, hello);
    ASSERT_TRUE(runUntil([&] { return !heardB.packets.empty(); }));
    EXPECT_EQ(heardB.packets[0], hello);
    Bytes back(500, 0x2B);
    send(answerer, back);
    ASSERT_TRUE(runUntil([&] { return !heardA.packets.empty(); }));
    EXPECT_EQ(heardA.packets[0], back);
    // Hanging up leaves data mode by the escape sequence; the other side loses its carrier.
    EXPECT_EQ(dialler.mHangUp(), kNetOk);
    EXPECT_FALSE(dialler.callActive());
    EXPECT_FALSE(modems->inCall());
    ASSERT_TRUE(runUntil([&] { return has(heardB, kModemFailed); }));
    EXPECT_FALSE(answerer.callActive());
}

// The far end hangs up first and this side hangs up before it has read its modem's "NO
// CARRIER": the modem takes commands again, so the escape sequence is only the start of a
// command line there, and the hang-up must still be understood and answered at once.
TEST_F(ModemLine, HangingUpAfterTheFarEndHungUpUnseenEndsAtOnce) {
    connectBoth();
    EXPECT_EQ(answerer.mHangUp(), kNetOk);
    EXPECT_FALSE(modems->inCall());
    const uint32_t start = sysTicks();
    EXPECT_EQ(dialler.mHangUp(), kNetOk);
    EXPECT_LT(uint32_t(sysTicks() - start), tModemTransport::kReplyLimitMs);
    EXPECT_FALSE(dialler.callActive());
    // Both lines take a new call.
    heardA = {};
    heardB = {};
    connectBoth();
}

// The escape sequence's silences are timed by the modem from when it took the bytes: a
// hang-up that waited only the guard time would have its "ATH" taken as data, and the call
// would wait a minute to go idle.
TEST_F(SlowModemLine, AHangUpWaitsOutTheModemsGuardTime) {
    connectBoth();
    const uint32_t start = sysTicks();
    EXPECT_EQ(dialler.mHangUp(), kNetOk);
    EXPECT_LT(uint32_t(sysTicks() - start), tModemTransport::kReplyLimitMs);
    EXPECT_FALSE(dialler.callActive());
    EXPECT_FALSE(modems->inCall());
}

TEST_F(ModemLine, ABusyNumberIsReportedAndTheCallDropped) {
    modems->script(0).busyNumber = "555";
    ASSERT_EQ(dialler.mConnect(iString("Modem A"), iString("555")), kNetOk);
    ASSERT_TRUE(runUntil([&] { return has(heardA, kModemBusy); }));
    EXPECT_EQ(heardA.statuses.front(), kModemDialling);
    EXPECT_FALSE(dialler.callActive());
    // The line is free again: another call can be made.
    ASSERT_EQ(answerer.mConnect(iString("Modem B"), iString("HOST")), kNetOk);
    ASSERT_EQ(dialler.mConnect(iString("Modem A"), iString("777")), kNetOk);
    EXPECT_TRUE(runUntil([&] { return has(heardA, kModemConnected); }));
}

TEST_F(ModemLine, ALostCarrierInACallIsAFailure) {
    connectBoth();
    heardA.statuses.clear();
    modems->dropCall();
    ASSERT_TRUE(runUntil([&] { return has(heardA, kModemFailed) && has(heardB, kModemFailed); }));
    EXPECT_FALSE(dialler.connected());
}

TEST_F(ModemLine, ConnectChecksTheNumberAndTheDevice) {
    EXPECT_EQ(dialler.mConnect(iString("Modem A"), iString("")), kNetPortSettingsBad);
    EXPECT_EQ(dialler.mConnect(iString("Modem C"), iString("555")), kNetPortNotListed);
    EXPECT_EQ(dialler.mConnect(iString("modem a"), iString("555")), kNetPortNotListed);
    // A number that would carry a command of its own never reaches the modem.
    EXPECT_EQ(dialler.mConnect(iString("Modem A"), iString("555;ATH")), kNetPortNotCharacter);
    EXPECT_FALSE(dialler.callActive());
    ASSERT_EQ(answerer.mConnect(iString("Modem B"), iString("HOST")), kNetOk);
    EXPECT_EQ(answerer.mConnect(iString("Modem B"), iString("HOST")), kNetPortNotOpened);  // a call is active
}

TEST_F(ModemLine, StatusCodesComeOnePerReceiveOldestFirstBeforePackets) {
    ASSERT_EQ(answerer.mConnect(iString("Modem B"), iString("HOST")), kNetOk);
    ASSERT_EQ(dialler.mConnect(iString("Modem A"), iString("5551234")), kNetOk);
    // Only the answerer is served until its side is connected; then a message waits there too.
    for (int i = 0; i < 4000 && !dialler.connected(); ++i) {
        sysLineProcessEvents();
        sysClockAdvance(5);
    }
    ASSERT_TRUE(dialler.connected());
    send(dialler, Bytes{1, 2, 3});
    for (int i = 0; i < 200; ++i) {
        sysLineProcessEvents();
        sysClockAdvance(5);
    }
    std::vector<int32_t> order;
    bool packetSeen = false;
    for (int i = 0; i < 20; ++i) {
        uint8_t buffer[500];
        int32_t n = -1;
        int32_t status = answerer.mReceive(buffer, 500, &n, nullptr);
        if (status != kNetOk) {
            EXPECT_EQ(n, 0);
            EXPECT_FALSE(packetSeen) << "a status after a packet";
            order.push_back(status);
        }
        if (n > 0) packetSeen = true;
        if (status == kNetOk && n == 0) break;
    }
    EXPECT_TRUE(packetSeen);
    std::vector<int32_t> calls;
    for (int32_t s : order)
        if (s != kModemRinging) calls.push_back(s);
    EXPECT_EQ(calls, (std::vector<int32_t>{kModemOffered, kModemAccepted, kModemConnected}));
}

TEST_F(ModemLine, AModemThatNeverAnswersIsGivenUpAfterTheLimit) {
    modems->script(0).silent = true;
    ASSERT_EQ(dialler.mConnect(iString("Modem A"), iString("5551234")), kNetOk);
    ASSERT_TRUE(runUntil([&] { return has(heardA, kModemDialling); }));
    uint32_t start = sysTicks();
    EXPECT_EQ(dialler.mHangUp(), kNetOk);  // its drop is never answered
    EXPECT_GE(uint32_t(sysTicks() - start), tModemTransport::kReplyLimitMs);
    EXPECT_FALSE(dialler.callActive());
}
