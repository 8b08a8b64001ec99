/** @file benchteams.h What the benchmarks that place units set up first: the working unit-type
 *  table, the default base values from the game's data texts, the catalogue flag words and
 *  the default settings; and fresh team records whose catalogues hold the base values. */
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"

/** The unit types, base values, flag words and default settings. */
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

/** Fresh team records; every team's current values are its base values. */
inline void GiveBenchTeamsBaseValues() {
    ResetTeams();
    for (int team = 0; team < kTeamSlotCount; ++team) {
        UnitCatalogue& catalogue = *gTeams[team].catalogue;
        ReadBaseUnitValues(catalogue);
        for (int type = 0; type < kUnitTypeCount; ++type) catalogue.setCurrentValues(type, catalogue.baseValues(type));
    }
}
