// setupart <output folder> <bitmap font folder>: writes the installer's fonts, pictures and
// colour table for the default install set.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/aafwriter/aafwriter.h"
#include "tools/colortable/colortable.h"
#include "tools/pcxwriter/pcxwriter.h"
#include "tools/setupart/setupart.h"

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "setupart: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

bool writePicture(const std::string& path, const SetupArtPicture& p, const std::vector<uint8_t>& palette) {
    return writeFile(path, pcxWriterEncode(p.pixels.data(), p.width, p.height, palette.data()));
}

struct FontJob {
    const char* file;    // output name
    const char* source;  // bitmap font in the font folder
    int scale, space, gap, lineGap;
};
// font0: panel text (id 100), font1: titles (id 101), font2: small print (id 102).
constexpr FontJob kFonts[] = {{"font0.aaf", "7x13B-ISO8859-1.pcf.gz", 1, 4, 1, 2},
                              {"font1.aaf", "9x15B-ISO8859-1.pcf.gz", 2, 6, 1, 2},
                              {"font2.aaf", "6x10-ISO8859-1.pcf.gz", 1, 3, 1, 1}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: setupart <output folder> <bitmap font folder>\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/", fonts = std::string(argv[2]) + "/";
    std::vector<AafWriterFont> made;
    for (const FontJob& job : kFonts) {
        AafWriterFont font;
        std::string error;
        if (!aafWriterFromPcfFile(fonts + job.source, job.scale, job.space, job.gap, job.lineGap, font, error)) {
            std::fprintf(stderr, "setupart: %s\n", error.c_str());
            return 1;
        }
        if (!writeFile(out + job.file, aafWriterEncode(font))) return 1;
        made.push_back(font);
    }
    const std::vector<uint8_t> palette = setupArtPalette();
    const AafWriterFont& title = made[1];
    const AafWriterFont& caption = made[0];
    // The options panel writes the product's title itself, inside its frame: its background
    // carries no lettering, so nothing is drawn twice or across the title.
    bool ok = writePicture(out + "install.pcx", setupArtBackground(title, caption, "", ""), palette) &&
              writePicture(out + "instalng.pcx",
                           setupArtBackground(title, caption, "Q.E.L. 2", "Installing the game"), palette) &&
              writePicture(out + "alldone.pcx", setupArtBackground(title, caption, "Q.E.L. 2", "Setup is complete"),
                           palette) &&
              writePicture(out + "progempt.pcx", setupArtProgressEmpty(), palette) &&
              writePicture(out + "progfull.pcx", setupArtProgressFull(), palette) &&
              writePicture(out + "cursor.pcx", setupArtCursor(), palette) &&
              writeFile(out + "color.pal", colortableBuild(palette.data(), true));
    return ok ? 0 : 1;
}
