/** @file libstart.h The library modules that the window manager starts and stops around the
 *  display: the file layer, the fonts and the colour tables, and the palette they keep.
 *  Main thread. */
#pragma once
#include <cstdint>

/** Opens the default archive record when none is open; 0 or -1. */
int libStartFileLayer();
/** Loads the fonts; 0 or -1 when none could be loaded. */
int libStartFonts();
void libStopFonts();
/** Starts the colour tables (from "color.pal", or an all-black palette); 0 or -1 without
 *  memory. */
int libStartColors();
void libStopColors();
/** The colour module's current 768-byte 6-bit palette. */
const uint8_t* libCurrentPalette();
