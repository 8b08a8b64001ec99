// Fuzz target: the test lobby server's line reader, and the shown form of each line read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/lobbyserver/lobbyserver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LobbyLine line;
    if (LobbyReadLine(data, int32_t(size > 100000 ? 100000 : size), &line)) {
        std::string shown = LobbyMaskLine(line);
        if (shown.size() > size + 8) __builtin_trap();
    }
    return 0;
}
