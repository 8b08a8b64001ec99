/** @file loopbackudp.h The raw baseline of the network benchmarks: datagrams between two
 *  bare platform UDP sockets over loopback, in bursts, with nothing of the network library
 *  around them. */
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/sysnet.h"

/** Sends bursts of datagrams of the size from one bare loopback socket to another and
 *  counts those that arrive (waiting up to a second for each burst). */
inline void RunBareLoopbackDatagrams(benchmark::State& state, int32_t size, int burst) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysNetStatus status;
    auto a = net->openUdp(SysUdpOptions{}, &status);
    auto b = net->openUdp(SysUdpOptions{}, &status);
    if (!a || !b) {
        state.SkipWithError("no loopback socket");
        return;
    }
    const SysNetEndpoint to{kSysNetLoopbackIp, b->localEndpoint().port};
    std::vector<uint8_t> message(size_t(size), 0x5A), in(size_t(size) + 12);
    int64_t received = 0;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) a->sendTo(message.data(), size, to);
        int got = 0;
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (got < burst && std::chrono::steady_clock::now() < giveUp) {
            SysNetEndpoint from;
            bool readable = false, writable = false;
            b->wait(5, false, &readable, &writable);
            while (b->receiveFrom(in.data(), int(in.size()), &from) >= 0) ++got;
        }
        received += got;
    }
    state.SetItemsProcessed(received);
}
