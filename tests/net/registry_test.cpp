/*
 * Checks the list of transports a registry keeps and the one it has enabled. A transport enters
 * the list when it is constructed with the registry and leaves it when destroyed; enabling finds
 * one by name and opens it, disabling closes it, and a second cannot be enabled meanwhile. Most
 * steps use fakes that count their opens and closes and answer with preset results; the listing
 * test also builds the IP and IPX transports on an in-memory network.
 */
#include <gtest/gtest.h>

#include "net/iptransport.h"
#include "net/ipxtransport.h"
#include "tests/net/nettest.h"

namespace {

/** A transport whose open and close answer what the test says. */
class FakeTransport : public tNetTransport {
public:
    FakeTransport(tTransportRegistry& r, const char* name, int32_t openResult = 0, int32_t closeResult = 0)
        : tNetTransport(r, name), fOpenResult(openResult), fCloseResult(closeResult) {}
    int32_t mProbe() override { return 0; }
    int32_t mOpen() override {
        ++opens;
        return fOpenResult;
    }
    int32_t mClose() override {
        ++closes;
        return fCloseResult;
    }
    int32_t mListen(const iString&, int32_t, std::vector<iString>&) override { return kNetUnsupported; }
    int32_t mConnect(const iString&, const iString&) override { return 0; }
    int32_t mHangUp() override { return 0; }
    tNetAddress mGetLocalAddress() override { return {}; }
    int32_t mSend(const tNetAddress&, const uint8_t*, int32_t) override { return 0; }
    int opens = 0, closes = 0;

protected:
    void workerPass() override {}

private:
    int32_t fOpenResult, fCloseResult;
};

std::vector<std::string> names(const tTransportRegistry& r) {
    // The stale entry must be gone afterwards: enumerating replaces the list rather than adding to
    // it.
    std::vector<iString> list{iString("stale")};
    EXPECT_EQ(r.mEnumerateTransports(list), 0);
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.text() ? n.text() : "");
    return out;
}

}  // namespace

TEST(TransportRegistry, EnablesByExactNameOnly) {
    struct Step {
        const char* enable;  // null: disable
        int32_t result;
        const char* active;  // null: none
    };
    // Run in order on one registry, each step starting from what the last one left. The close of
    // IP answers 5: that result is passed on, yet nothing stays active. Broken fails to open, so
    // the disable after it finds nothing open and does not call its close.
    const Step steps[] = {
        {"ip", kNetUnknownTransport, nullptr},   {"IP ", kNetUnknownTransport, nullptr},
        {"", kNetUnknownTransport, nullptr},     {"IP", kNetOk, "IP"},
        {"IPX", kNetAlreadyOpen, "IP"},          {"IP", kNetAlreadyOpen, "IP"},
        {nullptr, 5, nullptr},                   {nullptr, kNetNotOpen, nullptr},
        {"Broken", kNetBindFailed, nullptr},     {nullptr, kNetNotOpen, nullptr},
        {"IPX", kNetOk, "IPX"},                  {nullptr, 0, nullptr},
    };
    tTransportRegistry r;
    FakeTransport ip(r, "IP", 0, 5), ipx(r, "IPX"), broken(r, "Broken", kNetBindFailed);
    for (const auto& s : steps) {
        std::string what = s.enable ? std::string("enable \"") + s.enable + "\"" : "disable";
        int32_t result = s.enable ? r.mEnableTransport(iString(s.enable)) : r.mDisableTransport();
        EXPECT_EQ(result, s.result) << what;
        tNetTransport* active = r.activeTransport();
        EXPECT_EQ(std::string(active ? active->mGetName().text() : "none"), s.active ? s.active : "none") << what;
        EXPECT_EQ(r.ipEnabled(), s.active && std::string(s.active) == "IP") << what;
    }
    EXPECT_EQ(broken.opens, 1);
    EXPECT_EQ(broken.closes, 0);
}

TEST(TransportRegistry, TwoEmptyNamesAreEqual) {
    tTransportRegistry r;
    FakeTransport unnamed(r, "");
    // A default iString against a name made from "": both are empty and must match.
    EXPECT_EQ(r.mEnableTransport(iString()), kNetOk);
    EXPECT_EQ(r.activeTransport(), &unnamed);
}

TEST(TransportRegistry, ListsTransportsInTheOrderTheyWereMade) {
    SysMemoryNetwork network;
    SysNet& net = network.host(0x0A000001);
    tTransportRegistry r;
    EXPECT_TRUE(names(r).empty());
    auto ip = std::make_unique<tIPTransport>(r, net);
    auto ipx = std::make_unique<tIPXTransport>(r, net);
    EXPECT_EQ(ip->mProbe(), 0);
    EXPECT_EQ(ipx->mProbe(), 0);
    EXPECT_EQ(names(r), (std::vector<std::string>{"IP", "IPX"}));
    {
        // Leaves the list at the end of this block, so the listing after it no longer has Serial.
        FakeTransport serial(r, "Serial");
        EXPECT_EQ(names(r), (std::vector<std::string>{"IP", "IPX", "Serial"}));
    }
    ASSERT_EQ(r.mEnableTransport(iString("IP")), kNetOk);
    // Destroyed while enabled: the registry must forget it, or activeTransport would return a
    // dangling pointer.
    ip.reset();  // a destroyed transport leaves the list and is no longer enabled
    EXPECT_EQ(names(r), (std::vector<std::string>{"IPX"}));
    EXPECT_EQ(r.activeTransport(), nullptr);
    EXPECT_EQ(r.mDisableTransport(), kNetNotOpen);
}

TEST(TransportRegistry, EachInstanceHasItsOwnRegistry) {
    tTransportRegistry a, b;
    FakeTransport one(a, "IP"), two(b, "IP");
    ASSERT_EQ(a.mEnableTransport(iString("IP")), kNetOk);
    EXPECT_EQ(b.activeTransport(), nullptr);
    // Enabling IP succeeds here although registry a already has one active, so the enabled
    // transport belongs to each registry and is not shared.
    EXPECT_EQ(b.mEnableTransport(iString("IP")), kNetOk);
    EXPECT_EQ(one.opens, 1);
    EXPECT_EQ(two.opens, 1);
}
