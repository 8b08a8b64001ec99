/** @file filesmenu.h Leaving, saving and loading from the game screen: the Files menu (the
 *  save and load menu), the quick save and quick load of the slot used last (Alt+S, Alt+L),
 *  and the question before leaving (resigning in a network game). Before a full-screen menu
 *  the game screen drops every pending interaction (drag, menus, the unit being placed).
 *  The game input and the interface's menus call them. Main thread. */
#pragma once

/** The Files menu's branches as the input asks for them: the menu, quick save, quick load. */
constexpr int kFilesMenu = 0;
constexpr int kFilesQuickSave = 1;
constexpr int kFilesQuickLoad = 2;

/** One of the branches above. */
void OpenFilesMenu(int branch);
/** Alt+S (save) and Alt+L: to the slot used last after a question, or the menu when no slot
 *  was used yet. */
void QuickSaveOrLoad(bool save);
/** Asks to leave the game (kind 1: over a full-screen menu); true when confirmed: the game
 *  ends (state 3) or, in a network game, the local team resigns while a turn is in play. */
bool ConfirmQuitGame(int kind);
