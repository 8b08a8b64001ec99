/** @file pcxwriter.h Writes 8-bit PCX pictures: the 128-byte header, run-length encoded scan
 *  lines (runs never cross a line end; values of 192 and above always go as runs), then
 *  for version 5 the mark 12 and the 768-byte palette. Used by the install-art maker and by
 *  the installer's tests; deterministic. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/** The file bytes of a width x height picture (packed rows) with a palette of 8-bit
 *  components (768 bytes; only written for version 5). Scan lines are padded to an even
 *  number of bytes, as the format asks. */
std::vector<uint8_t> pcxWriterEncode(const uint8_t* pixels, int width, int height, const uint8_t* palette8,
                                     uint8_t version = 5);
