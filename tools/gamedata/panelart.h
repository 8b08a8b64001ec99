/** @file panelart.h The interface pictures of the default data set: the dialog frame and
 *  its button frames and buttons, the chat menu with its team toggles and buttons, the
 *  control panel's pictures for the seven screen layouts
 *  (drawn to the layout table the game reads), the game-screen background, the panel's
 *  button pairs sized to their regions, the team-slot buttons, the decorations, the slider
 *  knobs, the menu screens' water masks, and the unit menus (the side menus, the
 *  Factory Menu, the action buttons, the Unit Status Screen, the values icons and arrows). No text on any face: the game draws captions.
 *  Deterministic; used by the data-set generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

/** Adds every interface picture in palette 0 (the palette bytes for the full-screen ones). */
void gamedataAddPanelArt(ResourceFileWriter& writer, const Bytes& palette);
