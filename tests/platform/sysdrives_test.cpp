// Drive letters on the host: C: in the prefix, D: the media folder, nothing leaves a drive.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sysdrives.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

TEST(SysDrives, PathsMapIntoTheirDriveFolders) {
    ScratchDir dir;
    std::string prefix = dir.path() + "/prefix";
    sysDrivesSetPrefix(prefix.c_str());
    sysDrivesSetMediaFolder(dir.path().c_str());
    // The folder has to exist for the first case, which finds Games on disk from GAMES.
    fs::create_directories(prefix + "/drive_c/Games");
    struct Case {
        const char* path;
        std::string host;
    };
    // Existing names match whatever their case and new ones keep the spelling given. A path
    // without a letter belongs to C:. Climbing above the root gives an empty string, even after
    // first going down a folder, and so does a letter with no drive.
    const Case cases[] = {
        {"C:\\GAMES\\new.txt", prefix + "/drive_c/Games/new.txt"},
        {"c:\\Games\\..\\x", prefix + "/drive_c/x"},
        {"\\WINDOWS", prefix + "/drive_c/WINDOWS"},
        {"D:\\setup.dat", dir.path() + "/setup.dat"},
        {"C:\\..\\escape", ""},
        {"C:\\A\\..\\..\\escape", ""},
        {"Q:\\nothing", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sysDrivePath(c.path), c.host) << c.path;
    EXPECT_EQ(sysWindowsFolder(), "C:\\WINDOWS");
    EXPECT_TRUE(fs::is_directory(prefix + "/drive_c/WINDOWS"));
    sysDrivesSetPrefix(nullptr);
    sysDrivesSetMediaFolder(nullptr);
}

TEST(SysDrives, FreeSpaceIsSixtyFourBitAndCanBeFixed) {
    ScratchDir dir;
    sysDrivesSetPrefix((dir.path() + "/prefix").c_str());
    uint64_t bytes = 1;
    // Drives are numbered from A = 1, so C is 3, E is 5 and Q is 17.
    EXPECT_FALSE(sysDriveFreeSpace(17, &bytes));  // Q: does not exist
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(sysDriveFreeSpace(3, &bytes));
    EXPECT_GT(bytes, 0u);
    // 6000000000 is above 4294967295, so a 32-bit count would cut it. Once given a size, E: also
    // resolves paths.
    sysDriveSetFreeSpace('e', 6000000000ull);
    EXPECT_TRUE(sysDriveFreeSpace(5, &bytes));
    EXPECT_EQ(bytes, 6000000000ull);
    EXPECT_FALSE(sysDrivePath("E:\\GAMES").empty());
    sysDriveSetFreeSpace('E', ~uint64_t{0});
    sysDrivesSetPrefix(nullptr);
}

}  // namespace
