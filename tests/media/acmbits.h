/** @file acmbits.h Test helper: builds compressed-audio bit strings by hand, independently
 *  of the encoder, and feeds bytes to a decoder from memory. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** Appends bit fields, least significant bit first. */
class TestBits {
public:
    void put(uint32_t value, int count);
    /** Space-separated tokens: "0110" are bits in stream order; "u5:11" is the value 11 as
     *  a 5-bit field. */
    void sequence(const std::string& tokens);
    /** A header: signature, version, sample count, channels, rate, levels and rows. */
    void header(uint32_t samples, uint32_t channels, uint32_t rate, uint32_t levels, uint32_t rows,
                uint32_t signature = 0x032897, uint32_t version = 1);
    const std::vector<uint8_t>& bytes() const { return fBytes; }

private:
    std::vector<uint8_t> fBytes;
    int fUsed = 0;
};

/** A read function's source in memory; each read gives at most chunk bytes. */
struct MemorySource {
    std::vector<uint8_t> data;
    size_t pos = 0;
    size_t chunk = 512;
    int reads = 0;
};
size_t readMemory(void* source, void* buffer, size_t count);

/** Decodes a whole stream (reads of 4096 bytes until 0); empty when the header is refused. */
std::vector<int16_t> decodeAll(const std::vector<uint8_t>& file, size_t chunk = 512);
