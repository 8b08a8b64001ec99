// Messages per second through the network object between two instances on this machine
// over loopback UDP ("IPX"), on the sequenced path (bursts of 30, one window) and on the
// reliable path (bursts of 50), serviced in turn on one thread; beside them the latency of
// one reliable exchange and the raw baseline of bare loopback sockets with datagrams of the
// same size (bench_network has the 500-byte one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/loopbackudp.h"
#include "net/netimp.h"
#include "net/netstatus.h"

namespace {

struct Pair {
    Pair() {
        auto probe = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
        SysNetStatus status;
        auto socket = probe->openUdp(SysUdpOptions{}, &status);
        uint16_t broadcastPort = socket ? socket->localEndpoint().port : 0;
        socket.reset();
        for (int i = 0; i < 2; ++i) {
            sockets[i] = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
            tNetOptions o;
            o.net = sockets[i].get();
            o.inlineTransports = true;
            o.lanPorts = SysLanPorts{0, broadcastPort};
            o.volumeSerial = 0x4000u + uint32_t(i);
            nets[i] = std::make_unique<tNetImp>(o);
            nets[i]->mInitialize();
            nets[i]->mSetAppInfo(iString("Qel2"), 1);
            if (nets[i]->mEnableTransport(iString("IPX")) != kNetOk) return;
        }
        tNetAddress where[2] = {nets[0]->activeTransport()->mGetLocalAddress(),
                                nets[1]->activeTransport()->mGetLocalAddress()};
        for (int i = 0; i < 2; ++i) {
            auto* rec = new tNetSession;
            rec->fName = iString("bench");
            rec->fFlags = kSessionGame;
            rec->fServedHere = i == 0;
            if (i == 0) rec->fAddress.fKind = kAddressLocal;
            else rec->fAddress = where[0];
            tNetSession* s = nets[i]->registerSession(rec);
            nets[i]->enterSession(handles[i] = s->fHandle);
            for (int k = 0; k < 2; ++k) {
                tNetAddress at = where[k];
                if (k == i) at.fKind = kAddressLocal;
                nets[i]->addMember(s, nets[i]->newPlayer(k + 1, nets[k]->fMachineId, iString("p"), iString(), 0, 0, at));
            }
        }
        nets[0]->setWaitHook([this] { nets[1]->mService(0); });
        ready = true;
    }
    /** Services both until `count` messages have arrived at the second (or a second has
     *  passed); the number that arrived. */
    int collect(int count) {
        int got = 0;
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (got < count && std::chrono::steady_clock::now() < giveUp) {
            nets[0]->mService(0);
            for (;;) {
                int32_t kind, s, to, from, length = 0;
                nets[1]->mReceive(&kind, &s, &to, &from, buffer, 500, &length);
                if (length == 0) break;
                ++got;
            }
        }
        return got;
    }
    std::unique_ptr<SysNet> sockets[2];
    std::unique_ptr<tNetImp> nets[2];
    int32_t handles[2] = {};
    uint8_t buffer[500];
    bool ready = false;
};

void run(benchmark::State& state, int delivery, int burst) {
    Pair pair;
    if (!pair.ready) {
        state.SkipWithError("no loopback socket");
        return;
    }
    uint8_t message[200] = {};
    pair.nets[0]->mSend(0, delivery, pair.handles[0], 2, 1, message, sizeof message);  // opens the channel
    pair.collect(1);
    int64_t delivered = 0;
    for (auto _ : state) {
        int sent = 0;
        for (int i = 0; i < burst; ++i)
            sent += pair.nets[0]->mSend(0, delivery, pair.handles[0], 2, 1, message, sizeof message) == kNetOk;
        delivered += pair.collect(sent);
        // Let the acknowledgements in before the next burst.
        while (pair.nets[0]->mService(0) == kNetReceived) {
        }
    }
    state.SetItemsProcessed(delivered);
}

/** One reliable message from the first instance to the second and a reliable answer back,
 *  each acknowledged on the way: the time of one exchange is the loopback latency of the
 *  reliable path (twice a message and its acknowledgement). */
void BM_ReliableRoundTripBetweenInstances(benchmark::State& state) {
    Pair pair;
    if (!pair.ready) {
        state.SkipWithError("no loopback socket");
        return;
    }
    uint8_t message[200] = {};
    pair.nets[0]->mSend(0, 1, pair.handles[0], 2, 1, message, sizeof message);  // opens the channel
    pair.collect(1);
    // Until the answer arrives at the first instance (or a second has passed).
    auto answered = [&pair] {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < giveUp) {
            pair.nets[1]->mService(0);
            pair.nets[0]->mService(0);
            int32_t kind, s, to, from, length = 0;
            pair.nets[0]->mReceive(&kind, &s, &to, &from, pair.buffer, 500, &length);
            if (length > 0) return true;
        }
        return false;
    };
    int64_t exchanges = 0;
    for (auto _ : state) {
        pair.nets[0]->mSend(0, 1, pair.handles[0], 2, 1, message, sizeof message);
        if (pair.collect(1) != 1) break;
        pair.nets[1]->mSend(0, 1, pair.handles[1], 1, 2, message, sizeof message);
        if (!answered()) break;
        ++exchanges;
    }
    state.SetItemsProcessed(exchanges);
}
BENCHMARK(BM_ReliableRoundTripBetweenInstances)->UseRealTime()->Unit(benchmark::kMicrosecond);

/** The raw baseline in the same run: 200-byte datagrams between two bare loopback UDP
 *  sockets in bursts of 50, as the reliable path sends them. */
void BM_RawDatagramsOfTheSameSize(benchmark::State& state) { RunBareLoopbackDatagrams(state, 200, 50); }
BENCHMARK(BM_RawDatagramsOfTheSameSize)->UseRealTime();

void BM_SequencedMessagesBetweenInstances(benchmark::State& state) { run(state, 2, 30); }
BENCHMARK(BM_SequencedMessagesBetweenInstances)->UseRealTime();

void BM_ReliableMessagesBetweenInstances(benchmark::State& state) { run(state, 1, 50); }
BENCHMARK(BM_ReliableMessagesBetweenInstances)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
