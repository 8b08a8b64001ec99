/** @file contactsheet.h The contact sheet of the default data set: every unit type's images
 *  (body with turret, in every facing or stage) at zoom 32 for two teams, then every tile of
 *  world 0, as the game's palettes show them, in one PNG for a person to look over. */
#pragma once
#include <string>

/** Writes the sheet; false when the file cannot be written. */
bool gamedataWriteContactSheet(const std::string& path);
