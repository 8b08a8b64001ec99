// The installer's window slots and the start-up of its window layer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Setup/memdbg.h"
#include "Setup/region.h"
#include "Setup/window.h"
#include "VRK/window.h"
#include "platform/sysexit.h"
#include "platform/syssync.h"
#include "tests/Setup/screenfixture.h"

namespace {

[[noreturn]] void throwExit(int code) { throw std::runtime_error("exit " + std::to_string(code)); }

TEST_F(SetupScreenTest, AWindowOfAnExistingNameReplacesItInItsSlot) {
    const int slot = winCreate("Panel", 10, 10, 50, 40, 1, 0);
    ASSERT_GE(slot, 0);
    const int before = windowCount();
    EXPECT_EQ(winCreate("PANEL", 20, 20, 60, 30, 1, 0), slot);
    EXPECT_EQ(winGetRecord(slot)->width, 60);
    EXPECT_EQ(windowCount(), before);  // the old library window is gone
    // A window's regions go with it.
    auto* record = const_cast<WinRecord*>(winGetRecord(slot));
    record->regions = static_cast<Region**>(INST_MALLOC(sizeof(Region*)));
    record->regions[0] = regionCreate(0, 0, 4, 4);
    record->regionCount = 1;
    const int32_t total = memdbgGetTotal();
    EXPECT_EQ(winDelete("panel"), 1);
    EXPECT_EQ(memdbgGetTotal(), total - static_cast<int32_t>(sizeof(Region*) + sizeof(Region)));
    EXPECT_EQ(winDelete("panel"), 0);
}

TEST_F(SetupScreenTest, PushingARememberedWindowMovesItToTheTop) {
    winCreate("A", 0, 0, 10, 10, 1, 0);
    winCreate("B", 0, 0, 10, 10, 1, 0);
    winSelect("Main");
    EXPECT_GE(winPush("A"), 0);  // remembers Main
    EXPECT_GE(winPush("B"), 0);  // remembers A
    EXPECT_GE(winPush("Main"), 0);  // remembers B
    EXPECT_GE(winPush("A"), 0);  // Main again: taken from its place to the top
    const int a = winSelect("A"), b = winSelect("B"), main = winSelect("Main");
    winSelect("A");
    EXPECT_EQ(winPop(), main);
    EXPECT_EQ(winPop(), b);
    EXPECT_EQ(winPop(), a);
    EXPECT_EQ(winPop(), -1);  // Main was remembered once only
    EXPECT_EQ(winPush("nothing"), -1);
}

TEST_F(SetupTest, AVideoModeTheLibraryRefusesEndsTheProgram) {
    sysSetLockFolder(fScratch.path().c_str());
    sysSetExitHook(throwExit);
    windowSetTitle("Setup");
    try {
        winStart(2, 0);  // 640 x 240
        FAIL() << "winStart returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "exit 1");
    }
    EXPECT_FALSE(windowIsStarted());
    EXPECT_EQ(winScreenWidth(), 640);
    EXPECT_EQ(winScreenHeight(), 240);
    sysSetExitHook(nullptr);
    sysSetLockFolder(nullptr);
}

}  // namespace
