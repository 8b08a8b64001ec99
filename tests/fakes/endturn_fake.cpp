/*
 * Ends a turn by bookkeeping alone; a team out of range is still logged.
 */
#include "tests/fakes/endturn_fake.h"

#include "ai/aifrontend.h"
#include "world/teams.h"

std::vector<int> gFakeEndedTurns;

int EndTurn(int team) {
    gFakeEndedTurns.push_back(team);
    if (team >= 0 && team < kTeamSlotCount) gTeams[team].turn_ended = 1;
    return 1;
}
