#include "tools/lzsspack/lzsspack.h"

#include "VRK/lzss.h"

namespace {

constexpr int kHashBits = 14;
constexpr size_t kHashSize = size_t(1) << kHashBits;
constexpr int kMaxChain = 256;  // candidates tried per position: speed against ratio
constexpr uint32_t kNone = 0xFFFFFFFF;

/** The packer works on the stream the decoder sees: the ring's initial spaces followed by
 *  the input. Index j of that stream lives at ring position j mod 4096, and a reference
 *  from position i may reach back at most a whole ring. */
class Packer {
public:
    Packer(const uint8_t* data, size_t size) {
        fStream.assign(kLzssRingStart, kLzssRingFill);
        fStream.insert(fStream.end(), data, data + size);
        fHead.assign(kHashSize, kNone);
        fPrev.assign(fStream.size(), kNone);
    }

    std::vector<uint8_t> run() {
        std::vector<uint8_t> out;
        // Hash the spaces that precede the input so that runs of spaces find them.
        for (size_t j = 0; j + 2 < kLzssRingStart; ++j) insert(j);
        size_t i = kLzssRingStart;
        size_t end = fStream.size();
        size_t flagAt = 0;
        int items = 8;
        while (i < end) {
            if (items == 8) {
                flagAt = out.size();
                out.push_back(0);
                items = 0;
            }
            size_t from = 0;
            size_t len = longestMatch(i, end, from);
            if (len > kLzssThreshold) {
                size_t p = from % kLzssRingSize;
                out.push_back(static_cast<uint8_t>(p & 0xFF));
                out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (len - kLzssThreshold - 1)));
            } else {
                len = 1;
                out[flagAt] |= static_cast<uint8_t>(1u << items);
                out.push_back(fStream[i]);
            }
            for (size_t k = 0; k < len; ++k) insert(i + k);
            i += len;
            ++items;
        }
        return out;
    }

private:
    size_t hashAt(size_t j) const {
        uint32_t h = (fStream[j] << 10) ^ (fStream[j + 1] << 5) ^ fStream[j + 2];
        return (h * 2654435761u) >> (32 - kHashBits);
    }
    void insert(size_t j) {
        if (j + 2 >= fStream.size()) return;
        size_t h = hashAt(j);
        fPrev[j] = fHead[h];
        fHead[h] = static_cast<uint32_t>(j);
    }
    size_t longestMatch(size_t i, size_t end, size_t& from) const {
        if (i + 2 >= end) return 0;
        size_t limit = end - i < size_t(kLzssMaxMatch) ? end - i : kLzssMaxMatch;
        size_t best = 0;
        int chain = 0;
        for (uint32_t j = fHead[hashAt(i)]; j != kNone && chain < kMaxChain; j = fPrev[j], ++chain) {
            if (i - j > size_t(kLzssRingSize)) break;
            size_t n = 0;
            // Overlapping copies read bytes the reference itself has just produced, which
            // equal the input bytes they stand for as long as the match holds.
            while (n < limit && fStream[j + n] == fStream[i + n]) ++n;
            if (n > best) {
                best = n;
                from = j;
                if (n == limit) break;
            }
        }
        return best;
    }

    std::vector<uint8_t> fStream;
    std::vector<uint32_t> fHead;
    std::vector<uint32_t> fPrev;
};

}  // namespace

std::vector<uint8_t> lzssPack(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    return Packer(data, size).run();
}

std::vector<uint8_t> lzssPackBlocks(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    for (size_t start = 0; start < size; start += kLzssBlockSize) {
        size_t n = size - start < kLzssBlockSize ? size - start : kLzssBlockSize;
        std::vector<uint8_t> packed = lzssPack(data + start, n);
        bool stored = packed.size() >= n;
        size_t header = stored ? (n | kLzssStoredBlockFlag) : packed.size();
        out.push_back(static_cast<uint8_t>(header >> 8));
        out.push_back(static_cast<uint8_t>(header & 0xFF));
        if (stored)
            out.insert(out.end(), data + start, data + start + n);
        else
            out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}
