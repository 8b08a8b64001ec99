// Least forms of the control-panel operations the spy cam calls (see placeholders.h); the
// control-panel work replaces each body with the panel's own operation.
#include "ui/placeholders.h"

void SetPanelButtonPressed(int, bool) {}       // will store and show the button's pressed state
void SetPanelButtonEnabled(int, bool) {}       // will enable or disable the button
void CreatePanelButton(int) {}                 // will create the row's button
void ShowSpyCamControls(bool) {}               // will add or remove the spy-cam controls
void RefillViewBackdrop() {}                   // will refill the view backdrop from the panel picture
void DrawSpyCamZoomKnob(int) {}                // will draw the spy cam's zoom knob

bool gMessagePopupShown = false;              // will be set while a popup is shown
void DrawMessagePopup() {}                     // will darken the popup rectangle and draw its lines
