// The cost of the session messages at a machine that serves sessions: answering a session
// query (three served sessions match), refusing one while the pool is at its reserve (what
// a flood of queries costs), and creating a game session and leaving it again, all on an
// in-memory network without worker threads.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "net/ipxtransport.h"
#include "net/netimp.h"
#include "net/netstatus.h"

namespace {

struct Host {
    Host() {
        tNetOptions o;
        o.net = &network.host(0x0A000001u);
        o.inlineTransports = true;
        o.volumeSerial = 0x5000u;
        net = std::make_unique<tNetImp>(o);
        net->mInitialize();
        net->mSetAppInfo(iString("Qel2"), 1);
        net->mSetPlayerInfo(iString("host"), iString());
        ready = net->mEnableTransport(iString("IPX")) == kNetOk;
        for (const char* name : {"one", "two", "three"})
            ready = ready && net->mCreateSession(iString(name), 0, iString(), 4, nullptr, 0) == kNetOk;
        // A query from another machine of the network.
        query.push_back(64);
        for (int i = 0; i < 8; ++i) query.push_back(uint8_t(0x50 + i));
        for (uint8_t b : {0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0}) query.push_back(b);
        from = tIPXTransport::addressFor({0x0A000009u, 27009});
    }
    /** Gives back every queued answer, so that each round starts alike. */
    void dropAnswers() {
        for (tNetStream* s : net->sendQueue) net->pushStream(s);
        net->sendQueue.clear();
    }
    SysMemoryNetwork network;
    std::unique_ptr<tNetImp> net;
    std::vector<uint8_t> query;
    tNetAddress from;
    bool ready = false;
};

void BM_SessionQueryAnswered(benchmark::State& state) {
    Host h;
    if (!h.ready) {
        state.SkipWithError("no host");
        return;
    }
    for (auto _ : state) {
        h.net->DispatchNetMessage(h.from, h.query.data(), int32_t(h.query.size()));
        benchmark::DoNotOptimize(h.net->sendQueue.size());
        h.dropAnswers();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionQueryAnswered);

void BM_SessionQueryRefusedAtTheReserve(benchmark::State& state) {
    Host h;
    if (!h.ready) {
        state.SkipWithError("no host");
        return;
    }
    // Hold streams until only the reserve and its margin are free.
    std::vector<tNetStream*> held;
    while (h.net->freeStreams() > tNetImp::kPoolReserve + tNetImp::kQueryAnswerMargin)
        held.push_back(h.net->popStream());
    for (auto _ : state) {
        h.net->DispatchNetMessage(h.from, h.query.data(), int32_t(h.query.size()));
        benchmark::DoNotOptimize(h.net->sendQueue.size());
    }
    for (tNetStream* s : held) h.net->pushStream(s);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionQueryRefusedAtTheReserve);

void BM_CreateAndLeaveASession(benchmark::State& state) {
    Host h;
    if (!h.ready) {
        state.SkipWithError("no host");
        return;
    }
    for (auto _ : state) {
        int32_t created = h.net->mCreateSession(iString("bench"), 0, iString(), 4, nullptr, 0);
        int32_t left = h.net->mLeaveSession(h.net->mGetMyPlayerId());
        if (created != kNetOk || left != kNetOk) {
            state.SkipWithError("create or leave failed");
            break;
        }
        h.dropAnswers();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateAndLeaveASession);

}  // namespace

BENCHMARK_MAIN();
