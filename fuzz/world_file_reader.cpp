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
#include "session/worldload.h"
#include "world/worldmap.h"

namespace {

struct FuzzExit {
    int code;
};
[[noreturn]] void throwExit(int code) { throw FuzzExit{code}; }

std::string gWorldPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gWorldPath = (std::filesystem::temp_directory_path() / "qel2_fuzz_world.wrl").string();
    sysSetExitHook(throwExit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (gWorldPath.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    std::FILE* out = std::fopen(gWorldPath.c_str(), "wb");
    if (!out) return 0;
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
    DataFile* file = OpenDataFile(gWorldPath.c_str(), "rb");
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
