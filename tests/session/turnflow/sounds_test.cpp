#include <gtest/gtest.h>

#include <algorithm>

#include "tools/gamesounds/gamesounds.h"

namespace {

// The voices, effects and music the turn flow plays are in the data set: the new-unit
// voices, the alerts' voices, the display toggles' effects and the in-game music tracks.
TEST(TurnFlowSounds, TheVoicesEffectsAndMusicAreInTheDataSet) {
    const std::vector<int> ids = gamesoundsSoundIds();
    const std::vector<int> wanted = {2104, 2105, 2088, 2111, 2122, 2085, 2086, 2078, 2080, 2073, 2074, 2075,
                                     3277, 3278, 3279, 3280, 3281, 3282, 3283, 3284};
    for (int id : wanted) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), id));
    }
    const std::vector<GameMusicFile> music = gamesoundsMusicFiles();
    for (int id = 3194; id <= 3209; ++id) {
        if (id > 3200 && id < 3204) continue;  // not in-game music
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::any_of(music.begin(), music.end(), [id](const GameMusicFile& f) { return f.resourceId == id; }));
    }
}

}  // namespace
