#include "tests/VRK/libfixture.h"

#include <string>

#include "VRK/video.h"
#include "tools/fontwriter/fontwriter.h"

VideoStartFn LibraryTest::videoStart() { return videoInit; }

void LibraryTest::writeTestFont() {
    // Font 0: every printable code a 5 x 7 box with a one-pixel gap, so text has a known size.
    BitmapFont font;
    font.height = kTestFontHeight;
    font.spacing = 1;
    font.glyphs.resize(kFontWriterCodes);
    for (int code = 32; code < 127; ++code) {
        BitmapGlyph& g = font.glyphs[code];
        g.width = kTestGlyphWidth;
        g.pixels.assign(static_cast<size_t>(g.width) * font.height, code == ' ' ? 0 : 1);
    }
    std::vector<uint8_t> bytes = fontWriterEncode(font);
    scratch->write("font0.fon", std::string(bytes.begin(), bytes.end()));
}
