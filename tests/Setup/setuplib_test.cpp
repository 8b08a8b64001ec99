// Library members of the installer's build: mouse speed, video modes, the argument vector.
#include <gtest/gtest.h>

#include "VRK/mouse.h"
#include "VRK/setuplib.h"
#include "platform/sysinput.h"
#include "tests/Setup/screenfixture.h"

namespace {

TEST_F(SetupScreenTest, MouseSpeedScalesTheDeviceMotion) {
    // The speed reads 1.0 after each of these, so 2.0 is already out of range while 1.5 below is
    // taken.
    for (double ignored : {0.0, 2.0, -1.0}) {
        mouseSetSpeed(ignored);
        EXPECT_EQ(mouseGetSpeed(), 1.0) << ignored;
    }
    mouseSetSpeed(1.5);
    mouseShow();
    mouseSetPosition(100, 100);
    sysInjectMouseMotion(10, -5);
    mousePoll();
    int32_t x = 0, y = 0;
    mouseGetPosition(&x, &y);
    // Across, 100 + 10 x 1.5 gives 115.
    EXPECT_EQ(x, 115);
    EXPECT_EQ(y, 93);  // -7.5 truncated toward zero
}

TEST(ArgvBuild, WordsSplitAtBlanksAfterTheProgramName) {
    struct Case {
        const char* line;
        int count;
    };
    // The count includes the program name, so an empty line gives 1. A run of blanks separates
    // only once, and tabs separate like spaces.
    for (const Case c : {Case{"", 1}, Case{"one  two", 3}, Case{"\tone\t", 2}}) {
        CmdLine record{};
        ASSERT_EQ(argvBuild(&record, c.line), 1) << c.line;
        EXPECT_EQ(record.argc, c.count) << c.line;
        EXPECT_NE(record.argv[0], nullptr);
        // Each round builds a new record, so its storage is released here.
        cmdLineFree(&record);
    }
}

}  // namespace
