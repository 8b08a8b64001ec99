// Fuzz target: a world file over arbitrary bytes, read into the map's grids as the world
// loader reads it; damage must end in the read-error exit (caught here), never in a read
// past the file or a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "platform/sysexit.h"
#include "session/game/worldload.h"
#include "world/worldmap.h"

namespace {

struct FuzzExit {
    int code;
};
[[noreturn]] void throwExit(int code) { throw FuzzExit{code}; }

bool gReady = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sysSetExitHook(throwExit);
    gReady = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gReady) LLVMFuzzerInitialize(nullptr, nullptr);
    if (size == 0) return 0;
    // The input is read as the world file's stream straight from memory.
    DataFile* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    try {
        ReadWorldFile(file, nullptr);
    } catch (const FuzzExit& exit) {
        if (exit.code != kExitReadError) __builtin_trap();
    }
    CloseDataFile(file);
    FreeWorldGrids();
    return 0;
}
