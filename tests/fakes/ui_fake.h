/** @file ui_fake.h Test fake of the user-interface operations that the team and catalogue
 *  code calls: the build menus, the cargo menu and the status screen are recorded. */
#pragma once
#include <functional>
#include <string>
#include <vector>


#include <string>
#include <vector>


/** The unit information calls, as short lines ("unitinfo <id>"). */
extern std::vector<std::string> gFakeUiCalls;
