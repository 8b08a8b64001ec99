/** @file wildlife.h The scenery of a new world that belongs to no player: trees on fertile
 *  land, single and in wandering forest strokes, and groups of wild creatures (Eenok herds,
 *  Knib broods, Hopper Seals and, on snow worlds, Snow Devils), all of the alien slot. The
 *  game start calls PlantTrees and then, with the alien life setting as the level,
 *  PlaceAlienCreatures after the deposits, flags and starting bases, outside network games
 *  only. Draws come from the world's generator in a fixed order. Main thread only. */
#pragma once
#include <cstdint>

class MapByteGrid;

/** Scenery unit types. */

/** The most fertile a square can be. */
constexpr int16_t kMaxFertility = 100;

/** How well trees grow on the square, from its minimap colour (RGB565): green scores high,
 *  blue, red and bright low; at most 100, possibly negative. */
int16_t TreeFertility(int x, int y);
/** Marks the square for a tree with a chance from the stroke factor and its fertility,
 *  unless it is off the map, marked already, holds a selectable unit or carries no trees. */
void MarkTreeSquare(MapByteGrid& grid, int x, int y, int16_t factor);
/** Marks the squares that start trees (one in a hundred fertile ones, some of them with a
 *  forest stroke), then creates a Tree on each marked square. */
void PlantTrees();
/** All creature groups of the level (1 or 2; anything else places nothing). */
void PlaceAlienCreatures(int level);
/** One group of the type and size at the first square from (x0, y0) onwards, column by
 *  column with wrap-around, that passes the group test; nothing when none does. */
void PlaceCreatureGroup(int x0, int y0, int32_t unitType, int size);
