// installset <media folder> <game folder> <game program> [member...]: writes the installer's
// install set.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/installset/installset.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: installset <media folder> <game folder> <game program> [setup.dat member...]\n");
        return 2;
    }
    std::vector<std::string> members(argv + 4, argv + argc);
    return installSetWrite(argv[1], argv[2], argv[3], members) ? 0 : 1;
}
