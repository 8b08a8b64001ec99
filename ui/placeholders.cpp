// Least forms of the control-panel operations the spy cam calls (see placeholders.h); the
// control-panel work replaces each body with the panel's own operation. They are weak, so
// that a real definition replaces them at link time without a clash.
#include "ui/placeholders.h"

[[gnu::weak]] void SetPanelButtonPressed(int, bool) {}       // will store and show the button's pressed state
[[gnu::weak]] void SetPanelButtonEnabled(int, bool) {}       // will enable or disable the button
[[gnu::weak]] void CreatePanelButton(int) {}                 // will create the row's button
[[gnu::weak]] void ShowSpyCamControls(bool) {}               // will add or remove the spy-cam controls
[[gnu::weak]] void RefillViewBackdrop() {}                   // will refill the view backdrop from the panel picture
[[gnu::weak]] void DrawSpyCamZoomKnob(int) {}                // will draw the spy cam's zoom knob

[[gnu::weak]] bool gMessagePopupShown = false;              // will be set while a popup is shown
[[gnu::weak]] void DrawMessagePopup() {}                     // will darken the popup rectangle and draw its lines
