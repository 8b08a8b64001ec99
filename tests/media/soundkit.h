/** @file soundkit.h Test helper of the sound tests: a scratch game folder with a resource
 *  file of sound resources and texts and the compressed-audio files of music and cues, the
 *  mixer on the virtual clock without an audio device, and test signals. */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tools/resourcewriter/resourcewriter.h"

/** The sound output without a device, the virtual clock at 0 and the captured mix. */
void UseTestSoundOutput();

class SoundKit {
public:
    SoundKit();
    ~SoundKit();
    /** A sound resource under the id's resource name, stored losslessly. */
    void addSound(int id, const std::vector<int16_t>& samples, int rate = 22050, int channels = 1, bool loop = false,
                  uint32_t loopStart = 0, uint32_t loopEnd = 0);
    /** A music or cue file and the id's text resource naming it. */
    void addStream(int id, const std::string& fileName, const std::vector<int16_t>& samples, int rate = 22050);
    void addText(int id, const std::string& text);
    /** Writes "qel2.res" and binds the resources; false when they do not open. */
    bool open();
    const ScratchDir& folder() const { return fScratch; }

private:
    ScratchDir fScratch;
    ResourceFileWriter fWriter;
    bool fOpened = false;
};

std::vector<int16_t> ConstantSamples(size_t n, int16_t value);
/** Deterministic full-range noise. */
std::vector<int16_t> NoiseSamples(size_t n, uint32_t seed);
/** The left side of interleaved stereo. */
std::vector<int16_t> LeftSide(const std::vector<int16_t>& stereo);
