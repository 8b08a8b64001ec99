/** @file unitgroups_fake.h Test fake of the game screen's number-key groups, selection pause
 *  and release of held units, which the game world calls: each call counted. */
#pragma once

/** Groups dropped from the number-key slots, selection pauses ended, units released at
 *  squares. */
extern int gFakeHotkeyClears;
extern int gFakeSelectionPauseEnds;
extern int gFakeUnitReleases;
