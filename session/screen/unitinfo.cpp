// The unit information window and the unit rename field over its name.
#include "session/screen/unitinfo.h"

#include <algorithm>
#include <string>
#include <vector>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "multiplayer/placeholders.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/imagedraw.h"
#include "ui/textdraw.h"
#include "world/damage.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "session/screen/unitpanel.h"
#include "VRK/keycodes.h"

namespace {

// From this count up the number is shown as a floor: five Spawn give " / 5 ", six or nine give " /
// 6+ ".
constexpr int kSpawnCountCap = 6;
// Counted in bytes with the closing zero, so at most 29 characters of a name fit.
constexpr int kNameCapacity = 30;
constexpr int kTextSize = 160;

/** The rank names by the first level of each. */
struct Rank {
    int fromLevel;
    const char* name;
};
// Highest threshold first, because UnitRankText stops at the first entry the level reaches: level
// 7 misses Elite at 11 and takes Crack at 6. Level 0 reaches none and stays Rookie.
constexpr Rank kRanks[] = {{11, "Elite"}, {6, "Crack"}, {3, "Veteran"}, {1, "Average"}};
constexpr const char* kFirstRank = "Rookie";

ImageBuffer* gLowerHalf = nullptr;      // made once, kept for the program's run
TextEntryField* gRenameField = nullptr;  // deleted explicitly: never by static destruction
// The field is built on this buffer and FinishUnitRename reads the new name from it, so it has to
// outlive the field.
char gRenameText[kNameCapacity] = {};

/** Panel window 8's target when it is there in the current layout. */
DrawTarget* infoWindow() {
    DrawTarget* target = GetPanelWindowRegion(kUnitInfoWindow);
    // Edges are inclusive, so a region a single pixel wide or high is refused as well.
    if (!target || !target->pixels || target->right <= target->left || target->bottom <= target->top) return nullptr;
    return target;
}
int32_t widthOf(const DrawTarget& t) { return t.right - t.left + 1; }
int32_t heightOf(const DrawTarget& t) { return t.bottom - t.top + 1; }
int32_t lineHeight() { return gTextHeight ? gTextHeight() : 0; }
int32_t textWidth(const std::string& text) { return gTextWidth ? gTextWidth(text.c_str()) : 0; }

void printLine(const DrawTarget& window, const char* text, int32_t y) {
    DrawTextInRect(window, LabelledRect{0, y, widthOf(window), y + lineHeight(), text}, gColorWhite, false, false);
}

/** The coverage count of a team's grid at the unit's square (0 off the grid). */
int countAt(const MapByteGrid& grid, const UNITINFO* unit) {
    // The bounds test must come first, since the coordinates index the grid directly.
    return grid.contains(unit->grid_x, unit->grid_y) ? grid[unit->grid_x][unit->grid_y] : 0;
}

}  // namespace

SharedString UnitRankText(const UNITINFO* unit) {
    SharedString text;
    if (!unit || unit->unit_type < 0 || unit->unit_type >= kUnitTypeCount) return text;
    const UnitType& type = unit->type();
    bool ranked = true;
    int level = 0;
    // These two types are ranked by their training, whatever their experience flag says.
    if (unit->unit_type == kInfiltrator || unit->unit_type == kEwPod)
        level = unit->getTrainingLevel();
    else if (type.flags2 & kGainsExperience)
        level = GetExperienceLevel(unit);
    else
        ranked = false;
    if (ranked) {
        const char* name = kFirstRank;
        for (const Rank& rank : kRanks)
            if (level >= rank.fromLevel) {
                name = rank.name;
                break;
            }
        text.appendText(name);
        // Level 7 reads "Crack (+7)", while level 0 is the bare "Rookie".
        if (level > 0) {
            SharedString number;
            number.format(kTextSize, " (+%i)", level);
            text.append(number);
        }
    }
    // Only player teams index gTeamLayers here; for other teams both coverage lookups are skipped.
    const bool teamHasLayers = unit->team < kPlayerTeamCount;
    const int nest = teamHasLayers && unit->unit_type == kSpawn ? countAt(gTeamLayers[unit->team].spawn, unit) : 0;
    // A count of 1 adds nothing and falls through to the command test. A larger count takes this
    // branch, so the two notes do not appear together.
    if (nest > 1) {
        SharedString count;
        if (nest >= kSpawnCountCap)
            count.format(kTextSize, " / %i+ ", kSpawnCountCap);
        else
            count.format(kTextSize, " / %i ", nest);
        text.append(count);
        text.appendText(type.pluralName);
    } else if ((type.flags2 & kUsesCommandCoverage) && teamHasLayers && !(unit->status & kStatusOffMap) &&
               countAt(gTeamLayers[unit->team].psiSpawn, unit) != 0) {
        // The separator is needed only after a rank; an unranked unit shows "Command Bonus" alone.
        if (text.length() > 0) text.appendText(" / ");
        text.appendText("Command Bonus");
    }
    return text;
}

void ShowUnitInfo(UNITINFO* unit) {
    DrawTarget* window = gSpyCamShown ? nullptr : infoWindow();
    if (window && unit && unit->unit_type >= 0 && unit->unit_type < kUnitTypeCount) {
        DrawImageResource(unit->type().portraitId, window, window->pitch, false, 0, 0);
        fontSet(kUnitInfoFont);
        printLine(*window, unit->getDisplayName().c_str(), 0);
        const SharedString rank = UnitRankText(unit);
        // The rank goes on the third text line, leaving a blank line under the name.
        if (rank.length() > 0) printLine(*window, rank.text(), 2 * lineHeight());
        const int16_t w = int16_t(widthOf(*window)), half = int16_t(heightOf(*window) / 2);
        // Allocated at the first draw and reused by later ones, which only move it to the lower
        // half before grabbing.
        if (!gLowerHalf) gLowerHalf = new ImageBuffer(0, half, w, half);
        gLowerHalf->moveTo(0, half);
        // Grabbed after the picture and texts but before DrawUnitInfoPanel writes the status line,
        // so the kept copy holds no status text and can be used to erase an old one.
        gLowerHalf->grab(*window);
        RefreshPanelRipple(kUnitInfoWindow);
        if (window->window > 0) windowDraw(window->window);
    }
    // Runs even when the window or the unit is absent; the panel makes its own checks.
    DrawUnitInfoPanel(unit);
}

const ImageBuffer* UnitInfoLowerHalf() { return gLowerHalf; }

TextEntryField* UnitRenameField() { return gRenameField; }

void StartUnitRename() {
    UNITINFO* unit = gSelectedUnit.as<UNITINFO>();
    // Only the local human player's own unit can be renamed, and a second call leaves an open
    // field alone.
    if (gRenameField || GetMapDrawDepth() > 0 || !unit || unit->team != gLocalTeam ||
        gTeams[gLocalTeam].kind != kTeamLocalHuman)
        return;
    DrawTarget* window = infoWindow();
    if (!window) return;
    const std::string name = unit->getName();
    const std::string shown = unit->getDisplayName();
    std::snprintf(gRenameText, sizeof gRenameText, "%s", name.c_str());
    fontSet(kUnitInfoFont);
    // The name is taken to end the displayed name, so the field starts after whatever precedes it:
    // 120 pixels shown and 80 for the name give x 40.
    const int32_t x = std::max(0, textWidth(shown) - textWidth(name));
    const int32_t w = std::max(0, widthOf(*window) - x), h = lineHeight();
    // The part of the window behind the name is cleared; the field grabs it as background.
    if (w > 0 && h > 0) {
        const std::vector<Pixel> black(size_t(w) * size_t(h), 0);
        CopyBlockToTarget(*window, x, 0, black.data(), w, h, w);
    }
    gRenameField = new TextEntryField(*window, gRenameText, kNameCapacity, x, 0, w, h, Pixel(gColorWhite),
                                      int16_t(kUnitInfoFont));
    // Saved before the first draw, so the background is the cleared strip without the text.
    gRenameField->saveBackground();
    gRenameField->draw(true);
    gRenameField->activate();
}

void CloseUnitRename() {
    // Deleting null does nothing, so this may be called with no field open. The pointer is then
    // cleared, which lets StartUnitRename open a new one.
    delete gRenameField;
    gRenameField = nullptr;
}

void FinishUnitRename(int32_t key) {
    // Any other key leaves the field open.
    if (!gRenameField || (key != kKeyEnter && key != kKeyEsc)) return;
    UNITINFO* unit = gSelectedUnit.as<UNITINFO>();
    // If the selection is gone by now, Enter renames nothing, but the field is still closed below.
    if (key == kKeyEnter && unit) {
        unit->setName(gRenameText);
        if (gRemotePlay) RMT_SendUnitName(unit);
    }
    // Closed before the redraw, so ShowUnitInfo paints the window with the field already gone.
    CloseUnitRename();
    if (unit) ShowUnitInfo(unit);
}
