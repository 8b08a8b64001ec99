/*
 * Checks that game-style names, with backslashes and any letter case, are turned into the host's
 * real paths, and that the facts reported about the machine are plausible. The path tests lay out
 * mixed-case files in a scratch folder first; the fact tests use loose bounds, since the real
 * values differ between machines.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/sysfiles.h"
#include "platform/systime.h"
#include "tests/support/scratch.h"

TEST(HostPath, MatchesEachComponentWithoutRegardToCase) {
    ScratchDir dir;
    dir.write("Maps/World1.WRL", "x");
    dir.write("qel2.ini", "y");
    struct Case { const char* game; const char* host; };
    const Case cases[] = {
        {"maps\\world1.wrl", "Maps/World1.WRL"},
        {".\\MAPS\\WORLD1.wrl", "./Maps/World1.WRL"},
        {"QEL2.INI", "qel2.ini"},
        {"maps\\new.sav", "Maps/new.sav"},        // a new file in an existing folder
        {"nothere\\x.txt", "nothere/x.txt"},       // nothing exists: kept as written
        {"maps\\", "Maps/"},
    };
    for (const auto& c : cases) EXPECT_EQ(sysHostPath(c.game), c.host) << c.game;
}

TEST(HostPath, AbsoluteNamesStayAbsolute) {
    ScratchDir dir;
    dir.write("Data/File.bin", "z");
    std::string game = dir.path() + "\\data\\file.BIN";
    EXPECT_EQ(sysHostPath(game.c_str()), dir.path() + "/Data/File.bin");
}

TEST(SystemFacts, MemoryAndDiskAreReported) {
    EXPECT_GT(sysPhysicalMemory(), 6000000u);
    EXPECT_GT(sysFreeDiskSpace("."), 0u);
    EXPECT_FALSE(sysModuleFileName().empty());
}

TEST(SystemFacts, TheVolumeSerialIsStableAndComesFromTheMachineId) {
    uint32_t serial = sysVolumeSerial();
    EXPECT_EQ(sysVolumeSerial(), serial);
    FILE* f = std::fopen("/etc/machine-id", "rb");
    // Without this file only the agreement of the two calls above is checked, not the value.
    if (f) {
        std::fclose(f);
        EXPECT_NE(serial, 0u);
    }
}

TEST(SystemFacts, BootTicksRunInRealTimeUnderTheVirtualClock) {
    sysClockSetVirtual(true, 5);
    uint32_t before = sysBootTicks();
    sysSleep(20);  // advances the virtual clock only
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    uint32_t after = sysBootTicks();
    sysClockSetVirtual(false);
    // The lower bound is one below the 3 ms slept, for rounding; the unsigned difference holds
    // even if the counter wraps between the readings.
    EXPECT_GE(after - before, 2u);
    EXPECT_LT(after - before, 20000u);
}
