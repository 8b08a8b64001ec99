/** @file saveloadmenu.h The one screen for choosing a saved game: ten numbered slots a page,
 *  ten pages; the main menu opens it to load, the game screen's Files menu with saving
 *  allowed. Main thread. */
#pragma once

/** Runs the save/load menu. Returns the slot chosen for loading (1-100), or 0 when nothing
 *  is to be loaded (Cancel or Return, Esc, Quit, a save). */
int RunSaveLoadMenu(bool saveAllowed, bool textMode);
