/** @file optpanel.h The options panel, the first of the installer's three panels: a
 *  translucent window over the background where the user picks an install type (with its
 *  size and description), a drive with room enough for it and a destination folder, then
 *  presses Next (the choice is checked, the folder made and the install log opened) or Exit.
 *  Its button callback and focus handlers also serve the finish panel. Main thread. */
#pragma once
#include <cstdint>

/** 0 while a panel runs, 1 to end the installer, 3 to go on. */
extern int32_t panelResult;

/** 1 (no administrator rights, no panel window, Exit) or 3 (Next accepted). */
int optionsPanel();
/** The panels' buttons: code 0 OK, 1 Next, 2 Exit; event 0 press, 1 release. */
void panelAction(int32_t code, int32_t event);
/** Focus handlers of the edit box, the buttons and the two lists. */
int editboxKeyHandler(int32_t code);
int buttonKeyHandler(int32_t code);
int typeListHandler(int32_t code);
int driveListHandler(int32_t code);
/** The four arrow buttons: 0 TypesUp, 1 TypesDn, 2 DrivesUp, 3 DrivesDn; acts on press. */
void arrowButtonPressed(int32_t code, int32_t event);
/** The type list's selection: the drive list shows that type's drives. */
void typeSelected(int32_t index);
/** Draws a type's description in the description box. */
void showDescription(int32_t index);
/** The panel text colour (default 26, 26, 26) and the highlight colour (31, 31, 11), 5-bit
 *  components. */
void setTextColor(int red, int green, int blue);
void setHighlightColor(int red, int green, int blue);
/** The product title the install log names (the [Install] Title text). */
const char* optionsProductTitle();
