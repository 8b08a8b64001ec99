/** @file worldart.h The default data set's share of the world loader: the name of world 0's
 *  file (text resource 3635), the loading picture (3342), the load bar's window (3377) and
 *  its track and fill images (1611, 1614), drawn in code in the game's palette. Called by the
 *  generator of "qel2.res" (gamedata.h); deterministic. */
#pragma once
#include "tools/artcanvas/artcanvas.h"
#include "tools/resourcewriter/resourcewriter.h"

/** Adds the world loader's resources; the palette is the game's (palette 0). */
void gamedataAddWorldResources(ResourceFileWriter& writer, const Bytes& palette);

/** World 0's map from its minimap, scaled into a side x side square at (x, y) of the
 *  picture with a dark rim (the loading picture and the world page's pictures). */
void gamedataDrawWorldMap(Picture& p, int x, int y, int side);

/** Sizes of the generated pictures. */
constexpr int kLoadBarWindowWidth = 160;
constexpr int kLoadBarWindowHeight = 190;
constexpr int kLoadBarImageWidth = 130;
constexpr int kLoadBarImageHeight = 20;
