/** @file gamedata.h The generator of the default "qel2.res": palette 0, the 28 mouse
 *  cursors, the unit types' sprites, shadows, animation data, icons and pictures (unitart.h), the
 *  clan definitions and sound volumes from data/, the loading picture QLOGO, the interface
 *  pictures of the dialogs and the control panel (panelart.h), and the synthesized sounds with the texts naming the music files (tools/gamesounds). Every
 *  picture is drawn here in the game's palette. Used by the build (tools/gamedata program)
 *  and the tests; deterministic. */
#pragma once
#include <string>

#include "tools/resourcewriter/resourcewriter.h"

/** Fills a writer with the default data set; the text sources are read from dataDir.
 *  False (with a message on standard error) when a source is missing. */
bool gamedataBuildResources(ResourceFileWriter& writer, const std::string& dataDir);

/** The game's palette (palette 0 of "qel2.res"): the palette "color.pal" is built from. */
Bytes gamedataPalette();
