/** @file setupviewart.h The pictures of the set-up menus' views and of the file chooser in the
 *  default data set: the Join Game Menu's list background, its scroll track and thumb; the
 *  chooser's background (the ten rows, the description panel, seats under its buttons) and
 *  its page, description and Cancel and Start buttons. No text on any face: the game draws
 *  captions; the arrows are shapes. Deterministic; used by the data-set generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

void gamedataAddSetupViewArt(ResourceFileWriter& writer, const Bytes& palette);

/** Every picture and image id the module adds (tests check each is in the file). */
const int* SetupViewArtIds(int* count);
