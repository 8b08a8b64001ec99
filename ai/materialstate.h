/** @file materialstate.h The figures a base manager plans its mining by: how many mining
 *  structures it aims at against the strongest local human team, how much material it keeps
 *  back, and whether the base is short of material. Pure arithmetic; main thread. */
#pragma once
#include <cstdint>

/** The mining structures a base aims at when the strongest local human team has e of them,
 *  scaled by the opponent setting (0 to 5; others as the nearest end). */
int32_t MiningTarget(int opponent, int32_t e);

/** The material kept back: 5 when the demand is within the production, else 20 per unit of
 *  demand beyond it plus 5; never above the capacity. */
int32_t MaterialThreshold(int32_t demand, int32_t production, int32_t capacity);

/** What the short-of-material test reads. */
struct MaterialFigures {
    int32_t wanted = 0;           ///< material the producers want per turn
    int32_t production = 0;       ///< material produced per turn
    int32_t plannedRaw = 0;       ///< known raw material under planned mines
    int32_t storage = 0;          ///< material stored (in 1/25600 units)
    int32_t plantPower = 0;       ///< the team's current power of a Power Plant
    int32_t powerConsumption = 0; ///< the complex's power consumption
};

/** Whether the base is short: it wants more than it produces, mines and holds, or what it
 *  produces and mines, less a Power Plant's share, does not feed its power consumption. */
bool IsMaterialShort(const MaterialFigures& figures);
