// Least forms of user-interface operations the game session reaches before their owners
// build them: each does what a single-player game needs, and the owner replaces it.
#include "ui/placeholders.h"
#include "world/unitvalues.h"

#include <cstdint>

#include "ui/controlpanel.h"
#include "world/gamestate.h"
#include "world/neighbours.h"

// The control panel's info field and End Turn toggle (the local team's), through the panel.
void DrawPanelInfoText(int field, const char* text, uint32_t colour, int font) {
    gControlPanel.drawInfoText(field, text, Pixel(colour), font);
}
void PressPanelToggle(int team, bool pressed) {
    if (team == gLocalTeam) PressPanelToggle(pressed);
}
// Shows or hides the panel once it has windows.
void ShowControlPanel(bool) {}
// The panel's windows hidden, and its pictures and buttons released, through the panel.
void HideAllPanelWindows() { gControlPanel.hideAll(); }
void ReleaseControlPanel() { gControlPanel.release(); }
// Disables and enables the unit-name button once the panel has it.
void DisableUnitNameButton() {}
void EnableUnitNameButton() {}
// Shows the minimap in its panel window once the panel has its windows.
void ShowMinimapInPanel() {}

// What the game world asks of the interface before the message box, the message logs, the
// build menus and the map view's projection exist.
#include "core/settings.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"


