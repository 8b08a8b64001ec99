/** @file framefilter.h Loses or repeats whole frames of a byte line: the bytes between two
 *  0xFF marks are a frame, held until their closing mark has passed, then passed on, dropped
 *  or passed on twice, as a seeded generator decides. A frame's opening mark passes on at once. */
#pragma once
#include <cstdint>
#include <random>
#include <vector>

class FrameFilter {
public:
    /** Percentages from 0 to 100 of frames dropped and of frames sent twice. */
    FrameFilter(uint32_t seed, int dropPercent, int duplicatePercent);
    /** Feeds bytes of one direction; appends to out what goes on. */
    void feed(const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out);
    int32_t dropped() const { return fDropped; }
    int32_t duplicated() const { return fDuplicated; }
    int32_t frames() const { return fFrames; }

private:
    std::mt19937 fRandom;
    int fDrop;
    int fDuplicate;
    std::vector<uint8_t> fBody;  ///< bytes since the last mark
    int32_t fDropped = 0;
    int32_t fDuplicated = 0;
    int32_t fFrames = 0;
};
