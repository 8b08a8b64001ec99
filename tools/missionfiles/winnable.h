/** @file winnable.h Whether a loaded mission can be won with the forces it gives the player:
 *  from the mission's rule, what the player's units must do (destroy the units that count,
 *  bring listed units into their area, build, board, disable or capture), and whether some
 *  unit of the player's team can do each part: a weapon that hits the target and a way over
 *  the map (the squares its movement reaches from where it stands) to within range of it, a
 *  way to the area, a builder, an Infiltrator or a transport. Run by the mission-file check
 *  on the game the file loaded into. Main thread. */
#pragma once
#include <string>
#include <vector>

/** Checks the loaded campaign (type 2) or scenario mission; each part no unit can do is
 *  added to problems under the file's name. True when every part can be done. */
bool CheckMissionCanBeWon(int number, int type, const std::string& name, std::vector<std::string>* problems);
