/** @file campaignart.h The pictures of the campaign, briefing and save/load menus in the
 *  default data set: their backgrounds (3443, 3444, 3423) with the boxes the menus write in,
 *  the campaign tabs, the briefing's and the campaign list's buttons, the save/load menu's
 *  buttons and page arrows, its ten slot pictures (up and down) and the four anchors that
 *  place a slot's texts. The game draws the captions it has; the tabs it leaves bare carry
 *  their names in a small block lettering. Deterministic; used by the data-set generator. */
#pragma once
#include "tools/resourcewriter/resourcewriter.h"

/** Adds the pictures in palette 0 (the palette bytes for the full-screen pictures). */
void gamedataAddCampaignArt(ResourceFileWriter& writer, const Bytes& palette);

/** A slot picture's size. */
constexpr int kSaveSlotPictureWidth = 232;
constexpr int kSaveSlotPictureHeight = 76;
