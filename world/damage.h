/** @file damage.h What changes a unit's fighting values or takes them away: experience and
 *  the attributes it gives, the team-coverage bonuses, one hit with its weapon kind, spread
 *  and shields, the outcome of a hit (survival or destruction, with its statistics, notices,
 *  messages and explosion), the smoke overlay, stasis and infection, a missile's impact and
 *  carried flags. The members are declared on UNITINFO (unit.h); firing, mines, burning
 *  trees and the network receiver call them during the game steps. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Unit types named by the hit rules. */

/** Infection clock at infection, and the interface voice of an infection. */
constexpr int16_t kInfectionTicks = 2560;
constexpr int16_t kInfectionVoice = 2112;

/** 0 with no experience, else the integer square root of `experience` / 10. */
int16_t GetExperienceLevel(const UNITINFO* unit);
/** The integer square root, truncated (0 for values below 1). */
int32_t IntegerSquareRoot(int32_t value);
/** a modulo 8, never negative. */
inline int Mod8(int a) { return ((a % 8) + 8) % 8; }
