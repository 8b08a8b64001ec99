#include <gtest/gtest.h>

#include <algorithm>

#include "tools/gamesounds/gamesounds.h"

namespace {

// The effects and selection voices the game screen plays are in the data set: the button
// and refusal effects, the status screen's, the unit keys', and the selection voices; 2058
// and 2072, the bounds of the voices stopped on a selection, mark voice groups and have no
// sound of their own.
TEST(GameScreenSounds, TheInputsEffectsAndVoicesAreInTheDataSet) {
    const std::vector<int> ids = gamesoundsSoundIds();
    const std::vector<int> wanted = {3231, 3238, 3240, 3265, 2060, 2061, 2062, 2063, 2065,
                                     2066, 2067, 2068, 2069, 2070, 2071, 2103};
    for (int id : wanted) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), id));
    }
}

}  // namespace
