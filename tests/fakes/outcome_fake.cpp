// The game-over sequence, the mission rules and the victory message that the objectives call,
// for test programs that take the objectives without the rest of the game session: the game
// is left, every unit counts and the victory type decides.
#include "multiplayer/placeholders.h"
#include "session/objectives.h"
#include "session/placeholders.h"
#include "world/gamestate.h"

int16_t gMissionNumber = 0;

void ShowGameOver(int32_t) { gGameState = kGameStateLeaving; }
bool CampaignUnitRule(UNITINFO*, bool) { return false; }
void CampaignUnitEvent(int, UNITINFO*, UNITINFO*, int) {}
int32_t EvaluateCampaignMission(int32_t turn) { return EvaluateVictoryType(turn); }
void ResetCampaignObjectives() {}
bool ScenarioUnitRule(UNITINFO*, bool) { return false; }
void ScenarioUnitEvent(int, UNITINFO*, UNITINFO*, int) {}
int32_t EvaluateScenarioMission(int32_t turn) { return EvaluateVictoryType(turn); }
void RMT_SendSimpleMessage(int, int, int) {}
