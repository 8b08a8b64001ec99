/** @file benchworld.h The game world set-up that the world benchmarks share: unit types,
 *  base values from the game's data texts and the default settings, and a set of computer
 *  teams with their catalogues on an empty square map. Main thread, once per program. */
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "ai/planner.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"

/** The unit types, their base values read from the data folder and the default settings. */
inline void LoadBenchUnitTypes() {
    for (int type = 0; type < kUnitTypeCount; ++type) gUnitTypes[type] = gUnitTypeTemplates[type];
    std::ifstream in(QEL2_DATA_DIR "/attribs.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string attribs = text.str();
    LoadBaseUnitValuesText(attribs.data(), attribs.size());
    InitCatalogueFlagWords();
    const std::string defaults = DefaultSettingsText();
    gSettings.loadText(defaults.data(), defaults.size());
}

/** Fresh team records, every slot's catalogue at its base values, the first `computerTeams`
 *  slots computer teams. */
inline void ResetBenchTeams(int computerTeams) {
    ResetTeams();
    for (int team = 0; team < kTeamSlotCount; ++team) {
        UnitCatalogue& catalogue = *gTeams[team].catalogue;
        ReadBaseUnitValues(catalogue);
        for (int type = 0; type < kUnitTypeCount; ++type) catalogue.setCurrentValues(type, catalogue.baseValues(type));
    }
    for (int team = 0; team < computerTeams; ++team) gTeams[team].kind = kTeamComputer;
}

/** ResetBenchTeams on an empty side x side map with its unit indexes. */
inline void SetUpBenchComputerTeams(int computerTeams, int16_t side) {
    ResetBenchTeams(computerTeams);
    SetMapSize(side, side);
    gUnitsBySquare.init(UnitSquareIndex::kDefaultBucketCount);
    gUnitsById.init(UnitSquareIndex::kDefaultBucketCount);
}

/** SetUpBenchComputerTeams with every computer team's planner hostile to every other slot. */
inline void SetUpBenchHostileComputerTeams(int computerTeams, int16_t side) {
    SetUpBenchComputerTeams(computerTeams, side);
    for (int team = 0; team < computerTeams; ++team) {
        for (int other = 0; other < kTeamSlotCount; ++other) gComputerPlayers[team].hostileTo[other] = other != team;
    }
}
