/** @file fontwriter.h Builds the library's font files "font%d.fon" from bitmap fonts: reads
 *  PCF fonts (plain or gzip-compressed, as X11 font packages ship them), optionally trims
 *  each glyph to its ink for proportional text, and writes the font file format that the
 *  library's fontParse reads. Used by the fontwriter program at build time and by tests. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

/** One glyph: width x height pixels of the font, 1 for ink, row by row. */
struct BitmapGlyph {
    int width = 0;
    std::vector<uint8_t> pixels;
};

/** A font with one glyph per character code 0 to 255. */
struct BitmapFont {
    int height = 0;
    int spacing = 0;
    std::vector<BitmapGlyph> glyphs;
};

/** Character codes a font file covers. */
constexpr int kFontWriterCodes = 256;

/** Unpacks gzip data; plain data (no gzip magic) is returned as it is. False on damaged
 *  gzip data. */
bool fontWriterUnpack(const std::vector<uint8_t>& data, std::vector<uint8_t>& out);
/** Reads the glyphs of codes 0 to 255 from PCF data (through the font's encoding table;
 *  codes without a glyph get an empty one). Every glyph is a cell of its advance width and
 *  the font's ascent + descent. False, with a reason, on damaged data. */
bool fontWriterReadPcf(const std::vector<uint8_t>& pcf, BitmapFont& font, std::string& error);
/** Trims every glyph to the columns that hold ink; glyphs without ink (the space among
 *  them) keep blankWidth columns, or none for codes below 32. */
void fontWriterTrim(BitmapFont& font, int blankWidth);
/** The font file bytes. */
std::vector<uint8_t> fontWriterEncode(const BitmapFont& font);
