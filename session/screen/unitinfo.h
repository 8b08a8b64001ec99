/** @file unitinfo.h The control panel's unit information window (panel window 8): the
 *  selected unit's picture, its name and a line about its rank or bonuses, and the field
 *  over the name in which the player renames the unit. The selection shows the window
 *  (ShowUnitInfo, declared for the interface in ui/sessionlinks.h); the name strip opens the
 *  field (StartUnitRename) and the game input finishes it (FinishUnitRename). Main thread. */
#pragma once
#include <cstdint>

#include "core/strings.h"
#include "ui/imagebuffer.h"
#include "ui/sessionlinks.h"
#include "ui/textentry.h"

class UNITINFO;

/** The panel window showing the unit. */
constexpr int kUnitInfoWindow = 8;
/** The font of the name and the rank line. */
constexpr int kUnitInfoFont = 2;

/** The rank ("Rookie" ... "Elite", " (+level)"), a Spawn's nest count or "Command Bonus";
 *  empty for a unit with neither. */
SharedString UnitRankText(const UNITINFO* unit);
/** The open rename field, or null. */
TextEntryField* UnitRenameField();
/** Takes a key of the game input: the rename field finished on Enter (the unit renamed,
 *  told to the other players in a network game) or Esc (nothing changes), then closed and
 *  the window redrawn. */
void FinishUnitRename(int32_t key);
/** The lower half of the window as last drawn (kept for the unit status panel); null before
 *  the first. */
const ImageBuffer* UnitInfoLowerHalf();
