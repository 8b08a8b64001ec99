/** @file unitcatalogue.h Each team slot's UnitCatalogue: per unit type the team's base and
 *  current UnitValues, its Complex and its gold reserve for upgrades. A catalogue is built
 *  at the start of a game from the unit base values ("ATTRIBS"), changed by the team's
 *  clan and improved by gold upgrades one attribute of one type at a time; units take the
 *  current values of their type. This module also resets the team records before a game
 *  and allocates their map grids. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/clans.h"
#include "core/smartobject.h"
#include "world/teams.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

class BinaryObjectReader;
class BinaryObjectWriter;

/** One team's unit values and economy. */
class UnitCatalogue {
public:
    UnitCatalogue() = default;
    UnitCatalogue(const UnitCatalogue&) = delete;
    UnitCatalogue& operator=(const UnitCatalogue&) = delete;

    /** The catalogue gets a new empty Complex (the old one is released). */
    void createComplex();
    /** Takes the totals of a network update into the complex. */
    void setComplexTotals(const ComplexTotals& totals);
    /** Writes the gold reserve, then 142 references to the base values, 142 to the current
     *  values and one to the complex; shared objects are written once. */
    void write(BinaryObjectWriter& writer) const;
    /** Reads what write wrote; an object of the wrong class is refused (the reader goes
     *  into error and the reference stays null). */
    void read(BinaryObjectReader& reader);

    UnitValues* baseValues(int type) const { return fBase[type].as<UnitValues>(); }
    UnitValues* currentValues(int type) const { return fCurrent[type].as<UnitValues>(); }
    void setBaseValues(int type, UnitValues* values) { fBase[type] = values; }
    void setCurrentValues(int type, UnitValues* values) { fCurrent[type] = values; }
    Complex* complex() const { return fComplex.as<Complex>(); }

    uint16_t flagWord = 0;     ///< ORed into the flags of the team's units
    int16_t gold = 0;          ///< gold reserve for upgrades

private:
    SmartPointer fBase[kUnitTypeCount];
    SmartPointer fCurrent[kUnitTypeCount];
    SmartPointer fComplex;
};

/** The seven catalogues, slot by slot. */
extern UnitCatalogue gUnitCatalogues[kTeamSlotCount];
/** The team bits of the catalogues' flag words: red 0x8000 ... magenta 0x400, alien 0x1. */
extern const uint16_t kTeamFlagWords[kTeamSlotCount];

/** Gives every catalogue its team's flag word (the resource start-up does this). */
void InitCatalogueFlagWords();
/** The current values of a type for a team (no reference added); null when unknown. */
UnitValues* GetUnitValues(const TeamRecord& team, int unitType);

/** What parsing the unit base values found. */
struct BaseValuesResult {
    bool ok = false;
    int dataLines = 0;        ///< data lines read
    std::string error;        ///< the located message when not ok
    std::string notes;        ///< values raised to safe minimums, one line each
};

/** The text resource of the unit base values: one line per unit type 0-141 of 15 integers
 *  (turns, build cost per turn, hits, armor, shields, attack, move-and-fire, speed, range,
 *  rounds, scan, storage, power, attack radius, experience multiplier); ';' lines and empty
 *  lines are skipped, CR is dropped, a missing column reads 0. Parses the text into the
 *  loaded base values. A line longer than 99 characters, a column that is not a decimal
 *  integer or beyond 16 bits, more than 15 columns, or fewer or more than 142 data lines
 *  refuse the whole text (the loaded values stay as they were). Values that the game
 *  divides by are raised to a safe minimum, each with a note: hits 0 becomes 1, an
 *  experience multiplier 0 becomes 10, rounds 0 of an armed type become 1. */
BaseValuesResult LoadBaseUnitValuesText(const char* text, size_t size);
/** Loads the base values from the text resource ATTRIBS. Data that is missing or refused
 *  ends the program with the malformed-data exit (10) after its message. */
void LoadBaseUnitValues();
/** Forgets the loaded base values. */
void ClearBaseUnitValues();
/** Whether base values are loaded. */
bool HaveBaseUnitValues();
/** Fills the catalogue's 142 base values with new copies of the loaded ones (null when
 *  none are loaded). */
void ReadBaseUnitValues(UnitCatalogue& catalogue);

/** Changes the values by one clan item. */
void ApplyClanModifier(UnitValues& values, int attribute, int16_t amount);
/** The "All Units" power saving: a type using more than one unit of power uses a fifth
 *  less (power - power / 5, or power + 1 when that fifth is 0). */
int16_t ReducedPowerUse(int16_t power);

/** Builds a catalogue for a clan: a new empty complex, the loaded base values, then per
 *  type a copy changed by the clan's items for the type, stored as both the base and the
 *  current values; with the clan's "All Units" key large power consumers use a fifth
 *  less. */
void BuildTeamCatalogue(UnitCatalogue& catalogue, int clan);
/** Chooses a team slot's clan (its setting; the alien slot always clan 1; a clan of 0 is
 *  replaced by a random one from 1 to 8, written back) and builds its catalogue. */
void InitTeamCatalogue(int team);

/** Resets the seven team records and gives every catalogue a new empty complex. */
void ResetTeams();
/** Allocates the coverage grids of every present team (and frees those of absent ones). */
void AllocateTeamMaps();
/** 1 below 15, 10 above 94, else (value + 5) / 10. */
int16_t GetUpgradeStep(int16_t value);
/** The step by which an upgrade raises an attribute of the given base value. */
int16_t UpgradeStepFor(int attribute, int16_t baseValue);
/** Picks the team's cheapest allowed upgrade as its chosen upgrade (or none). */
void ChooseNextUpgrade(int team);
/** Buys the team's chosen upgrades as far as its gold reaches, every gGameSpeed x 10
 *  ticks (one per call in real-time play). */
void ApplyTeamUpgrade(int team, int32_t elapsedTicks);
