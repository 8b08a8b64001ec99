/** @file gamesetupart.h The pictures of the game set-up menus in the default data set: the
 *  options menu's, team set-up page's, clan pages' and world page's backgrounds, their
 *  buttons, toggles, tabs and page arrows, the clan emblems and logos, the clan portraits
 *  (which the credits show as their 4 x 2 grid), and the world's two pictures. Team names,
 *  clan numbers, the alien faction's name and the world's name are lettered into the
 *  pictures; captions on buttons are drawn by the game. Deterministic; used by the data-set
 *  generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

/** Adds the pictures in palette 0 (the palette bytes for the full-screen ones). */
void gamedataAddGameSetupArt(ResourceFileWriter& writer, const Bytes& palette);

/** Where the clan portraits stand on the clan page (their pictures' own position). */
constexpr int kClanPortraitX = 440;
constexpr int kClanPortraitY = 92;
