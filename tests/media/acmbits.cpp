/*
 * Packs hand-written fields into the byte layout the decoder reads, then runs the decoder over
 * those bytes. Headers and token strings go through the same bit writer, so fields follow one
 * another without byte alignment. A memory source with a read position and a chunk limit feeds the
 * decoder, and its output is gathered until a read gives nothing.
 */
#include "tests/media/acmbits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "media/acm.h"

void TestBits::put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        // fUsed counts the bits taken in the last byte; 0 means a new byte is needed. Putting 5 in
        // 3 bits sets bits 0 and 2.
        if (fUsed == 0) fBytes.push_back(0);
        fBytes.back() = uint8_t(fBytes.back() | (((value >> i) & 1u) << fUsed));
        fUsed = (fUsed + 1) & 7;
    }
}

void TestBits::sequence(const std::string& tokens) {
    std::istringstream in(tokens);
    std::string t;
    while (in >> t) {
        if (t[0] == 'u') {
            size_t colon = t.find(':');
            put(uint32_t(std::stoul(t.substr(colon + 1))), std::stoi(t.substr(1, colon - 1)));
        } else {
            for (char c : t) put(c == '1', 1);
        }
    }
}

void TestBits::header(uint32_t samples, uint32_t channels, uint32_t rate, uint32_t levels, uint32_t rows,
                      uint32_t signature, uint32_t version) {
    put(signature, 24);
    put(version, 8);
    put(samples & 0xFFFF, 16);
    put(samples >> 16, 16);
    put(channels, 16);
    put(rate, 16);
    put(levels, 4);
    put(rows, 12);
}

size_t readMemory(void* source, void* buffer, size_t count) {
    auto* m = static_cast<MemorySource*>(source);
    ++m->reads;
    size_t n = std::min({count, m->chunk, m->data.size() - m->pos});
    std::memcpy(buffer, m->data.data() + m->pos, n);
    m->pos += n;
    return n;
}

std::vector<int16_t> decodeAll(const std::vector<uint8_t>& file, size_t chunk) {
    MemorySource source{file, 0, chunk};
    int32_t channels = 0, rate = 0, samples = 0;
    AcmDecoder* d = acmOpen(readMemory, &source, &channels, &rate, &samples);
    std::vector<int16_t> out;
    if (!d) return out;
    std::vector<int16_t> buffer(2048);
    for (;;) {
        int32_t got = acmRead(d, buffer.data(), int32_t(buffer.size() * 2));
        if (got == 0) break;
        // got counts bytes, so half of it is samples. A failed block also ends the loop, leaving
        // out shorter than the header's count.
        out.insert(out.end(), buffer.begin(), buffer.begin() + got / 2);
    }
    acmClose(d);
    return out;
}
