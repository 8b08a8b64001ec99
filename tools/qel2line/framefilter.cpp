// Whole-frame loss and repetition for the line tool and the tests.
#include "tools/qel2line/framefilter.h"

namespace {
constexpr uint8_t kMark = 0xFF;
}

FrameFilter::FrameFilter(uint32_t seed, int dropPercent, int duplicatePercent)
    : fRandom(seed), fDrop(dropPercent), fDuplicate(duplicatePercent) {}

void FrameFilter::feed(const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out) {
    for (int32_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        if (b != kMark) {
            fBody.push_back(b);
            continue;
        }
        if (fBody.empty()) {
            out.push_back(kMark);
            continue;
        }
        ++fFrames;
        int roll = int(fRandom() % 100);
        int copies = roll < fDrop ? 0 : roll < fDrop + fDuplicate ? 2 : 1;
        if (copies == 0) ++fDropped;
        if (copies == 2) ++fDuplicated;
        // The frame's opening mark has passed already; each copy is its body and a mark.
        for (int c = 0; c < copies; ++c) {
            out.insert(out.end(), fBody.begin(), fBody.end());
            out.push_back(kMark);
        }
        fBody.clear();
    }
}
