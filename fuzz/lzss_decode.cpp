// Fuzz target: the LZSS decoder on arbitrary packed bytes, from memory and from a stream,
// with an output buffer whose size the first byte chooses. The decoder must stay inside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "VRK/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t outSize = size_t(data[0]) * 64;
    std::vector<uint8_t> out(outSize + 1);
    long n = lzssDecodeMemory(data + 1, size - 1, out.data(), outSize);
    if (n > long(outSize)) std::abort();

    std::FILE* f = std::tmpfile();
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::rewind(f);
    long m = lzssDecode(f, out.data(), outSize, size - 1);
    if (m != n) std::abort();  // the two readers agree
    std::rewind(f);
    std::vector<uint8_t> block(kLzssBlockSize);
    while (lzssReadBlock(f, block.data(), block.size()) > 0) {
    }
    std::fclose(f);
    return 0;
}
