/** @file menuart.h The front-end menus' pictures of the default data set: the main menu's and
 *  the new-game menu's backgrounds (with seats under their buttons, the title box and the
 *  water pools the ripples run in), the menu buttons sized to their rows, the default button
 *  pairs and the small icons of the unit status panel with their empty forms (the credits'
 *  eight pictures are the clan portraits, gamesetupart.h). No text on any face: the game draws
 *  captions. Deterministic; used by the data-set generator. */
#pragma once
#include "tools/artcanvas/artcanvas.h"
#include "tools/resourcewriter/resourcewriter.h"

/** Adds the menus' pictures and the status icons in palette 0 (the palette bytes for the
 *  full-screen and credits pictures). */
void gamedataAddMenuArt(ResourceFileWriter& writer, const Bytes& palette);

/** The size of a menu button image pair, by its first image. */
struct MenuButtonSize {
    int32_t image;
    int w, h;
};

/** A full-screen menu background: a steel plate with a grid of panel seams in a rust frame. */
Picture MenuSteelBackground();

/** A menu button face: a thick raised (or sunken) frame round a plate with rivets in its
 *  corners; the corner pixel is the colour key. */
Picture MenuButtonFace(int w, int h, bool down);

/** Size of the status panel's icons. */
constexpr int kStatusIconWidth = 6;
constexpr int kStatusIconHeight = 8;
