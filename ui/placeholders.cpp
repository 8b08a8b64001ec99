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


// Build turns of a type: 1 with quick building, else the team's turns, scaled for computer
// teams by the opponent setting.
int16_t GetBuildTurns(int32_t unitType, int team) {
    if (gSettings.getInt(kSettingQuickBuild) != 0) return 1;
    if (team < 0 || team >= kTeamSlotCount) return 0;
    const UnitValues* values = GetUnitValues(gTeams[team], unitType);
    const int t = values ? values->turns : 0;
    if (gTeams[team].kind != kTeamComputer) return int16_t(t);
    switch (gSettings.getInt(kSettingOpponent)) {
    case 0: return int16_t(t * 5 / 4);
    case 4: return int16_t((4 * t + 2) / 5);
    case 5: return int16_t((2 * t + 1) / 3);
    default: return int16_t(t);
    }
}
// Closes the build menus once they exist.
void CloseBuildMenus() {}
// The cargo menu once it exists: never open.
bool IsTransportActivateMenuOpen() { return false; }
void RefreshTransportActivateMenu() {}
void OpenTransportActivateMenu(UNITINFO*) {}
// The unit status screen once it exists.
void ShowUnitStatusScreen(UNITINFO*) {}
// The build menu once it exists: nothing chosen.
bool OpenBuildMenu(UNITINFO*) { return false; }
// The self-destruct dialog once it exists: not armed.
bool ConfirmSelfDestruct() { return false; }

// The unit-type selectors (unit-type selector issue) as rows of names, moved by the arrow
// keys and by the arrow buttons (which send those keys); no row clicks, no icons.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "VRK/font.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "ui/button.h"
#include "ui/textdraw.h"

namespace {
constexpr int kSelectorFont = 5;
/** The saved backgrounds of the selectors, by selector. */
std::vector<std::pair<const UnitTypeSelector*, std::vector<Pixel>>>& selectorBackgrounds() {
    static std::vector<std::pair<const UnitTypeSelector*, std::vector<Pixel>>> saved;
    return saved;
}
std::vector<Pixel>* backgroundOf(const UnitTypeSelector* selector) {
    for (auto& entry : selectorBackgrounds())
        if (entry.first == selector) return &entry.second;
    return nullptr;
}
}  // namespace

UnitTypeSelector::UnitTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team,
                                   Button* up, Button* down, int32_t rowStyle)
    : fOwner(owner), fRect(rect), fList(list), fTeam(team), fUp(up), fDown(down), fRowStyle(rowStyle) {
    fVisibleRows = int16_t(std::max(0, (rect.bottom - rect.top) / kRowHeight));
    for (Button* arrow : {up, down}) {
        if (!arrow) continue;
        const int32_t key = arrow == up ? kKeyUp : kKeyDown;
        arrow->setCodes(kPressCodeBase + key, key);
        arrow->setSound(kSoundRow);
        arrow->create(rect.window);
    }
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    std::vector<Pixel> saved(size_t(std::max(0, w)) * size_t(std::max(0, h)), 0);
    if (!saved.empty()) CopyBlockFromTarget(rect, 0, 0, saved.data(), w, h, w);
    selectorBackgrounds().emplace_back(this, std::move(saved));
}

UnitTypeSelector::~UnitTypeSelector() {
    auto& saved = selectorBackgrounds();
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i].first == this) {
            saved.erase(saved.begin() + ptrdiff_t(i));
            break;
        }
}

void UnitTypeSelector::drawRows() {
    const int32_t w = fRect.right - fRect.left;
    if (const std::vector<Pixel>* saved = backgroundOf(this); saved && !saved->empty())
        CopyBlockToTarget(fRect, 0, 0, saved->data(), w, fRect.bottom - fRect.top, w);
    fontSet(kSelectorFont);
    const TeamRecord* team = fTeam >= 0 && fTeam < kTeamSlotCount ? &gTeams[fTeam] : nullptr;
    for (int16_t row = 0; row < fVisibleRows && fFirstRow + row < count(); ++row) {
        const int index = fFirstRow + row;
        const int32_t type = typeAt(index);
        if (type < 0 || type >= kUnitTypeCount) continue;
        std::string text = gUnitTypes[type].singularName;
        if (fRowStyle == CargoSelector::kCargoRowStyle) {
            int number = 1;
            for (int i = 0; i < index; ++i) number += typeAt(i) == type ? 1 : 0;
            text += " " + std::to_string(number);
        }
        const int32_t top = row * kRowHeight;
        const LabelledRect name{4, top, w - 4, top + kRowHeight, text.c_str()};
        DrawTextInRect(fRect, name, gColorText, false, true);
        const UnitValues* values = team ? GetUnitValues(*team, type) : nullptr;
        if (fRowStyle == PurchaseTypeSelector::kPurchaseRowStyle && values) {
            const std::string cost = std::to_string(values->turns * values->build_cost_per_turn);
            const int32_t costWidth = gTextWidth ? gTextWidth(cost.c_str()) : 0;
            const LabelledRect price{w - 2 - costWidth, top, w, top + kRowHeight, cost.c_str()};
            DrawTextInRect(fRect, price, gColorYellow, false, true);
        }
        if (index == fSelected) FrameRect(fRect, Rect{0, top, w - 1, top + kRowHeight - 1}, gColorWhite);
    }
    if (fUp) fUp->setEnabled(fFirstRow > 0, true);
    if (fDown) fDown->setEnabled(fFirstRow + fVisibleRows < count(), true);
    if (fRect.window > 0)
        windowDrawRect(fRect.window, ScreenRect{fRect.left, fRect.top, fRect.right, fRect.bottom});
}

// The build menus' description switch once they exist: off.
uint8_t gShowDescription = 0;
// The values panel (unit values panel issue): the type's main values as lines of text.
void DrawUnitTypeStats(Pixel* pixels, int32_t pitch, int32_t width, int32_t unitType, int,
                       const UnitValues* v) {
    constexpr int32_t height = 166;  // the menus' values panel
    if (!pixels || !v || unitType < 0 || unitType >= kUnitTypeCount) return;
    char text[160];
    std::snprintf(text, sizeof text, "Attack %d\nShots %d\nRange %d\nArmor %d\nHits %d\nSpeed %d\nScan %d",
                  v->attack, v->rounds, v->range, v->armor, v->hits, v->speed, v->scan);
    fontSet(kSelectorFont);
    const DrawTarget panel = BufferTarget(pixels, pitch, height);
    DrawTextInRect(panel, LabelledRect{4, 4, std::min(width, int32_t(pitch)) - 4, height - 4, text}, gColorText,
                   false, false);
}
