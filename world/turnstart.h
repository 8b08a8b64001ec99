/** @file turnstart.h The unit's turn start and its timed conditions: shots and speed come
 *  back, and the clocks of stasis, disabling (and the out-of-action time of an upgrade),
 *  infection with the hatching of spawns, and a Gas Cloud's age advance by a turn's 1280
 *  ticks. UNITINFO::beginTurn runs for each unit at the start of its team's turn in the turn
 *  modes (the game session calls it); in real-time play the step driver advances the same
 *  clocks (UNITINFO::freezeStep, disableStep, infectionStep, dissipateStep in unit.h) by the
 *  game speed every step. Main thread only. */
#pragma once
#include <cstdint>

/** A Gas Cloud's stages last this many ticks. */
constexpr int16_t kGasCloudStageTicks = 1280;
/** The last stage of a Gas Cloud, after which it is gone. */
constexpr uint8_t kGasCloudLastStage = 3;
/** Mission rules of disabled units (missionFlags). */
constexpr int32_t kMissionRecoverBesideFriend = 0x100;
constexpr int32_t kMissionNeverRecover = 0x200;
