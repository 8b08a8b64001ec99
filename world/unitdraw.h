/** @file unitdraw.h Unit names and marks, the training level, and the frame-by-frame
 *  changes that only the drawing sees (damage smoke and burning out, the turret spin).
 *  The names, the training level and the animation steps are UNITINFO methods (unit.h);
 *  the interface panels, the computer player and the per-unit step call them. Main thread
 *  only. */
#pragma once
#include <cstdint>
#include <string>

class UNITINFO;

/** The Roman numeral of a mark (1 to 3999); empty for 0 or less. */
std::string RomanNumeral(int value);
/** The unit's upgrade mark: 1 plus one per 20 percentage points its base values stand above
 *  the alien catalogue's base values of its type, summed over the upgradeable attributes
 *  that are above 0 in both. */
int16_t UnitUpgradeMark(const UNITINFO& unit);
