#include "tests/fakes/endturn_fake.h"

#include "ai/aifrontend.h"

std::vector<int> gFakeEndedTurns;

int EndTurn(int team) {
    gFakeEndedTurns.push_back(team);
    return 1;
}
