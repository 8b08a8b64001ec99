/** @file placeholders.h The two control-panel writes that the game session makes through
 *  the panel: the info field's text and the team's End Turn toggle. They pass straight on to
 *  gControlPanel (ui/controlpanel.h); the session's own tests record them in their place
 *  (tests/fakes/sessionparts_fake.cpp), so they keep a file of their own. Main thread. */
#pragma once
#include <cstdint>

/** Writes a text into a control-panel info field (3 the turn number, 4 the turn time). */
void DrawPanelInfoText(int field, const char* text, uint32_t colour, int font);
/** The End Turn toggle shown released or pressed, when the team is the local one. */
void PressPanelToggle(int team, bool pressed);
