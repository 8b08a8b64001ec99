// The mixer: one 50 ms block (1102 output frames) of 16 looping voices at mixed rates,
// formats, volumes and pans, beside a memcpy of the same number of source bytes (the floor
// the mix is read against).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/sysaudio.h"

namespace {

constexpr uint32_t kBlockFrames = kSysAudioRate / 20;
constexpr int kVoices = 16;

struct VoiceSetup {
    SysWaveFormat format;
    int32_t volume;
    int32_t pan;
};

const VoiceSetup kSetups[4] = {
    {{1, 22050, 16}, 0, 0}, {{1, 11025, 16}, -600, 2000}, {{2, 22050, 16}, -1200, -1500}, {{1, 44100, 8}, -300, 500}};

class MixerBench {
public:
    MixerBench() {
        sysAudioUseNoDevice(true);
        device = sysSoundOpen();
        for (int i = 0; i < kVoices; ++i) {
            const VoiceSetup& s = kSetups[i % 4];
            const uint32_t bytes = s.format.rate * s.format.channels * s.format.bits / 8;  // one second
            SysSoundBuffer* b = sysSoundCreateBuffer(device, s.format, bytes);
            SysSoundLock lock;
            sysSoundLock(b, 0, bytes, &lock);
            for (uint32_t k = 0; k < lock.bytes1; ++k) lock.part1[k] = uint8_t(k * 37 + i);
            sysSoundUnlock(b, lock.bytes1, 0);
            sysSoundSetVolume(b, s.volume);
            sysSoundSetPan(b, s.pan);
            sysSoundPlay(b, true);
            // The bytes a block takes from this voice.
            sourceBytes += size_t(kBlockFrames) * s.format.rate / kSysAudioRate * s.format.channels * s.format.bits / 8;
        }
    }
    ~MixerBench() { sysSoundClose(device); }
    SysSoundDevice* device = nullptr;
    size_t sourceBytes = 0;
};

void BM_MixSixteenVoices(benchmark::State& state) {
    MixerBench bench;
    std::vector<int16_t> out(size_t(kBlockFrames) * 2);
    for (auto _ : state) {
        sysAudioMix(out.data(), kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.sourceBytes));
}
BENCHMARK(BM_MixSixteenVoices);

void BM_CopySameSourceBytes(benchmark::State& state) {
    MixerBench bench;
    std::vector<uint8_t> from(bench.sourceBytes, 1), to(bench.sourceBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.sourceBytes));
}
BENCHMARK(BM_CopySameSourceBytes);

}  // namespace

BENCHMARK_MAIN();
