// The network library's datagram and framing paths: 500-byte datagrams between two UDP
// transports over loopback, in bursts of 50 (the baseline of the reliable path), the same
// through bare platform sockets for comparison, and framing plus check value of 500-byte
// messages through the line framer and back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "bench/loopbackudp.h"
#include "net/iptransport.h"
#include "net/kiss.h"
#include "net/netstatus.h"

namespace {

constexpr int kBurst = 50;
constexpr int32_t kMessage = 500;

// Sender and receiver share this one thread: a whole burst goes out before the first receive, so
// it has to fit in the receiving socket's buffer. The rate counts the datagrams that arrived, not
// those sent.
void BM_DatagramsThroughIPTransport(benchmark::State& state) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    tTransportRegistry ra, rb;
    tIPTransport a(ra, *net), b(rb, *net);
    a.mSetPort(0);
    b.mSetPort(0);
    if (a.mOpen() != kNetOk || b.mOpen() != kNetOk) {
        state.SkipWithError("no loopback socket");
        return;
    }
    // Both ports were set to 0, so b's real port is known only after mOpen; it is read back from
    // bytes 2 and 3 of fArea and joined to the loopback address.
    tNetAddress to = tIPTransport::addressFor({kSysNetLoopbackIp, getNetWord(b.mGetLocalAddress().fArea, 2)});
    std::vector<uint8_t> message(kMessage, 0x5A), in(kMessage);
    int64_t received = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) a.mSend(to, message.data(), kMessage);
        int got = 0;
        // UDP may drop datagrams, and without this limit one loss would keep the loop waiting for
        // ever. A burst that arrives short costs its full second of measured time.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (got < kBurst && std::chrono::steady_clock::now() < giveUp) {
            int32_t length = 0;
            tNetAddress from;
            b.mReceive(in.data(), kMessage, &length, &from);
            if (length > 0) ++got;
            else std::this_thread::yield();
        }
        received += got;
    }
    state.SetItemsProcessed(received);
    state.SetBytesProcessed(received * kMessage);
}
// Wall-clock time sets the rate, so time spent yielding or waiting for a datagram counts too.
BENCHMARK(BM_DatagramsThroughIPTransport)->UseRealTime();

void BM_DatagramsThroughBareSockets(benchmark::State& state) { RunBareLoopbackDatagrams(state, kMessage, kBurst); }
BENCHMARK(BM_DatagramsThroughBareSockets)->UseRealTime();

void BM_FrameAndUnframe500(benchmark::State& state) {
    // The fixed seed gives every run the same message bytes, which keeps runs comparable.
    std::mt19937 rng(5);
    std::vector<uint8_t> message(kMessage);
    for (auto& b : message) b = uint8_t(rng());
    std::vector<uint8_t> frame(tKISS::kMaxFrame), out(kMessage);
    tKISS sender, receiver;
    for (auto _ : state) {
        int32_t length = 0, delivered = 0;
        sender.encode(message.data(), kMessage, frame.data(), int32_t(frame.size()), &length);
        for (int32_t i = 0; i < length; ++i) {
            // Zeroed for each byte, so a call that completes no message adds nothing to delivered.
            int32_t n = 0;
            receiver.putByte(frame[size_t(i)], out.data(), kMessage, &n);
            delivered += n;
        }
        benchmark::DoNotOptimize(delivered);
    }
    // Counts message bytes only, once per round trip, not the longer encoded frame.
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessage);
}
BENCHMARK(BM_FrameAndUnframe500);

// Times the check value alone, over the same message length as the framing benchmark, to show its
// share of that cost.
void BM_Crc500(benchmark::State& state) {
    std::vector<uint8_t> message(kMessage, 0x37);
    for (auto _ : state) benchmark::DoNotOptimize(CrcXmodem16(message.data(), kMessage));
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessage);
}
BENCHMARK(BM_Crc500);

}  // namespace

BENCHMARK_MAIN();
