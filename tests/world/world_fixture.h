/** @file world_fixture.h Test fixture of the game world: the working unit-type table copied
 *  from the templates, the default unit base values loaded, the team records reset with
 *  red and green present, and every list emptied again afterwards; and the drain of the
 *  computer players' reminders through their time slice. */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"

/** The default base values text of the game's data. */
std::string DefaultAttribsText();

/** The most time slices DrainComputerPlayers runs. */
constexpr int kDrainSliceLimit = 1000;
/** Runs the computer players' time slices, each with a fresh frame start, until both
 *  reminder queues are empty (at most kDrainSliceLimit slices), so what ran does not hang on
 *  the clock. */
void DrainComputerPlayers();

class WorldTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Gives a team base and current values that are one object per type. */
    static void buildPlainCatalogue(int team);
    /** Every global list, for checks. */
    static int listedCount(const UNITINFO* unit);
};
