/** @file controlpanel.h The control panel, the frame of the game screen around the map view:
 *  its buttons (each delivers region + 1000 through the input loop; layout 6's team-slot
 *  buttons region + 1200), its fourteen small windows, the pieces of the panel picture, the
 *  three sliders, the current screen layout that the layout lookup reads, the main view's
 *  scroll limits and the view backdrop. The game screen decides what the buttons do. One
 *  object, gControlPanel, built at program start. Main thread. */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"

class RippleEffect;

/** Panel windows, and the layout region each one sits over. */
constexpr int kPanelWindowCount = 14;
constexpr int kPanelWindowSpyCam = 8;
constexpr int kPanelWindowZoom = 10;
constexpr int kPanelWindowTilt = 11;
constexpr int kPanelWindowMinimap = 12;
constexpr int kPanelWindowSpyCamZoom = 13;
extern const int kPanelWindowRegions[kPanelWindowCount];

/** Panel button rows, team-slot rows and decoration pieces. */
constexpr int kPanelButtonRows = 39;
constexpr int kPanelTeamRows = 12;
constexpr int kPanelDecorations = 12;
/** Rows the code names. */
constexpr int kRowGoal = 7;
constexpr int kRowSpyCamArea = 8;
constexpr int kRowSpyCamUnit = 9;
constexpr int kRowSpyCamDelete = 10;
constexpr int kRowBase = 21;
constexpr int kRowEndTurn = 23;
constexpr int kRowPause = 24;
constexpr int kRowFirstSpyCamSlot = 29;
constexpr int kRowLastSpyCamSlot = 36;
constexpr int kRowCycle = 37;
constexpr int kRowSpyCamDisplay = 38;
/** Codes: panel buttons release with region + 1000, team-slot buttons with region + 1200. */
constexpr int32_t kPanelCodeBase = 1000;
constexpr int32_t kPanelTeamCodeBase = 1200;

/** One panel button row: its fixed description and its run-time state. */
struct PanelButtonRow {
    int32_t region;
    const char* caption;
    int32_t pictures[3];    ///< up picture ids of kinds 0, 1, 2 (down = id + 1); -1 none
    int8_t margins[3][2];   ///< caption margins x, y by kind
    int32_t sound;          ///< the effect the game screen plays for the row
    int16_t font = 2;
    int16_t x = 0;          ///< where the button was made
    int16_t y = 0;
    uint8_t pressed = 0;    ///< the stored toggle state
    std::unique_ptr<Button> button = nullptr;
};
extern PanelButtonRow gPanelButtons[kPanelButtonRows];
extern PanelButtonRow gPanelTeamButtons[kPanelTeamRows];
/** The clan names by clan number, captions of layout 6's clan buttons. */
extern const char* const kClanNames[10];

/** One panel window: a library window over a layout region holding the panel pixels that
 *  were under it. */
struct PanelWindow {
    DrawTarget target;        ///< (0, 0, width - 1, height - 1) of its own library window
    ImageBuffer saved;        ///< the panel pixels under it, at the region's screen place
    RippleEffect* ripple = nullptr;  ///< never filled in this system
    int16_t x = 0;            ///< the region's corner when the window was made
    int16_t y = 0;
    int32_t libraryWindow = 0;  ///< 0 while the window does not exist
};

class ControlPanel {
public:
    /** Built empty: no window, no decoration, layout 0; the regions 94, 95 and 96 of
     *  every layout are the layout table's (savedRegion). */
    ControlPanel() = default;
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    /** The current screen layout, 0 to 6 (the region lookup reads it). Its first field. */
    int16_t layout = 0;
    /** 0 for layouts 0 to 2, 1 for 3 to 5, 2 for 6. */
    int32_t kind = 0;
    uint8_t buttonsEnabled = 0;
    /** 0 hidden, 1 shown with the panel buttons, 2 shown with the team-slot buttons. */
    int32_t shown = 0;
    int32_t backgroundPicture = 3342;
    int32_t panelPicture = 3336;
    /** The main view's world edges at the last centring. */
    int32_t previousLeft = 0, previousTop = 0, previousRight = 0, previousBottom = 0;
    /** Scroll limits of the main view's centre (world pixels). */
    int32_t minCentreX = 0, minCentreY = 0, maxCentreX = 0, maxCentreY = 0;
    /** View pixels from the map view's centre to the uncovered region's edges. */
    int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    /** The map's largest world x and y (map size x 64 - 1). */
    int16_t mapMaxX = 0, mapMaxY = 0;
    /** The view backdrop: the main view's size of 16-bit pixels that the terrain is drawn
     *  into, restored under every dirty rectangle; empty until the panel fills it. */
    std::vector<Pixel> backdrop;
    int32_t backdropWidth = 0;
    int32_t backdropHeight = 0;
    /** Set when the backdrop was refilled since the last scroll: the whole view is restored. */
    bool backdropReloaded = false;
    PanelWindow windows[kPanelWindowCount];
    std::unique_ptr<Button> decorations[kPanelDecorations];
    std::unique_ptr<Button> nameStrip;
    // Buttons and windows are deleted by hide or release (the exit handler), never by the
    // program's static destruction, which runs after the library has ended.

    /** Clears the stored pressed states, deletes the decorations and applies the layout. */
    void reset(int layout);
    /** Hides the panel, applies the layout, draws the background with every button's
     *  pictures over the whole screen, then makes the decorations, buttons and windows. */
    void switchLayout(int layout);
    /** Applies the current layout again and makes the decorations, buttons and windows. */
    void rebuild();
    /** The background and every button but End Turn and Pause, as a still picture. */
    void drawBackground();
    /** Adds (on) or removes the spy-cam controls. */
    void show(bool spyCamControls);
    /** Deletes the name strip, the spy-cam controls, every button, window and decoration. */
    void hide();
    void hideAll();
    /** hide, and the view backdrop freed (also at exit). */
    void release();
    /** Turns the buttons on (see the source); false when they were on or the panel is hidden. */
    bool enableButtons();
    /** Turns every existing button off; false when they were off. */
    bool disableButtons();
    /** One row on or off, only while the buttons are on. */
    void enableButton(int row);
    void disableButton(int row);
    /** The text word-wrapped and centred over panel window n, only while shown. */
    void drawInfoText(int n, const char* text, Pixel colour, int font);
    /** The knobs: spy-cam zoom (4 to 32), zoom (4 to 32, the scroll limits recomputed
     *  first) and tilt (0 to 45). */
    void drawSliderKnob(int value);
    void drawSecondSliderKnob(int value);
    void drawThirdSliderKnob(int value);
    /** Centres the main view on the world point within the scroll limits and redraws it. */
    void centerViewOn(int32_t x, int32_t y);
    /** Refills the view backdrop from the background picture and marks it reloaded. */
    void drawPicture();

    void applyLayout(int layout);
    void setMapViewRect(const DrawTarget& rect);
    void createAll();
    void createButtons(bool withEndTurnAndPause);
    void createTeamButtons();
    void createPanelWindow(int n);
    void createDecorations();
    /** One spy-cam row (8 to 10, 29 to 37). */
    void createButton(int row);

    /** The caption row's button carries now ("Chat" for row 7 in a network game). */
    const char* captionOf(int row) const;
    /** The rectangle region 94, 95 or 96 of a layout has in the layout table (saved when
     *  the panel was built), bound to the screen window. */
    DrawTarget savedRegion(int layout, int region) const;

private:
    void deleteWindows();
    void deleteButtons();
    void removeSpyCamControls();
    Button* makeRowButton(PanelButtonRow& row, int index);
    void drawKnob(int window, int track, int32_t picture, int32_t value, int32_t top, int32_t range);
};
extern ControlPanel gControlPanel;

/** Stores a row's pressed state and shows it on the row's button when it exists. */
void SetPanelButtonPressed(int row, bool on);
/** Every panel button row's stored pressed state cleared (ControlPanel::reset's first step;
 *  a new game's reset, so that no toggle of the last game stays drawn down). */
void ClearPanelButtonsPressed();
/** A row's button on (ControlPanel::enableButton) or off (disableButton). */
void SetPanelButtonEnabled(int row, bool on);
/** The End Turn button's down state; nothing when it does not exist. */
void PressPanelToggle(bool on);
/** The game screen's writes into the panel: a text into an info window (ControlPanel::
 *  drawInfoText: 3 the turn number, 4 the turn time), and the End Turn toggle when the team
 *  is the local one. */
void DrawPanelInfoText(int field, const char* text, uint32_t colour, int font);
void PressPanelToggle(int team, bool pressed);
/** The name strip (the unit-name button over the unit window) off, and an open rename field
 *  closed unrenamed; or the strip on. Nothing without the strip. */
void DisableUnitNameButton();
void EnableUnitNameButton();
/** The 112 x 112 minimap image copied into panel window 12 and shown; nothing without the
 *  window or the image. */
void ShowMinimapInPanel();
/** Panel window n's target when its library window exists, else layout region R[n] of the
 *  current layout; null for n outside 0 to 13. */
DrawTarget* GetPanelWindowRegion(int n);
/** Window n's saved picture into the window's own target (GetPanelWindowRegion), whose
 *  origin is the window's corner (its ripple then, when it has one); only the rectangle of
 *  it (picture coordinates). */
void DrawPanelWindow(int n, const DrawTarget& target);
void DrawPanelWindowPart(int n, const DrawTarget& target, const Rect& rect);
void RefreshPanelRipple(int n);
/** Every panel window's ripple stepped with the pointer (none exist in this system). */
void StepPanelRipples();
/** The tilt value 45 to 0 at a point of track region 20. */
int SliderValueAt(int32_t x, int32_t y);
/** The zoom value 32 to 4 at a point of a track region (the point clamped into it). */
int SliderValueInRegion(int32_t x, int32_t y, int region);
