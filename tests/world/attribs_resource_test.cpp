#include <gtest/gtest.h>

#include <filesystem>

#include "core/resources.h"
#include "platform/sysexit.h"
#include "tests/support/scratch.h"
#include "world/unitcatalogue.h"

namespace {

TEST(BaseValuesResource, LoadFromTheGeneratedResourceFile) {
    ScratchDir scratch;
    std::filesystem::copy_file(std::filesystem::path(QEL2_TEST_GAME_DIR) / "qel2.res", "qel2.res");
    ASSERT_EQ(InitResources(), kResourceOk);
    ClearBaseUnitValues();
    LoadBaseUnitValues();
    EXPECT_TRUE(HaveBaseUnitValues());
    CloseResources();
}

struct ProgramEnded {
    int code;
};

TEST(BaseValuesResource, MissingResourceEndsWithTheMalformedDataExit) {
    ScratchDir scratch;
    ClearBaseUnitValues();
    sysSetExitHook([](int code) { throw ProgramEnded{code}; });
    try {
        LoadBaseUnitValues();  // no resource file is open: ATTRIBS is missing
        ADD_FAILURE() << "no fatal exit";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 10);
    }
    sysSetExitHook(nullptr);
    EXPECT_FALSE(HaveBaseUnitValues());
}

}  // namespace
