/** @file colortable.h Builder of the colour-table file "color.pal" (VRK/color.h) from a
 *  256-colour palette, with the library's own colour module, so that the file holds exactly
 *  the tables the game would compute. Used by the data build and the tests; deterministic. */
#pragma once
#include <cstdint>
#include <vector>

/** The default palette, 8-bit components: entries 0-215 the 6 x 6 x 6 colour cube (red
 *  major, levels 0, 51, 102, 153, 204, 255; 0 is black, 215 white), 216-255 a ramp of 40
 *  greys strictly between black and white. */
std::vector<uint8_t> colortableDefaultPalette();

/** The bytes of "color.pal" for a palette of 8-bit components: the 6-bit palette and the
 *  RGB555-to-index table, and with withTables the tag and the intensity, additive and
 *  multiplicative mix tables. Replaces the colour module's current tables. */
std::vector<uint8_t> colortableBuild(const uint8_t* palette8, bool withTables);
