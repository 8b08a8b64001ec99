/** @file setupart.h The installer's pictures for the default install set, drawn in code on
 *  one 256-colour palette: the backgrounds of the Install, Installing and AllDone panels
 *  (a night-sky gradient over a perspective grid, with the game's name and the panel's
 *  caption), the empty and full progress-bar pictures and the mouse cursor. Index 0 of the
 *  palette is the transparent value: a dark blue that no text or outline uses and that no
 *  picture pixel but the cursor's transparent ones takes. Deterministic. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/aafwriter/aafwriter.h"

/** An 8-bit picture on the install palette. */
struct SetupArtPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

/** The install palette, 8-bit components: 0 the transparent dark blue, 1-216 the
 *  6 x 6 x 6 colour cube (1 black, 216 white), 217-255 the sky ramp from deep navy to
 *  light blue. */
std::vector<uint8_t> setupArtPalette();
/** The palette index nearest to a colour (never 0). */
uint8_t setupArtNearest(const std::vector<uint8_t>& palette, int red, int green, int blue);

/** A 640 x 480 background with the title and a caption drawn in the given fonts. */
SetupArtPicture setupArtBackground(const AafWriterFont& titleFont, const AafWriterFont& captionFont,
                                   const std::string& title, const std::string& caption);
/** The progress-bar pictures (same size): an empty groove and the filled bar. */
SetupArtPicture setupArtProgressEmpty();
SetupArtPicture setupArtProgressFull();
/** The mouse cursor: an arrow whose first opaque pixel, its hot spot, is its tip at (0, 0). */
SetupArtPicture setupArtCursor();
