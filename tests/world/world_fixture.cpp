#include "tests/world/world_fixture.h"

#include <fstream>
#include <sstream>

#include "core/ticks.h"
#include "tests/support/testpaths.h"

#include "ai/taskmanager.h"
#include "world/mapstate.h"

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
}

void WorldTest::TearDown() {
    gSelectedUnit.release();
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits,
                            &gDrawOrderUnits, &gUnitEvents}) {
        list->clear();
    }
    gUnitsBySquare.clear();
    gUnitsById.clear();
    gTaskManager.clear();
}

void WorldTest::buildPlainCatalogue(int team) {
    UnitCatalogue& catalogue = *gTeams[team].catalogue;
    ReadBaseUnitValues(catalogue);
    for (int type = 0; type < kUnitTypeCount; ++type) catalogue.setCurrentValues(type, catalogue.baseValues(type));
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
