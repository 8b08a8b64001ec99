// Writes the music track and cue files into the game folder: gamesounds <game folder>.
#include <cstdio>

#include "tools/gamesounds/gamesounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s game-folder\n", argv[0]);
        return 2;
    }
    return gamesoundsWriteMusic(argv[1]) ? 0 : 1;
}
