/** @file moviefile.h The movie encoder's writing of a file's header, chunks and opcodes
 *  (little-endian), shared by its coders. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace movieencoder {

struct Bytes {
    std::vector<uint8_t> v;
    void u8(uint32_t x) { v.push_back(uint8_t(x)); }
    void u16(uint32_t x) {
        u8(x & 0xFF);
        u8(x >> 8 & 0xFF);
    }
    void u32(uint32_t x) {
        u16(x & 0xFFFF);
        u16(x >> 16);
    }
    void append(const std::vector<uint8_t>& b) { v.insert(v.end(), b.begin(), b.end()); }
};

inline void opcode(Bytes& body, uint8_t type, uint8_t version, const std::vector<uint8_t>& data) {
    body.u16(uint32_t(data.size()));
    body.u8(type);
    body.u8(version);
    body.append(data);
}

inline void chunk(Bytes& file, const Bytes& body) {
    file.u16(uint32_t(body.v.size()));
    file.u16(0);
    file.append(body.v);
}

/** The file header: signature, header size, version and check. */
inline void movieFileHeader(Bytes& file) {
    const char signature[] = "Glimmerax MVE File";
    file.v.insert(file.v.end(), signature, signature + 18);
    file.u8(0x1A);
    file.u8(0);
    file.u16(26);
    file.u16(0x0100);
    file.u16(0x1133);
}

/** A picture opcode's region header: x, y, width and height in blocks, and the flag that
 *  exchanges the two frame surfaces before it is decoded. */
inline std::vector<uint8_t> regionHeader(int32_t x, int32_t y, int32_t w, int32_t h, bool exchange) {
    Bytes d;
    d.u32(0);
    d.u16(uint32_t(x));
    d.u16(uint32_t(y));
    d.u16(uint32_t(w));
    d.u16(uint32_t(h));
    d.u16(exchange ? 1 : 0);
    return d.v;
}

}  // namespace movieencoder
