// Fuzz target: a saved game over arbitrary bytes, loaded as the game start loads one, over a
// small flat world 0 of the fuzz folder's own resource file, whose world file is made once
// and read from memory by every load. A damaged file must be refused
// (result 0) without a read past the file, a crash or a fatal exit, and nothing may leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VRK/winmain.h"
#include "core/datafile.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "core/settings.h"
#include "fuzz/release_units.h"
#include "fuzz/scratch_folder.h"
#include "platform/sysexit.h"
#include "session/game/savedgame.h"
#include "session/game/worldload.h"
#include "tools/resourcewriter/resourcewriter.h"
#include "tools/worldwriter/worldwriter.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"

namespace {

constexpr const char* kFuzzWorldFile = "fuzzworld.wrl";
constexpr int16_t kFuzzWorldSide = 8;

[[noreturn]] void trapExit(int) { __builtin_trap(); }

bool gReady = false;
WorldBytes gWorld;  // the world file's bytes, which every load reads in place

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Entered first: its removal runs after the resources are closed.
    if (!EnterFuzzScratchFolder("qel2_fuzz_saves")) return 0;
    for (int t = 0; t < kUnitTypeCount; ++t) gUnitTypes[t] = gUnitTypeTemplates[t];
    ResourceFileWriter resources;
    Bytes palette(768, 0);
    resources.addPalette(palette);
    resources.addText(kResourceNameTable[kWorldNameTextBase], kFuzzWorldFile);
    const Bytes bytes = resources.build();
    gWorld = worldwriterEncode(worldwriterFlatWorld(kFuzzWorldSide, kFuzzWorldSide));
    if (!writeFile(kMainResourceFile, bytes.data(), bytes.size()) || InitResources() != kResourceOk) return 0;
    SetDataFileInMemory(kFuzzWorldFile, gWorld.data(), gWorld.size());
    std::atexit(CloseResources);  // the files and their palettes live as long as the run
    gProgramDirectory.clear();
    gAppActive = 1;  // the world loader's input drain waits while the program is in the background
    InitCatalogueFlagWords();
    ResetTeams();
    sysSetExitHook(trapExit);
    gReady = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gReady) LLVMFuzzerInitialize(nullptr, nullptr);
    if (!gReady) return 0;
    // A refused file leaves the world cleared already (by the load, or as the input before
    // left it); only a loaded game is cleared here.
    if (LoadGameFromBytes(data, size, 1, kFileCustom, true, false)) ClearGameWorld();
    return 0;
}
