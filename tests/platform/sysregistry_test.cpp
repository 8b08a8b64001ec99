// The emulated registry: keys made top-down, values read back from the file.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sysdrives.h"
#include "platform/sysregistry.h"
#include "tests/support/scratch.h"

namespace {

// Points the drive prefix at a scratch folder for one test. TearDown runs before fDir is
// destroyed, so the prefix is reset while its folder still exists.
struct SysRegistry : ::testing::Test {
    void SetUp() override { sysDrivesSetPrefix(fDir.path().c_str()); }
    void TearDown() override { sysDrivesSetPrefix(nullptr); }
    ScratchDir fDir;
};

TEST_F(SysRegistry, KeysNeedTheirParentAndReportWhetherTheyExisted) {
    SysRegKey key;
    bool existed = true;
    // Fails because the parents are missing: only the last part of a path may be new.
    EXPECT_FALSE(sysRegCreateKey(SysRegRoot::LocalMachine, "SOFTWARE\\Co\\Game", &key, &existed));
    ASSERT_TRUE(sysRegCreateKey(SysRegRoot::LocalMachine, "SOFTWARE", &key, &existed));
    EXPECT_FALSE(existed);
    // The backslash at the end is ignored, so the next call, in other letter case, finds this same
    // key.
    ASSERT_TRUE(sysRegCreateKey(SysRegRoot::LocalMachine, "SOFTWARE\\Co\\", &key, &existed));
    ASSERT_TRUE(sysRegCreateKey(SysRegRoot::LocalMachine, "software\\co", &key, &existed));
    EXPECT_TRUE(existed);
    EXPECT_TRUE(sysRegOpenKey(SysRegRoot::LocalMachine, "Software\\CO", &key));
    EXPECT_FALSE(sysRegOpenKey(SysRegRoot::CurrentUser, "SOFTWARE", &key));
}

TEST_F(SysRegistry, ValuesAreReadBackFromTheFile) {
    SysRegKey key;
    ASSERT_TRUE(sysRegCreateKey(SysRegRoot::LocalMachine, "SOFTWARE", &key, nullptr));
    // Tabs and newlines separate fields and lines in the file, so they must be escaped there, and
    // so must a real backslash before an n, or the two would be confused on reading.
    const std::string odd = "C:\\Games\\x\ttab\nline\r\\n";
    ASSERT_TRUE(sysRegSetString(key, "DestPath", odd));
    ASSERT_TRUE(sysRegSetString(key, "", "default"));
    // Names match without regard to case, so this overwrites DestPath and adds no second value.
    ASSERT_TRUE(sysRegSetString(key, "destpath", "replaced"));
    ASSERT_TRUE(sysRegSetString(key, "Odd", odd));

    SysRegKey again;
    ASSERT_TRUE(sysRegOpenKey(SysRegRoot::LocalMachine, "SOFTWARE", &again));
    std::string value;
    ASSERT_TRUE(sysRegQueryString(again, "DESTPATH", &value));
    EXPECT_EQ(value, "replaced");
    ASSERT_TRUE(sysRegQueryString(again, "Odd", &value));
    EXPECT_EQ(value, odd);
    ASSERT_TRUE(sysRegQueryString(again, "", &value));
    EXPECT_EQ(value, "default");
    EXPECT_FALSE(sysRegQueryString(again, "Language", &value));
    EXPECT_FALSE(std::ifstream(sysRegFilePath() + ".new").good());
}

TEST_F(SysRegistry, DamagedLinesAreSkipped) {
    // The first V line comes before any key and the later one has no tab, hence no value; neither
    // stops the reading, so k is still found. The backslash in a key's path is doubled in the
    // file.
    std::ofstream(sysRegFilePath()) << "qel2-registry 1\nV orphan\tvalue\ngarbage\nK HKEY_LOCAL_MACHINE\\\\A\n"
                                       "V nameonly\nV k\tv\n";
    SysRegKey key;
    ASSERT_TRUE(sysRegOpenKey(SysRegRoot::LocalMachine, "A", &key));
    std::string value;
    EXPECT_TRUE(sysRegQueryString(key, "k", &value));
    EXPECT_EQ(value, "v");
    EXPECT_FALSE(sysRegQueryString(key, "nameonly", &value));
}

}  // namespace
