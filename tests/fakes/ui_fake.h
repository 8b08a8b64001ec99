/** @file ui_fake.h Test fake of the user-interface operations that the team and catalogue
 *  code calls: the upgrade cost comes from a function the test installs (default: 10 gold
 *  per step, 0 for a zero base value as the real one); the build menus, the cargo menu
 *  and the status screen are recorded. */
#pragma once
#include <functional>
#include <string>
#include <vector>

struct TeamRecord;

/** The upgrade cost the fake answers (null: the default). */
extern std::function<int16_t(const TeamRecord&, int unitType, int attribute)> gFakeUpgradeCost;

#include <string>
#include <vector>


/** Whether the cargo menu is open, and how often it was refreshed and opened. */
extern bool gFakeCargoMenuOpen;
extern int gFakeCargoMenuRefreshes;
extern int gFakeCargoMenuOpens;
/** The status-screen and build-menu calls, as short lines ("status <id>",
 *  "buildmenu <id>"). */
extern std::vector<std::string> gFakeUiCalls;
/** What OpenBuildMenu answers. */
extern bool gFakeBuildMenuChoice;
/** What ConfirmSelfDestruct answers (false: the dialog is cancelled), and how often it was
 *  asked. */
extern bool gFakeSelfDestructConfirmed;
extern int gFakeSelfDestructAsked;
