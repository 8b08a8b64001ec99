// The generated missions' briefings say in plain words what to do and what the player
// starts with: the goal of the mission's rule and the forces placed in its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/testpaths.h"

namespace {

std::string briefing(const std::string& file) {
    std::ifstream in(std::filesystem::path(testPath("QEL2_TEST_GAME_DIR")) / file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return text.substr(0, text.find("[WIN]"));
}

TEST(MissionBriefings, EachSaysItsGoalAndTheForces) {
    std::vector<std::string> files;
    for (int m = 11; m <= 49; ++m)
        if (m % 10 != 0) files.push_back("descr" + std::to_string(m) + ".cam");
    for (int m = 3; m <= 23; ++m) files.push_back("descr" + std::to_string(m) + ".sce");
    for (const std::string& file : files) {
        const std::string text = briefing(file);
        EXPECT_NE(text.find("You start with two Tanks"), std::string::npos) << file << ": " << text;
        EXPECT_NE(text.find("The enemy has"), std::string::npos) << file;
        EXPECT_EQ(text.find("Carry out the orders"), std::string::npos) << file;
    }
}

TEST(MissionBriefings, ABuildingMissionGivesTheBuildersItNames) {
    const std::string text = briefing("descr12.cam");
    EXPECT_NE(text.find("By turn 30 own a Radar Station"), std::string::npos) << text;
    EXPECT_NE(text.find("one Constructor and one Engineer"), std::string::npos) << text;
}

}  // namespace
