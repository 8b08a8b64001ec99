/** @file placeholders.h Control-panel operations that the map view's spy cam calls before the
 *  control panel offers them: each stands for the panel's own operation named beside it and
 *  does nothing until the panel work puts the call in its place. Main thread. */
#pragma once

/** Panel rows of the spy-cam buttons. */
constexpr int kPanelRowSpyCamArea = 8;
constexpr int kPanelRowSpyCamUnit = 9;
constexpr int kPanelRowSpyCamDelete = 10;
constexpr int kPanelRowFirstSpyCamSlot = 29;
constexpr int kPanelRowSpyCamCycle = 37;
constexpr int kPanelRowSpyCamDisplay = 38;

/** Stores a panel button's pressed state and shows it when the button exists. */
void SetPanelButtonPressed(int row, bool on);
/** ControlPanel::enableButton (on) or ControlPanel::disableButton (off). */
void SetPanelButtonEnabled(int row, bool on);
/** ControlPanel::createButton. */
void CreatePanelButton(int row);
/** ControlPanel::show: adds or removes the spy-cam controls. */
void ShowSpyCamControls(bool on);
/** ControlPanel::drawPicture: refills the view backdrop and marks it reloaded. */
void RefillViewBackdrop();
/** ControlPanel::drawSliderKnob: the spy cam's zoom knob at the zoom. */
void DrawSpyCamZoomKnob(int zoom);

/** The message popup (the message box work): shown, and drawn by the frame drawing. */
extern bool gMessagePopupShown;
void DrawMessagePopup();
