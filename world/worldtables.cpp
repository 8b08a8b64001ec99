// The map size and the team records on their own, so that code which only reads them (the
// control panel's scroll limits and team buttons) does not link the world's unit code.
#include "world/mapstate.h"
#include "world/teams.h"

int16_t gMapWidth = 0;
int16_t gMapHeight = 0;
TeamRecord gTeams[kTeamSlotCount];
