/** @file libfixture.h Test fixture: the library started headless, in a scratch folder with
 *  its own lock files, on the virtual clock. */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysinput.h"
#include "platform/syssync.h"
#include "platform/systime.h"
#include "tests/support/scratch.h"

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchDir>();
        sysSetLockFolder(scratch->path().c_str());
        sysClockSetVirtual(true, 1000);
        sysInputReset();
        gAppActive = 1;
        writeTestFont();
        windowSetTitle("library test");
        ASSERT_EQ(windowInit(videoStart(), nullptr, 0), kWindowInitOk);
    }
    void TearDown() override {
        windowExit();
        sysInputReset();
        sysClockSetVirtual(false);
        sysSetLockFolder(nullptr);
        scratch.reset();
    }
    virtual VideoStartFn videoStart();
    /** Writes "font0.fon" into the scratch folder (the library needs one font to start). */
    void writeTestFont();
    static constexpr int kTestFontHeight = 7;
    static constexpr int kTestGlyphWidth = 5;
    std::unique_ptr<ScratchDir> scratch;
};
