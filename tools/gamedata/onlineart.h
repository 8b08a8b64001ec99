/** @file onlineart.h The online service's pictures of the default data set: the logon
 *  dialog's, the server choice's, the chat-channel screen's and the chat room's backgrounds
 *  (title plates, black wells under the fields, seats under the buttons), their buttons and
 *  arrows, the list panels and their thumbs. No text on any face: the game draws captions,
 *  labels and rows. Deterministic; used by the data-set generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

void gamedataAddOnlineArt(ResourceFileWriter& writer, const Bytes& palette);

/** Every picture and image id the module adds (tests check each is in the file). */
const int* OnlineArtIds(int* count);
