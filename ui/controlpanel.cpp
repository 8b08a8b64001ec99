// The control panel in its least form: the current layout and the panel windows' regions.
// The control-panel work replaces GetPanelWindowRegion's body with the panel windows' own
// records once they exist.
#include "ui/controlpanel.h"

#include "ui/gamescreen.h"

ControlPanel gControlPanel;

const int kPanelWindowRegions[kPanelWindowCount] = {75, 76, 77, 78, 79, 80, 81, 82, 7, 8, 17, 19, 32, 21};

DrawTarget* GetPanelWindowRegion(int n) {
    if (n < 0 || n >= kPanelWindowCount) return nullptr;
    return GetLayoutRegion(kPanelWindowRegions[n]);
}

// No panel button exists in this form: only the flag changes.
bool ControlPanel::enableButtons() { return false; }
bool ControlPanel::disableButtons() {
    if (!buttonsEnabled) return false;
    buttonsEnabled = 0;
    return true;
}
