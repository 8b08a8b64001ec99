// Fuzz target: typed reads of a network message over arbitrary bytes. The stream's buffer is
// exactly as long as the message, so any read past the loaded data would leave the buffer.
// The bytes also choose the reads, one per byte.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/netstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 500) size = 500;
    tStream s{int32_t(size)};
    s.mLoad(data, int32_t(size));
    for (size_t op = 0; op < size; ++op) {
        int32_t before = s.mPosition();
        switch (data[op] % 9) {
            case 0: { iString text; s.mReadString(text); if (text.length() > int32_t(size)) std::abort(); break; }
            case 1: { int64_t v; s.mReadInt64(v); break; }
            case 2: { int32_t v; s.mReadInt32(v); break; }
            case 3: { int16_t v; s.mReadInt16(v); break; }
            case 4: { uint8_t v; s.mReadInt8(v); break; }
            case 5: { std::vector<uint8_t> bytes(data[op] / 9); s.mReadBytes(bytes.data(), int32_t(bytes.size())); break; }
            case 6: { uint64_t v = 0; s.mReadInt(&v, data[op] / 9 % 10); break; }
            case 7: s.mSetPosition(int32_t(data[op] / 9) - 3); break;
            default: { uint16_t v; s.mReadInt16(v); break; }
        }
        if (s.mPosition() < 0 || s.mPosition() > s.mCapacity()) std::abort();
        if (data[op] % 9 != 7 && s.mPosition() < before) std::abort();
    }
    return 0;
}
