#include "tests/world/world_fixture.h"

#include <fstream>
#include <sstream>

#include "core/ticks.h"
#include "tests/support/testpaths.h"

#include "ai/aifrontend.h"
#include "ai/taskmanager.h"
#include "core/localrandom.h"
#include "session/rules/objectives.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/worldrandom.h"

std::string DefaultAttribsText() {
    std::ifstream in(std::string(testPath("QEL2_DATA_DIR")) + "/attribs.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WorldTest::SetUp() {
    for (int type = 0; type < kUnitTypeCount; ++type) gUnitTypes[type] = gUnitTypeTemplates[type];
    const std::string text = DefaultAttribsText();
    ASSERT_FALSE(text.empty());
    BaseValuesResult result = LoadBaseUnitValuesText(text.data(), text.size());
    ASSERT_TRUE(result.ok) << result.error;
    InitCatalogueFlagWords();
    ResetTeams();
    gTeams[0].kind = kTeamLocalHuman;
    gTeams[1].kind = kTeamComputer;
    for (int team = 0; team < kTeamSlotCount; ++team) buildPlainCatalogue(team);
    gPlayMode = kPlayTurnBased;
    gGameState = kGameStateTurnInPlay;
    // Both random streams as a fresh program has them, so that no earlier test's draws
    // steer this one's.
    SeedWorldRandom(0);
    SeedLocalRandom(1);
    // No game's objectives or outcome yet, and the map seen only as the teams see it.
    ResetObjectives();
    ResetOutcome();
    gObjectivesChanged = 0;
    gAllSquaresVisible = 0;
}

void WorldTest::TearDown() {
    gSelectedUnit.release();
    // Queued work holds units: the computer players' tasks, path requests. Then each unit
    // drops its links to others, so that emptying the lists frees every unit a test made.
    ResetComputerPlayers();
    ClearPathRequests();
    SmartList* const lists[] = {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits,
                                &gDrawOrderUnits, &gBuildMarkers, &gFireQueue, &gFollowedEnemyUnits};
    for (SmartList* list : lists) ReleaseUnitLinks(*list);
    for (SmartList* list : lists) ClearUnitList(*list);
    gUnitEvents.clear();
    for (IndexedList& movers : gReactionMovers) movers.clear();
    for (SmartPointer& engager : gPendingEngagers) engager.release();
    gPlacementUnit.release();
    gUnitsBySquare.clear();
    gUnitsById.clear();
    gTaskManager.clear();
}

void WorldTest::buildPlainCatalogue(int team) {
    UnitCatalogue& catalogue = *gTeams[team].catalogue;
    ReadBaseUnitValues(catalogue);
    for (int type = 0; type < kUnitTypeCount; ++type) catalogue.setCurrentValues(type, catalogue.baseValues(type));
    catalogue.gold = 0;  // the catalogues outlive the team records that ResetTeams puts back
}

void DrainComputerPlayers() {
    for (int slice = 0; slice < kDrainSliceLimit; ++slice) {
        if (gTaskManager.urgentQueue.count() + gTaskManager.normalQueue.count() == 0) return;
        gFrameStartTick = GetTicks();
        ComputerPlayersTick();
    }
}

int WorldTest::listedCount(const UNITINFO* unit) {
    int count = 0;
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits,
                                  &gDrawOrderUnits}) {
        if (IsUnitInList(*list, unit)) ++count;
    }
    return count;
}
