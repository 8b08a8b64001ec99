// The saved-game header and the save file types.
#include <gtest/gtest.h>

#include "session/savedgame.h"

TEST(SaveFileTypes, ExtensionsByType) {
    const char* expected[] = {"dta", "tra", "cam", "hot", "mlt", "dmo", "dbg", "txt", "sce", "mps"};
    for (int type = 0; type < kGameFileTypeCount; ++type) EXPECT_STREQ(SaveFileExtension(type), expected[type]);
    EXPECT_EQ(SaveFileName(10, kFileCustom), "save10.dta");
}
