/** @file aafwriter.h Builds the installer's smoothed fonts "font%d.aaf" (Setup/fontmgr.h):
 *  glyphs of coverage levels, written big-endian. A bitmap font becomes smooth by doubling
 *  it with edge-directed pixel doubling (diagonal steps become slopes), once more for the
 *  doubled size, and averaging 2 x 2 blocks into coverage levels 0 to 7: the rows of the
 *  library's blend tables that mix the text colour into the background in sevenths (level 7
 *  is the colour itself). Used by the install-art maker and by tests; deterministic. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontwriter/fontwriter.h"

/** Highest coverage level the writer uses (full ink). */
constexpr int kAafWriterFullLevel = 7;

struct AafWriterGlyph {
    int width = 0, height = 0;
    std::vector<uint8_t> levels;  // height rows of width levels
};

struct AafWriterFont {
    int cellHeight = 0, gap = 0, spaceWidth = 0, lineGap = 0;
    std::vector<AafWriterGlyph> glyphs = std::vector<AafWriterGlyph>(256);
};

/** The smoothed font of a bitmap font (trimmed to its ink first), at scale 1 or 2. Glyphs
 *  lose their blank top rows (they are drawn bottom-aligned). */
AafWriterFont aafWriterFromBitmap(const BitmapFont& font, int scale, int spaceWidth, int gap, int lineGap);
/** Reads a PCF font file (plain or gzip) and makes its smoothed font; false with a reason. */
bool aafWriterFromPcfFile(const std::string& path, int scale, int spaceWidth, int gap, int lineGap,
                          AafWriterFont& out, std::string& error);
/** The file bytes. */
std::vector<uint8_t> aafWriterEncode(const AafWriterFont& font);
