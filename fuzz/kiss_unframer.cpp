// Fuzz target: the byte-stream unframer on arbitrary line bytes, with an output buffer whose
// size the first byte chooses. Every delivered message is at most 500 bytes, fits the
// output, and frames again into a frame that a fresh receiver delivers unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/kiss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int32_t capacity = 1 + int32_t(data[0]) * 2;  // 1 to 511
    std::vector<uint8_t> out(static_cast<size_t>(capacity));
    tKISS kiss;
    for (size_t i = 1; i < size; ++i) {
        int32_t n = -1;
        kiss.putByte(data[i], out.data(), capacity, &n);
        if (n < 0 || n > capacity || n > tKISS::kMaxMessage) std::abort();
        if (n == 0) continue;
        std::vector<uint8_t> frame(tKISS::kMaxFrame);
        int32_t frameLength = 0;
        tKISS sender;
        sender.encode(out.data(), n, frame.data(), int32_t(frame.size()), &frameLength);
        tKISS receiver;
        std::vector<uint8_t> again(tKISS::kMaxMessage);
        int32_t m = 0;
        for (int32_t j = 0; j < frameLength; ++j) receiver.putByte(frame[size_t(j)], again.data(), int32_t(again.size()), &m);
        if (m != n || std::memcmp(again.data(), out.data(), size_t(n)) != 0) std::abort();
    }
    return 0;
}
