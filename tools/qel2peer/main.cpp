// The command-line network peer: reads the command line, then runs the peer on this
// terminal's input and output.
#include <unistd.h>

#include <cstdio>

#include "tools/qel2peer/peer.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    PeerOptions options;
    std::string error;
    if (!peerParseArguments(arguments, &options, &error)) {
        std::fprintf(stderr, "qel2peer: %s\n%s\n", error.c_str(), peerUsage());
        return 2;
    }
    return peerRun(options, STDIN_FILENO, stdout);
}
