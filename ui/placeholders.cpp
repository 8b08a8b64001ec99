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
// Disables the unit-name button once the panel has it.
void DisableUnitNameButton() {}
// Shows the minimap in its panel window once the panel has its windows.
void ShowMinimapInPanel() {}
// Draws the version banner once the loading screen's art has one.
void DrawVersionBanner(const DrawTarget*) {}

// What the game world asks of the interface before the message box, the message logs, the
// build menus and the map view's projection exist.
#include "core/settings.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"


// The upgrade's gold cost once the upgrade menu prices it; until then no upgrade is offered.
int16_t ComputeUpgradeCost(const TeamRecord&, int, int) { return INT16_MAX; }
// Whole units of material and gold into the complex's storage, never below 0 (the spread
// over the storage buildings comes with the store display).
void AddToTeamStores(Complex* complex, int16_t materialUnits, int16_t goldUnits) {
    if (!complex) return;
    constexpr int32_t kUnit = ResourceLedger::kStorageUnit;
    complex->material.storage += materialUnits * kUnit;
    if (complex->material.storage < 0) complex->material.storage = 0;
    complex->gold.storage += goldUnits * kUnit;
    if (complex->gold.storage < 0) complex->gold.storage = 0;
}
// Clears the team's upgrade targets.
void ClearTeamBlock(int team) {
    if (team < 0 || team >= kTeamSlotCount) return;
    for (auto& row : gTeams[team].upgrade_targets)
        for (int16_t& target : row) target = 0;
}
// Will draw the unit's name, picture and values into the unit information window.
void ShowUnitInfo(UNITINFO*) {}
// The self-destruct dialog once it exists: not armed.
bool ConfirmSelfDestruct() { return false; }

// The build and transport menus once they exist: none open, nothing waiting.
bool IsBuildMenuOpen() { return false; }
void AddSelectedToBuildPlan() {}
void TransportMenuKey(int32_t) {}
int TransportMenuCargoCount() { return 0; }
int TransportMenuPlaceCargo(int16_t, int16_t) { return 0; }
int32_t TransportMenuSelectedType() { return -1; }

// The text entry field's least form (its own module completes it: caret, modes, cursor
// keys): the field's rectangle in the target, centred down by the font's height.
#include <algorithm>
#include <cstring>

#include "VRK/font.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"

TextEntryField::TextEntryField(const DrawTarget& target, char* string, int16_t capacity, int32_t x, int32_t y,
                               int32_t width, int32_t height, Pixel colour, int16_t font)
    : fString(string), fCapacity(std::max<int16_t>(capacity, 1)), fColour(colour), fFont(font) {
    fontSet(font);
    const int32_t fontHeight = gTextHeight ? gTextHeight() : 0;
    fArea = target;  // positions count from the target's pixels (a window's own target)
    fArea.left = x;
    fArea.top = y + (height - fontHeight) / 2;
    fArea.right = fArea.left + width;
    fArea.bottom = fArea.top + fontHeight;
    if (string) fEdit.assign(string, strnlen(string, size_t(fCapacity - 1)));
}

TextEntryField::~TextEntryField() { deactivate(); }

void TextEntryField::saveBackground() {
    fBackground = ImageBuffer(int16_t(fArea.left), int16_t(fArea.top), int16_t(fArea.right - fArea.left),
                              int16_t(fArea.bottom - fArea.top));
    fBackground.grab(fArea);
}

void TextEntryField::setText(const char* text) {
    fEdit.assign(text ? text : "", text ? strnlen(text, size_t(fCapacity - 1)) : 0);
}

void TextEntryField::activate() {
    if (fActive) return;
    fActive = true;
    fReplaceAll = true;
    draw(true);
}

void TextEntryField::deactivate() {
    if (!fActive) return;
    fActive = false;
    draw(true);
}

bool TextEntryField::handleKey(int32_t key) {
    if (!fActive) return false;
    switch (key) {
    case 8:
        if (fReplaceAll) fEdit.clear();
        else if (!fEdit.empty()) fEdit.pop_back();
        break;
    case 13:
        storeText();
        deactivate();
        return true;
    case 27:
        setText(fString);
        deactivate();
        return true;
    default:
        if (key < 32 || key > 255) return false;
        if (fReplaceAll) fEdit.clear();
        if (int32_t(fEdit.size()) < fCapacity - 1) fEdit.push_back(char(key));
        break;
    }
    fReplaceAll = false;
    draw(true);
    return true;
}

void TextEntryField::attachTo(const DrawTarget& target) {
    fArea.pixels = target.pixels;
    fArea.pitch = target.pitch;
    fArea.window = target.window;
}

void TextEntryField::draw(bool refresh) {
    if (!fArea.pixels) return;
    fBackground.draw(fArea);
    fontSet(fFont);
    if (gTextToBuffer && !fEdit.empty())
        gTextToBuffer(fArea.pixels + ptrdiff_t(fArea.top) * fArea.pitch + fArea.left, fEdit.c_str(),
                      fArea.right - fArea.left, fArea.pitch, fColour);
    if (refresh && fArea.window > 0)
        windowDrawRect(fArea.window, ScreenRect{fArea.left, fArea.top, fArea.right - 1, fArea.bottom - 1});
}

void TextEntryField::storeText() {
    if (!fString) return;
    const size_t n = std::min(fEdit.size(), size_t(fCapacity - 1));
    std::memcpy(fString, fEdit.data(), n);
    fString[n] = 0;
}
