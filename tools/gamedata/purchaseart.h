/** @file purchaseart.h The pictures of the purchase menu and the two settings dialogs in the
 *  default data set: their backgrounds (seats under the lists, the picture and values
 *  panels, slider grooves and fields), their buttons and arrows, the credit bar, the
 *  switches and step buttons and the slider knob. No text on any face: the game draws
 *  captions. Deterministic; used by the data-set generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

/** Adds the pictures in palette 0 (the palette bytes for the full-screen ones). */
void gamedataAddPurchaseArt(ResourceFileWriter& writer, const Bytes& palette);
