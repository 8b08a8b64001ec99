// Writes the default colour table: colortable <output file>.
#include <cstdio>

#include "tools/colortable/colortable.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s color.pal\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> palette = colortableDefaultPalette();
    std::vector<uint8_t> table = colortableBuild(palette.data(), true);
    std::FILE* f = std::fopen(argv[1], "wb");
    // An unopened file, an empty table from a failed build and a short write all end in status 1.
    bool ok = f && !table.empty() && std::fwrite(table.data(), 1, table.size(), f) == table.size();
    // Buffered bytes may reach the disk only at the close, so a failed close counts too.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
