/** @file connectart.h The serial and modem connect menus' pictures of the default data set:
 *  the whole-screen background with the title box, the three mode pages laid over it (serial,
 *  modem host, modem join) with seats under their buttons and value labels, the list panel
 *  with its title strip and ten rows, and the menus' buttons. No text on any face: the game
 *  draws captions, labels and rows. Deterministic; used by the data-set generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

void gamedataAddConnectArt(ResourceFileWriter& writer, const Bytes& palette);

/** Every picture and image id the module adds (tests check each is in the file). */
const int* ConnectArtIds(int* count);
