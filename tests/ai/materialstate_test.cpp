// The base manager's material figures: the mining target by opponent setting, the material
// kept back and the short-of-material test.
#include <gtest/gtest.h>

#include "ai/materialstate.h"

namespace {

TEST(MaterialState, TheMiningTargetByOpponentSetting) {
    struct Case {
        int opponent;
        int32_t e, target;
    };
    // Under setting 5 the target is 2000 for both values of e tried. The rows with e at 0 fix the
    // lower end: 0 under setting 0, but still 1 under setting 2.
    const Case cases[] = {{0, 3, 2}, {0, 0, 0}, {1, 3, 4}, {2, 3, 5}, {2, 0, 1}, {3, 3, 7}, {4, 3, 12}, {5, 0, 2000}, {5, 9, 2000}};
    for (const Case& c : cases) EXPECT_EQ(MiningTarget(c.opponent, c.e), c.target) << c.opponent << " " << c.e;
}

TEST(MaterialState, TheThresholdGrowsWithTheShortfallUpToTheCapacity) {
    EXPECT_EQ(MaterialThreshold(4, 4, 100), 5);
    // With no shortfall the threshold is 5, and a shortfall of 6 - 4 = 2 raises it by 40 to 45.
    // The next case cuts that 45 down to a capacity of 30, and the last cuts the plain 5 down to
    // 3.
    EXPECT_EQ(MaterialThreshold(6, 4, 100), 45);
    EXPECT_EQ(MaterialThreshold(6, 4, 30), 30);
    EXPECT_EQ(MaterialThreshold(2, 4, 3), 3);
}

TEST(MaterialState, ShortOfMaterialFormulas) {
    struct Case {
        const char* what;
        MaterialFigures figures;
        bool shortOf;
    };
    // Stored material counts only in whole units of 25600. With 11 wanted and 10 made, 25599
    // rounds down to nothing and the team stays short, while 25600 is one unit and closes the gap.
    // In the power rows a consumption of 21 is not met by 2 but is met by 3.
    const Case cases[] = {
        {"wants what it makes", {10, 10, 0, 0, 0, 0}, false},
        {"wants more than it makes", {11, 10, 0, 0, 0, 0}, true},
        {"planned mines make up for it", {11, 10, 1, 0, 0, 0}, false},
        {"storage counts in whole units", {11, 10, 0, 25599, 0, 0}, true},
        {"a whole stored unit", {11, 10, 0, 25600, 0, 0}, false},
        {"power consumption unfed", {0, 2, 0, 0, 0, 21}, true},
        {"power consumption fed", {0, 3, 0, 0, 0, 21}, false},
        {"a Power Plant's share taken off", {0, 3, 0, 0, 5, 21}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMaterialShort(c.figures), c.shortOf) << c.what;
}

}  // namespace
