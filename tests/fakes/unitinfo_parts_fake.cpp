// The unit information window, recorded among the session parts' calls ("unitinfo"). An
// object of its own, so that a program with the real window takes that one.
#include "tests/fakes/sessionparts_fake.h"
#include "ui/sessionlinks.h"

void ShowUnitInfo(UNITINFO*) { gFakePartsCalls.push_back("unitinfo"); }
// The interface's tests open no rename field: nothing to close.
void CloseUnitRename() {}
