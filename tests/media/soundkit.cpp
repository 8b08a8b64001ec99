/*
 * Builds the resource file and audio files in a scratch folder that the sound tests play from. The
 * add methods collect entries, and open() writes and binds them, so an entry added after open() is
 * not in the bound file.
 */
#include "tests/media/soundkit.h"

#include "core/resourceids.h"
#include "core/resources.h"
#include "platform/sysaudio.h"
#include "platform/systime.h"
#include "tools/acmencoder/acmencoder.h"

void UseTestSoundOutput() {
    sysAudioUseNoDevice(true);
    sysClockSetVirtual(true, 0);
    sysAudioCaptureStart();
}

SoundKit::SoundKit() = default;

SoundKit::~SoundKit() {
    // Runs before the members are destroyed, so the resources are closed while the scratch folder
    // still exists.
    if (fOpened) CloseResources();
}

void SoundKit::addSound(int id, const std::vector<int16_t>& samples, int rate, int channels, bool loop,
                        uint32_t loopStart, uint32_t loopEnd) {
    constexpr uint32_t kStreamedSoundKind = 8;
    fWriter.addRaw(kResourceNameTable[id], soundResource(samples, channels, rate, {}, loop, loopStart, loopEnd),
                   kStreamedSoundKind);
}

void SoundKit::addStream(int id, const std::string& fileName, const std::vector<int16_t>& samples, int rate) {
    const std::vector<uint8_t> file = acmEncode(samples, 1, rate);
    fScratch.write(fileName, std::string(file.begin(), file.end()));
    addText(id, fileName);
}

void SoundKit::addText(int id, const std::string& text) { fWriter.addText(kResourceNameTable[id], text); }

bool SoundKit::open() {
    const Bytes b = fWriter.build();
    fScratch.write("qel2.res", std::string(b.begin(), b.end()));
    fOpened = InitResources() == kResourceOk;
    return fOpened;
}

std::vector<int16_t> ConstantSamples(size_t n, int16_t value) { return std::vector<int16_t>(n, value); }

std::vector<int16_t> NoiseSamples(size_t n, uint32_t seed) {
    std::vector<int16_t> s(n);
    // The product wraps modulo 2^32. The high half is taken because the low bits of such a
    // generator repeat after short periods.
    for (int16_t& v : s) seed = seed * 1664525u + 1013904223u, v = int16_t(seed >> 16);
    return s;
}

std::vector<int16_t> LeftSide(const std::vector<int16_t>& stereo) {
    // Integer division drops an unpaired last sample, so 5 values give 2.
    std::vector<int16_t> s(stereo.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = stereo[2 * i];
    return s;
}
