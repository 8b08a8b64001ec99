// The session's two control-panel writes, passed on to the panel.
#include "ui/placeholders.h"

#include "ui/controlpanel.h"
#include "world/gamestate.h"

void DrawPanelInfoText(int field, const char* text, uint32_t colour, int font) {
    gControlPanel.drawInfoText(field, text, Pixel(colour), font);
}

void PressPanelToggle(int team, bool pressed) {
    if (team == gLocalTeam) PressPanelToggle(pressed);
}
