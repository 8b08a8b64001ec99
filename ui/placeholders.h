/** @file placeholders.h User-interface operations that the game session calls and that have
 *  no header of their own yet (the control panel's and the message box's work completes
 *  them); ui/placeholders.cpp holds their least forms. Main thread. */
#pragma once
#include <cstdint>

/** Writes a text into a control-panel info field (3 the turn number, 4 the turn time). */
void DrawPanelInfoText(int field, const char* text, uint32_t colour, int font);
/** The End Turn toggle of the team shown released or pressed. */
void PressPanelToggle(int team, bool pressed);
/** Shows or hides the control panel. */
void ShowControlPanel(bool shown);
/** Hides every panel window. */
void HideAllPanelWindows();
/** Releases the control panel's pictures and buttons at the end of a game. */
void ReleaseControlPanel();
/** Copies the 112 x 112 minimap image into panel window 12 and shows it. */
void ShowMinimapInPanel();
/** Disables the control panel's unit-name button and closes its entry field. */
void DisableUnitNameButton();

/** Enables the control panel's unit-name button. */
void EnableUnitNameButton();
