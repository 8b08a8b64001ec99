// Long runs: three instances over a lossy, duplicating, reordering network; one peer that
// hears nothing; the service thread beside a sending and receiving thread; and two instances
// over loopback UDP ("IPX" carried on this machine's sockets).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "tests/net/netharness.h"
#include "tests/net/nettest.h"

namespace {

/** Sends counted messages from every instance to every other and checks what arrives. */
struct Traffic {
    explicit Traffic(NetHarness& harness, int perPair, int reliablePerPair)
        : h(harness), perPair(perPair), reliablePerPair(reliablePerPair) {}

    // Payload: sender index, delivery, counter (16 bits), filler.
    void pump() {
        int n = int(h.nets.size());
        for (int from = 0; from < n; ++from)
            for (int to = 0; to < n; ++to) {
                if (from == to) continue;
                // A pair seen for the first time starts at 0, because the map creates the missing
                // entry with that value. The reference lets the increment below go straight into
                // the map.
                int& next = sent[{from, to}];
                // Sends until the window is full. On kNetBusy the counter stays where it is, so
                // the next pump goes on with the same number and none is skipped.
                while (next < perPair) {
                    // The counter takes two bytes, high byte first, so message 300 carries 1 and
                    // 44. The rest of the 24 bytes is zero.
                    uint8_t data[24] = {uint8_t(from), 2, uint8_t(next >> 8), uint8_t(next)};
                    int32_t r = h[from].mSend(0, 2, h.handles[size_t(from)], to + 1, from + 1, data, sizeof data);
                    if (r == kNetBusy) break;
                    ASSERT_EQ(r, kNetOk);
                    ++next;
                }
                int& reliableNext = sentReliable[{from, to}];
                // One reliable message per pair and pump, so these are spread among the sequenced
                // ones. Any result but kNetOk is a failure here.
                if (reliableNext < reliablePerPair) {
                    uint8_t data[8] = {uint8_t(from), 1, uint8_t(reliableNext >> 8), uint8_t(reliableNext)};
                    ASSERT_EQ(h[from].mSend(0, 1, h.handles[size_t(from)], to + 1, from + 1, data, sizeof data), kNetOk);
                    ++reliableNext;
                }
            }
        // Every queue is emptied in each pass, so received messages do not pile up between pumps.
        for (int at = 0; at < n; ++at)
            for (;;) {
                int32_t kind, s, dest, who, length = 0;
                uint8_t buffer[500];
                h[at].mReceive(&kind, &s, &dest, &who, buffer, 500, &length);
                if (length == 0) break;
                int origin = buffer[0], number = (buffer[2] << 8) | buffer[3];
                EXPECT_EQ(who, origin + 1);
                if (buffer[1] == 2) {
                    int& expected = received[{origin, at}];
                    EXPECT_EQ(number, expected) << "sequenced " << origin << " to " << at;
                    // Continues from the number that came, so one gap is reported once and not
                    // again for each later message.
                    expected = number + 1;
                } else {
                    // Reliable messages may overtake each other, so only repeats count as errors.
                    // The set tells by its insert whether a number is new.
                    bool first = receivedReliable[{origin, at}].insert(number).second;
                    EXPECT_TRUE(first) << "twice: " << number;
                }
            }
    }
    bool done() const {
        int n = int(h.nets.size());
        for (int from = 0; from < n; ++from)
            for (int to = 0; to < n; ++to) {
                if (from == to) continue;
                auto r = received.find({from, to});
                // The stored value is the next number expected, so it equals perPair once the last
                // message, perPair - 1, has arrived.
                if (r == received.end() || r->second != perPair) return false;
                auto q = receivedReliable.find({from, to});
                // Without reliable messages no entry is ever made for the pair, so a missing one
                // counts as unfinished only when some were asked for.
                if (reliablePerPair && (q == receivedReliable.end() || int(q->second.size()) != reliablePerPair))
                    return false;
            }
        return true;
    }

    NetHarness& h;
    int perPair, reliablePerPair;
    // The keys are pairs of instance indexes, sender first. The player ids on the wire are one
    // higher.
    std::map<std::pair<int, int>, int> sent, sentReliable, received;
    std::map<std::pair<int, int>, std::set<int>> receivedReliable;
};

}  // namespace

TEST(NetSoak, EverythingArrivesOnceAndInOrderThroughLossDuplicationAndReordering) {
    NetHarness h(3, 42);
    h.record = false;
    h.makeSession(0, {0, 1, 2});
    SysLinkFaults f;
    // The faults are in thousandths: one datagram in ten is lost, one in ten doubled, and 15 in a
    // hundred are held back for 8 ms so that later ones pass them.
    f.lossPerMille = 100;
    f.duplicatePerMille = 100;
    f.reorderPerMille = 150;
    f.reorderHoldMs = 8;
    f.jitterMs = 3;
    h.setAllFaults(f);
    // With 700 messages for each pair the one-byte sequence numbers wrap twice, since 2 * 256 =
    // 512 lies below 700 and 3 * 256 = 768 above it.
    Traffic traffic(h, 700, 300);
    uint32_t start = sysTicks();
    while (!traffic.done() && sysTicks() - start < 600000) {
        traffic.pump();
        // A fatal assertion inside pump ends only that call, so the test has to look for it and
        // stop by itself.
        if (::testing::Test::HasFatalFailure()) return;
        h.run(2, 1);
    }
    EXPECT_TRUE(traffic.done());
    for (int i = 0; i < 3; ++i) {
        // Heavy loss must not look like a dead peer: nobody is reported silent and no message runs
        // out of tries.
        EXPECT_EQ(h.log(i).countPlayer(kNetPlayerSilent), 0) << i;
        EXPECT_GT(h[i].dropCounts().duplicate, 0) << i;  // the network did repeat itself
        EXPECT_EQ(h[i].dropCounts().outOfTries, 0) << i;
    }
    for (int i = 0; i < 3; ++i) {
        h[i].mShutdown();
        // After shutdown every stream must be back in its pool, whichever queue it was waiting in.
        EXPECT_EQ(h[i].streamsLostAtShutdown(), 0) << i;
    }
}

TEST(NetSoak, APeerThatHearsNothingIsReportedLostOnceWithinTheResendSpan) {
    NetHarness h(3, 7);
    h.record = false;
    h.makeSession(0, {0, 1, 2});
    SysLinkFaults lost;
    lost.lossPerMille = 1000;
    // Only the way from instance 0 to instance 2 is cut. Instance 0 still hears the peer, so the
    // loss must come from unanswered sendings and not from silence.
    h.setLink(0, 2, lost);
    uint32_t start = sysTicks();
    const uint8_t data[4] = {1, 2, 3, 4};
    // From inside a service pass, so that the opening does not wait.
    h[0].setDispatchObserver([&](const tNetAddress&, const uint8_t* d, int32_t) {
        // The send is tried at each keep-alive until a message has run out of tries. Its result is
        // ignored, since the attempts made while the channel is still opening are expected to
        // fail.
        if (d[0] == 32 && h[0].dropCounts().outOfTries == 0 && h[0].fReceiveQueue.empty())
            h[0].mSend(0, 2, h.handles[0], 3, 1, data, 4);
    });
    uint32_t lostAt = 0;
    // The loop does not stop at the first report but runs the full 40000 ms, so that a second one
    // would be counted.
    while (sysTicks() - start < 40000) {
        h.run(10, 5);
        if (!lostAt && h.log(0).countPlayer(kNetPlayerSilent)) lostAt = sysTicks();
    }
    ASSERT_NE(lostAt, 0u);
    EXPECT_EQ(h.log(0).countPlayer(kNetPlayerSilent), 1);
    // The value reported is the player id, so 3 is instance 2.
    EXPECT_EQ(h.log(0).players.back().value, 3);
    EXPECT_LE(lostAt - start, 20000u);
    // The serving instance tells the other member, which lets it go as having left.
    h.run(3000, 5);
    EXPECT_EQ(h[1].findMember(h.session(1), 3), nullptr);
    EXPECT_EQ(h.log(1).countPlayer(kNetPlayerLeft), 1);
}

TEST(NetThreads, TheServiceThreadRunsBesideAThreadThatSendsAndOneThatReceives) {
    // Declared before the instances that keep a pointer into it, so it is destroyed after them.
    SysMemoryNetwork network;
    std::unique_ptr<tNetImp> nets[2];
    for (int i = 0; i < 2; ++i) {
        tNetOptions o;
        o.net = &network.host(hostIp(i));
        o.volumeSerial = 0x2000u + uint32_t(i);
        nets[i] = std::make_unique<tNetImp>(o);
        nets[i]->mInitialize();
        nets[i]->mSetAppInfo(iString("Qel2"), 1);
        ASSERT_EQ(nets[i]->mEnableTransport(iString("IPX")), kNetOk);
    }
    // The same session on both sides, as the harness makes it.
    for (int i = 0; i < 2; ++i) {
        tNetImp& n = *nets[i];
        auto* rec = new tNetSession;
        rec->fName = iString("game");
        rec->fFlags = kSessionGame;
        rec->fServedHere = i == 0;
        // The serving instance marks the address as local, while the other one stores the
        // transport address at which it reaches the server.
        if (i == 0) rec->fAddress.fKind = kAddressLocal;
        else rec->fAddress = nets[0]->activeTransport()->mGetLocalAddress();
        tNetSession* s = n.registerSession(rec);
        n.enterSession(s->fHandle);
        for (int k = 0; k < 2; ++k) {
            // Both sides list the same two members with the same ids. Only the addresses differ,
            // since each sees itself as local.
            tNetAddress at = k == i ? NetHarness::kindOf(kAddressLocal) : nets[k]->activeTransport()->mGetLocalAddress();
            n.addMember(s, n.newPlayer(k + 1, nets[k]->fMachineId, iString("p"), iString(), 0, 0, at));
        }
    }
    // The sessions are complete before the service threads start, so the setup above runs without
    // a second thread.
    ASSERT_EQ(nets[0]->mSetServiceThread(1), kNetOk);
    ASSERT_EQ(nets[1]->mSetServiceThread(1), kNetOk);
    constexpr int kCount = 400;
    std::atomic<int> got{0};
    std::atomic<bool> inOrder{true};
    std::thread receiver([&] {
        // The threads run in real time, so the limit comes from the steady clock. It turns a lost
        // message into a failed count, not an endless wait.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (got.load() < kCount && std::chrono::steady_clock::now() < giveUp) {
            int32_t kind, s, to, from, length = 0;
            uint8_t buffer[500];
            nets[1]->mReceive(&kind, &s, &to, &from, buffer, 500, &length);
            if (length == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // The number of messages received so far is also the number expected next, so one
            // counter checks both amount and order.
            if (((buffer[0] << 8) | buffer[1]) != got.load()) inOrder.store(false);
            got.fetch_add(1);
        }
    });
    int32_t handle = nets[0]->fSessions[0]->fHandle;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < kCount && std::chrono::steady_clock::now() < giveUp;) {
        uint8_t data[2] = {uint8_t(i >> 8), uint8_t(i)};
        int32_t r = nets[0]->mSend(0, 2, handle, 2, 1, data, 2);
        // The window is full. The same i is tried again after a pause, which lets the service
        // threads bring in acknowledgements.
        if (r == kNetBusy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ASSERT_EQ(r, kNetOk);
        ++i;
    }
    // The results are read only once the receiver has finished, either with all 400 messages or at
    // its time limit.
    receiver.join();
    EXPECT_EQ(got.load(), kCount);
    EXPECT_TRUE(inOrder.load());
    EXPECT_EQ(nets[0]->mSetServiceThread(0), kNetOk);
    EXPECT_EQ(nets[1]->mSetServiceThread(0), kNetOk);
    for (auto& n : nets) n->mShutdown();
}

TEST(NetLoopback, TwoInstancesOnThisMachineTalkOverIPX) {
    auto probe = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    // Both instances get the same free port for broadcasts, so the test does not depend on a fixed
    // port being unused on this machine.
    uint16_t broadcastPort = freeUdpPort(*probe);
    std::unique_ptr<SysNet> nets[2] = {sysNetCreatePosix(kSysNetLoopbackBroadcastIp),
                                       sysNetCreatePosix(kSysNetLoopbackBroadcastIp)};
    // Declared after the nets their options point to, so the instances are destroyed while those
    // still exist.
    std::unique_ptr<tNetImp> n[2];
    for (int i = 0; i < 2; ++i) {
        tNetOptions o;
        o.net = nets[i].get();
        o.inlineTransports = true;
        o.lanPorts = SysLanPorts{0, broadcastPort};
        o.volumeSerial = 0x3000u + uint32_t(i);
        n[i] = std::make_unique<tNetImp>(o);
        n[i]->mInitialize();
        n[i]->mSetAppInfo(iString("Qel2"), 1);
        ASSERT_EQ(n[i]->mEnableTransport(iString("IPX")), kNetOk);
    }
    // Read only after both transports are enabled, because each instance needs the other's address
    // for its session and member records.
    tNetAddress where[2] = {n[0]->activeTransport()->mGetLocalAddress(), n[1]->activeTransport()->mGetLocalAddress()};
    int32_t handles[2];
    for (int i = 0; i < 2; ++i) {
        auto* rec = new tNetSession;
        rec->fName = iString("game");
        rec->fFlags = kSessionGame;
        rec->fServedHere = i == 0;
        if (i == 0) rec->fAddress.fKind = kAddressLocal;
        else rec->fAddress = where[0];
        tNetSession* s = n[i]->registerSession(rec);
        n[i]->enterSession(handles[i] = s->fHandle);
        for (int k = 0; k < 2; ++k)
            n[i]->addMember(s, n[i]->newPlayer(k + 1, n[k]->fMachineId, iString("p"), iString(), 0, 0,
                                               k == i ? NetHarness::kindOf(kAddressLocal) : where[k]));
    }
    // Everything runs on one thread. While one instance waits inside a call, such as for a channel
    // to open, the hook serves the other, which could not answer otherwise.
    n[0]->setWaitHook([&] { n[1]->mService(0); });
    n[1]->setWaitHook([&] { n[0]->mService(0); });
    int got[2] = {0, 0};
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int sent[2] = {0, 0};
    while ((got[0] < 50 || got[1] < 50) && std::chrono::steady_clock::now() < giveUp) {
        for (int i = 0; i < 2; ++i) {
            if (sent[i] < 50) {
                uint8_t data[1] = {uint8_t(sent[i])};
                // A refused send leaves the counter alone, so the same number is tried again in
                // the next round.
                if (n[i]->mSend(0, 2, handles[i], 2 - i, i + 1, data, 1) == kNetOk) ++sent[i];
            }
            for (;;) {
                int32_t kind, s, to, from, length = 0;
                uint8_t buffer[500];
                n[i]->mReceive(&kind, &s, &to, &from, buffer, 500, &length);
                if (length == 0) break;
                // The payload is the sender's counter, so comparing it with the number received
                // catches a loss, a repeat and a wrong order alike.
                EXPECT_EQ(buffer[0], got[i]);
                ++got[i];
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got[0], 50);
    EXPECT_EQ(got[1], 50);
    for (auto& i : n) i->mShutdown();
}
