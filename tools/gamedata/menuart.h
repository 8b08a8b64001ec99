/** @file menuart.h The front-end menus' pictures of the default data set: the main menu's and
 *  the new-game menu's backgrounds (with seats under their buttons, the title box and the
 *  water pools the ripples run in), the menu buttons sized to their rows, the default button
 *  pairs and the small icons of the unit status panel with their empty forms (the credits'
 *  eight pictures are the clan portraits, gamesetupart.h). No text on any face: the game draws
 *  captions. Deterministic; used by the data-set generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

/** Adds the menus' pictures and the status icons in palette 0 (the palette bytes for the
 *  full-screen and credits pictures). */
void gamedataAddMenuArt(ResourceFileWriter& writer, const Bytes& palette);

/** Size of the status panel's icons. */
constexpr int kStatusIconWidth = 6;
constexpr int kStatusIconHeight = 8;
