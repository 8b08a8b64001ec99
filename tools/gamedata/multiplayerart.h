/** @file multiplayerart.h The multiplayer menus' pictures of the default data set: the
 *  multiplayer menu's background (title box, seats under the protocol buttons), its three
 *  action pages, the protocol, action and Cancel buttons; the Host Game and Join Game menus'
 *  backgrounds (fields, slot seats, game list, chat area), their buttons, slot and clan
 *  pictures; and the set-up chat's help text. No text on any face: the game draws captions.
 *  Deterministic; used by the data-set generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

void gamedataAddMultiplayerArt(ResourceFileWriter& writer, const Bytes& palette);

/** Every picture and image id the module adds (tests check each is in the file). */
const int* MultiplayerArtIds(int* count);
