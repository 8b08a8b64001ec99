/** @file sessionkit.h Test kit of the game session's world and saved-game tests: the world
 *  kit's small game on the virtual clock, in a scratch folder that holds a resource file of
 *  its own (the game's palette, world 0's name text, the loader's pictures) and the world
 *  files the tests write; every fatal exit is caught as ProgramExit. */
#pragma once
#include <memory>
#include <string>

#include "tests/support/exitcatch.h"
#include "tests/support/scratch.h"
#include "tests/world/worldkit.h"
#include "tools/worldwriter/worldwriter.h"

/** The file world 0's name resource names in the kit's resource file. */
constexpr const char* kKitWorldFile = "kitworld.wrl";

class SessionKit : public WorldKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Writes the world file of world 0. */
    void writeWorld(const WorldBytes& bytes) const;
    void writeWorld(const WorldDescription& world) const { writeWorld(worldwriterEncode(world)); }
    /** Writes a flat world of the size and loads it as world 0. */
    void loadFlatWorld(int16_t width, int16_t height);
    /** The exit code of LoadWorld(world), or -1 when it returned. */
    static int loadWorldExitCode(int world);

    std::unique_ptr<ScratchDir> fScratch;
    std::unique_ptr<ExitCatcher> fExits;
};
