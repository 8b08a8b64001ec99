// fontwriter: makes a library font file from a PCF font, or checks font files.
//   fontwriter [--proportional] [--spacing N] [--blank N] input.pcf[.gz] output.fon
//   fontwriter --verify file.fon...
// The written file is parsed back with the library's own loader before it is kept.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VRK/font.h"
#include "tools/fontwriter/fontwriter.h"

namespace {

bool readFile(const char* path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Only the verdict leaves this function: the parsed font is freed whether or not the parse
// succeeded, before the result is returned.
bool loads(const std::vector<uint8_t>& bytes) {
    Font f;
    const bool ok = fontParse(bytes.data(), bytes.size(), f);
    fontFree(f);
    return ok;
}

int usage() {
    std::fprintf(stderr,
                 "usage: fontwriter [--proportional] [--spacing N] [--blank N] input.pcf[.gz] output.fon\n"
                 "       fontwriter --verify file.fon...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--verify") == 0) {
        int failures = 0;
        // A file that fails does not stop the loop, so each bad file is named in one run. Any
        // number of failures gives exit status 1, and an empty list gives 0.
        for (int i = 2; i < argc; ++i) {
            std::vector<uint8_t> bytes;
            if (!readFile(argv[i], bytes) || !loads(bytes)) {
                std::fprintf(stderr, "fontwriter: %s does not load\n", argv[i]);
                ++failures;
            }
        }
        return failures ? 1 : 0;
    }
    bool proportional = false;
    // A negative blank means no width was given, so an explicit 0 still counts. The default is
    // then half the space's width rounded up: 4 columns for a width of 7 or 8.
    int spacing = 0, blank = -1;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--proportional") == 0) {
            proportional = true;
        } else if (std::strcmp(argv[i], "--spacing") == 0 && i + 1 < argc) {
            spacing = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--blank") == 0 && i + 1 < argc) {
            blank = std::atoi(argv[++i]);
        } else if (argv[i][0] == '-') {
            // An option that needs a value but stands last also ends here, because its i + 1 <
            // argc test fails. A value may itself start with a minus sign, since ++i consumes it
            // before this test sees it.
            return usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) return usage();

    std::vector<uint8_t> packed, pcf;
    if (!readFile(files[0], packed) || !fontWriterUnpack(packed, pcf)) {
        std::fprintf(stderr, "fontwriter: cannot read %s\n", files[0]);
        return 1;
    }
    BitmapFont font;
    std::string error;
    if (!fontWriterReadPcf(pcf, font, error)) {
        std::fprintf(stderr, "fontwriter: %s: %s\n", files[0], error.c_str());
        return 1;
    }
    // Set after the reader has filled the font, so the option holds whatever the reader left in
    // this field.
    font.spacing = spacing;
    // A blank glyph (the space) keeps half the cell width unless told otherwise.
    if (proportional) fontWriterTrim(font, blank >= 0 ? blank : (font.glyphs[' '].width + 1) / 2);
    const std::vector<uint8_t> bytes = fontWriterEncode(font);
    // This check must come before the output is opened: opening truncates, so a refused font
    // leaves an existing output file as it was.
    if (!loads(bytes)) {
        std::fprintf(stderr, "fontwriter: %s makes a font the library refuses\n", files[0]);
        return 1;
    }
    std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fontwriter: cannot write %s\n", files[1]);
        return 1;
    }
    return 0;
}
