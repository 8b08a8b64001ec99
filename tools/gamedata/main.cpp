// Writes the default resource file, and with a third argument the contact sheet of its art:
// gamedata <output qel2.res> <data folder> [contact sheet PNG].
#include <cstdio>

#include "tools/gamedata/contactsheet.h"
#include "tools/gamedata/gamedata.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s qel2.res data-folder [contact-sheet.png]\n", argv[0]);
        return 2;
    }
    ResourceFileWriter writer;
    if (!gamedataBuildResources(writer, argv[2])) return 1;
    if (!writer.write(argv[1])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    if (argc == 4 && !gamedataWriteContactSheet(argv[3])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
