/*
 * Defines the shared list of interface call lines; no function here adds to it.
 */
#include "tests/fakes/ui_fake.h"

#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/teams.h"



#include "core/settings.h"
#include "core/smartobject.h"
#include "world/unitvalues.h"







std::vector<std::string> gFakeUiCalls;


