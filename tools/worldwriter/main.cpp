// Writes the default data set's world 0: worldwriter <output world file>.
#include <cstdio>

#include "tools/worldwriter/worldwriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s world-file\n", argv[0]);
        return 2;
    }
    if (!worldwriterWriteFile(worldwriterEncode(worldwriterDefaultWorld()), argv[1])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
