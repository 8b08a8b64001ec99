/** @file controlpanel.h The control panel, the frame of the game screen around the map view.
 *  In this least form it holds what the screen start-up and the map drawing read of it: the
 *  current screen layout, which the layout lookup uses, the view backdrop, and the regions
 *  of its panel windows. The control-panel work completes it (buttons, windows, sliders, the view
 *  backdrop). Main thread. */
#pragma once
#include <cstdint>
#include <vector>

#include "ui/drawtarget.h"

/** The game screen's one control panel. */
struct ControlPanel {
    /** The current screen layout, 0 to 6 (the region lookup reads it). Its first field. */
    int16_t layout = 0;
    /** The view backdrop: the main view's size of 16-bit pixels that the terrain is drawn
     *  into, restored under every dirty rectangle; empty until the panel fills it. */
    std::vector<Pixel> backdrop;
    int32_t backdropWidth = 0;
    int32_t backdropHeight = 0;
    /** Set when the backdrop was refilled since the last scroll: the whole view is restored. */
    bool backdropReloaded = false;
    /** Whether the panel's buttons take clicks. */
    uint8_t buttonsEnabled = 0;
    /** Turns the buttons on; false when they were on already or the panel is hidden. */
    bool enableButtons();
    /** Turns them off; false when they were off. */
    bool disableButtons();
};
extern ControlPanel gControlPanel;

/** Panel windows, and the layout region each one sits over. */
constexpr int kPanelWindowCount = 14;
constexpr int kPanelWindowSpyCam = 8;
constexpr int kPanelWindowMinimap = 12;
extern const int kPanelWindowRegions[kPanelWindowCount];

/** Panel window n's drawing target. Least form: no panel window exists yet, so this is
 *  the region it would sit over (layout region R[n] of the current layout); null for n
 *  outside 0 to 13. */
DrawTarget* GetPanelWindowRegion(int n);
