/** @file byteorder.h Little-endian integers in byte buffers, for the parsers and writers of
 *  the library's file formats (fields are read one by one, never as raw structs). Pure
 *  functions, any thread. */
#pragma once
#include <cstdint>
#include <vector>

/** The 16-bit little-endian value at p. */
inline uint16_t byteReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

/** The 32-bit little-endian value at p. */
inline uint32_t byteReadLe32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

/** Appends a 16-bit value, low byte first. */
inline void byteAppendLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

/** Appends a 32-bit value, low byte first. */
inline void byteAppendLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
