/*
 * Covers both outcomes of loading the base unit values: with the resource file open they are
 * present afterwards, and with none open the load ends in a fatal exit. Both tests clear the
 * values first, so what they find can only come from their own load.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/resources.h"
#include "tests/support/exitcatch.h"
#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"
#include "world/unitcatalogue.h"

namespace {

TEST(BaseValuesResource, LoadFromTheGeneratedResourceFile) {
    ScratchDir scratch;
    std::filesystem::copy_file(std::filesystem::path(testPath("QEL2_TEST_GAME_DIR")) / "qel2.res", "qel2.res");
    ASSERT_EQ(InitResources(), kResourceOk);
    ClearBaseUnitValues();
    LoadBaseUnitValues();
    EXPECT_TRUE(HaveBaseUnitValues());
    CloseResources();
}

TEST(BaseValuesResource, MissingResourceEndsWithTheMalformedDataExit) {
    ScratchDir scratch;
    ClearBaseUnitValues();
    // The catcher has to exist before the load, because the fatal exit is expected to arrive below
    // as a ProgramExit.
    ExitCatcher exits;
    try {
        LoadBaseUnitValues();  // no resource file is open: ATTRIBS is missing
        ADD_FAILURE() << "no fatal exit";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 10);
    }
    EXPECT_FALSE(HaveBaseUnitValues());
}

}  // namespace
