/** @file missionfiles.h Builder of the default data set's mission files: the campaign
 *  missions "save%i.cam" (11-19, 21-29, 31-39, 41-49) and the scenarios "save%i.sce" (3-23),
 *  each a game written with the engine's own SaveGame on world 0 with a local and an enemy
 *  team and the units its mission rule names, and their briefings "descr%i.cam" and
 *  "descr%i.sce"; and the two multiplayer scenarios "save%i.mps" (two and three teams, each
 *  with a Mining Station, Tanks and a Constructor) with their descriptions "descr%i.mps". The
 *  check loads every file back, runs the start pass and holds it against the mission rule
 *  table (a multiplayer scenario: it loads with its teams). Both run inside the game library, started headless, with the
 *  game folder as the working directory. */
#pragma once
#include <string>
#include <vector>

/** The campaign mission numbers that have files, the scenario numbers, and the numbers of
 *  the multiplayer scenarios "save%i.mps" with their descriptions "descr%i.mps". */
std::vector<int> CampaignMissionNumbers();
std::vector<int> ScenarioMissionNumbers();
std::vector<int> MultiplayerScenarioNumbers();

/** Writes every mission file and briefing into the working directory; false on a failed
 *  write (the problem is added to problems). */
bool WriteMissionFiles(std::vector<std::string>* problems);
/** Loads each mission file and checks it: its area inside the map, the lists that its rule
 *  reads by their first unit not empty, the mission neither won nor lost at turn 1, and its
 *  goal within reach of the player's forces (winnable.h). True when every file passes; each
 *  failure is added to problems. */
bool CheckMissionFiles(std::vector<std::string>* problems);
