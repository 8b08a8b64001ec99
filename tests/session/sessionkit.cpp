/*
 * Builds a small resource file in a scratch folder, so that world loading can run on made-up data.
 * World 0's name text points to kKitWorldFile, the same file writeWorld fills, which is how a
 * test's bytes reach LoadWorld(0). A world must therefore be written before it is loaded. Fatal
 * exits arrive as ProgramExit exceptions, which loadWorldExitCode turns into a number.
 */
#include "tests/session/sessionkit.h"

#include "VRK/winmain.h"
#include "core/colortables.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "core/settings.h"
#include "session/game/worldload.h"
#include "tests/session/resetkit.h"
#include "tools/resourcewriter/resourcewriter.h"
#include "world/unitlists.h"

namespace {

// A palette whose colours are all distinct: index i is (i, 255 - i, i / 2).
Bytes kitPalette() {
    Bytes palette;
    // Index 10, for example, becomes 10, 245, 5.
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    return palette;
}

}  // namespace

void SessionKit::SetUp() {
    WorldKit::SetUp();
    fScratch = std::make_unique<ScratchDir>();
    fExits = std::make_unique<ExitCatcher>();
    gProgramDirectory.clear();
    gAppActive = 1;  // the input loop waits while the program is in the background
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    ResourceFileWriter resources;
    const int palette = resources.addPalette(kitPalette());
    resources.addText(kResourceNameTable[kWorldNameTextBase], kKitWorldFile);
    // The pixel data must match the size: 4 by 4 takes 16 bytes, all of colour index 3.
    resources.addPicture(kResourceNameTable[kLoadingPicture], 0, 0, 4, 4, kitPalette(), Bytes(16, 3));
    resources.addPicture(kResourceNameTable[kLoadBarPicture], 0, 0, 160, 190, kitPalette(), Bytes(160 * 190, 5));
    resources.addImage(kResourceNameTable[kLoadBarTrackImage], 130, 20, 0, 0, palette, Bytes(130 * 20, 7));
    resources.addImage(kResourceNameTable[kLoadBarFillImage], 130, 20, 0, 0, palette, Bytes(130 * 20, 9));
    const Bytes bytes = resources.build();
    // The file has to exist before InitResources opens it on the next line.
    fScratch->write(kMainResourceFile, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(InitResources(), kResourceOk);
}

void SessionKit::TearDown() {
    ResetGameStateAfterTest();
    gLoadBarObserver = nullptr;
    // Resources are closed before the scratch folder that holds their file goes away.
    CloseResources();
    fExits.reset();
    fScratch.reset();
    WorldKit::TearDown();
}

void SessionKit::writeWorld(const WorldBytes& bytes) const {
    fScratch->write(kKitWorldFile, std::string(bytes.begin(), bytes.end()));
}

void SessionKit::loadFlatWorld(int16_t width, int16_t height) {
    writeWorld(worldwriterFlatWorld(width, height));
    LoadWorld(0);
}

int SessionKit::loadWorldExitCode(int world) {
    try {
        LoadWorld(world);
    } catch (const ProgramExit& exit) {
        return exit.code;
    }
    // Stands for a normal return, so tests can tell a finished load from an exit with code 0.
    return -1;
}
