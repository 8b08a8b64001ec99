/** @file power.h Power and mines: the team power totals kept in step with the units that
 *  produce or need power (UNITINFO::addToTeamPower and removeFromTeamPower), the check that
 *  lets a consumer run with its warnings to the local player (checkPower), switching
 *  buildings on and off (powerUp, powerDown), and Minelayers laying and lifting mines for
 *  one unit of material each. Also the small economy helpers that building and mining
 *  share. Called from the order machine and the build code. Main thread only. */
#pragma once
#include <cstdint>

class Complex;
class UNITINFO;

/** Unit types of this module. */

/** The warnings of a failed power check (spaces as the player sees them). */
extern const char* const kMorePowerNeededText;
extern const char* const kPlantsNeedMaterialText;
/** The interface voice of a failed power check. */
constexpr int16_t kPowerShortVoice = 2124;

/** The team's Complex, or null for a slot without a catalogue. */
Complex* TeamComplex(int team);
/** The power-short and material-short flags and the committed build spending of a
 *  Complex: the build spending in flight that has no saved form of its own. */
uint8_t& PowerShortFlag(Complex& complex);
uint8_t& MaterialShortFlag(Complex& complex);
int16_t& CommittedBuildSpending(Complex& complex);
/** A 16-bit value raised by delta, held within the 16-bit range. */
int16_t AddClamped16(int16_t value, int32_t delta);
/** Unit status bits that put a unit out of action: disabled, frozen, and 0x2000. */
bool IsUnitInactive(const UNITINFO* unit);
/** When the unit is the selected one, its sound for the event is played (with the byte). */
void RequestSelectedUnitSound(UNITINFO* unit, int32_t event, uint8_t flag = 0);
/** When the team is the local one, its economy display is refreshed. */
void RefreshLocalEconomy(int team);
/** The power value of a type in the team's current values (0 when unknown). */
int16_t CurrentPowerOf(int team, int32_t unitType);
