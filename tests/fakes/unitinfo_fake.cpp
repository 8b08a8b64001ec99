// The unit information window of the interface's tests, recorded among the session calls
// ("unitinfo <id>"). An object of its own, so that a program with the real window takes
// that one.
#include <string>

#include "tests/fakes/session_fake.h"
#include "ui/sessionlinks.h"
#include "world/unit.h"

void ShowUnitInfo(UNITINFO* unit) { gFakeSessionCalls.push_back("unitinfo " + std::to_string(unit ? unit->id : 0)); }
// The interface's tests open no rename field: nothing to close.
void CloseUnitRename() {}
