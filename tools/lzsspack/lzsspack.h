/** @file lzsspack.h LZSS packer for the library's archive members: the inverse of the
 *  decoder in VRK/lzss.h (4096-byte ring pre-filled with spaces, writing from 4078,
 *  references of 3 to 18 bytes to absolute ring positions). Used by the data tools and the
 *  tests; deterministic: the same input always packs to the same bytes. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/** Packs data as one LZSS stream. */
std::vector<uint8_t> lzssPack(const uint8_t* data, size_t size);

/** Packs data in blocks of 16384 bytes (the last one shorter), each preceded by its 2-byte
 *  big-endian header: a packed block gives its packed size, a block that packing does not
 *  shrink is stored with bit 15 set and its size. */
std::vector<uint8_t> lzssPackBlocks(const uint8_t* data, size_t size);
