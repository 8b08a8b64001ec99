/** @file ui_fake.h Test fake of the user-interface operations that the team and catalogue
 *  code calls: the build menus, the cargo menu and the status screen are recorded. */
#pragma once
#include <functional>
#include <string>
#include <vector>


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
/** How often a unit-type selector redrew its rows, and the types whose values panel was
 *  drawn. */
extern int gFakeSelectorDraws;
extern std::vector<int32_t> gFakeStatsDrawn;
