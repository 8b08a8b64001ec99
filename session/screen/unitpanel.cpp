// The unit status panel: while a unit is selected.
#include "session/screen/unitpanel.h"

#include <algorithm>
#include <cstdio>

#include "VRK/font.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "session/game/gametick.h"
#include "session/screen/unitinfo.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/imagedraw.h"
#include "ui/textdraw.h"
#include "world/building.h"
#include "world/deposits.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orderlabels.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "ui/unitpanels.h"

namespace {

/** Pixels between the status line and the foot of its window. */
constexpr int32_t kStatusLineMargin = 2;

constexpr int kPanelFont = 2;
/** Real-time play counts the stasis and upgrade times in shorter turns. */
constexpr int32_t kRealTimeStasisTicks = 320;
constexpr int32_t kRealTimeUpgradeTicks = 256;
// A whole upgrade in the units of disabled_timer; real-time play shows it as 2560 / 256 = 10
// steps.
constexpr int32_t kUpgradeTicks = 2560;
/** Power needed: the state of a building unit waiting for power. */
constexpr int32_t kStateNeedsPower = 47;
/** laying_state values: removing, and the two of laying mines. */
constexpr int32_t kLayingRemove = 1, kLayingPlace = 2, kLayingPlaceMore = 3;
/** A complex stores material in 1/1280 units: below one whole unit the mines cannot be laid. */
constexpr int32_t kOneStoredUnit = 1280;
// Limits on the icons in one row. LayOutInfoRow raises the units per icon when a maximum would
// need more.
constexpr int32_t kMaxIcons = 25, kMaxGoldIcons = 20;
constexpr int32_t kIconGroup = 5;
constexpr int32_t kIconBand = 10;  // icons sit within the row's first ten pixels

bool isMiningStation(int32_t type) { return type == kMiningStation || type == kMaterialHarvester; }
bool isResearchCentre(int32_t type) { return type == kResearchCenter || type == kResearchStations; }
bool isGoldVault(int32_t type) { return type == kGoldMiningStation || type == kGoldHarvester; }
/** Mines do not count as seen by the alien team's view. */
bool isMine(int32_t type) { return type == kLandMine || type == kSeaMine; }

// Rounds up for a non-negative a: 11 over 5 gives 3. A divisor of zero or less gives 0 instead of
// a division fault.
int32_t ceilDiv(int32_t a, int32_t b) { return b > 0 ? (a + b - 1) / b : 0; }
// Rows take unsigned 16-bit numbers; clamping shows a negative as 0 and a large total as 65535,
// where a plain cast would wrap.
uint16_t clampU16(int32_t v) { return uint16_t(std::clamp<int32_t>(v, 0, UINT16_MAX)); }

/** The cargo kind of a type: 0 none, 1 materials, 2 gold, 3 units. */
int cargoKind(int32_t type) {
    if (type < 0 || type >= kUnitTypeCount) return 0;
    const int32_t kind = gUnitTypes[type].storageKind;
    // Every storage kind from kStorageLandUnits up counts as units; lower kinds pass through
    // unchanged.
    return kind >= kStorageLandUnits ? 3 : kind;
}
// Kind 0 yields icon 0, for which DrawInfoPanelRow looks up no images.
int32_t cargoIcon(int kind) {
    switch (kind) {
        case 1: return kIconMaterial;
        case 2: return kIconGold;
        case 3: return kIconUnits;
        default: return 0;
    }
}

// Null for a team outside the slots, so callers test the result before using it.
const Complex* complexOf(int team) {
    return team >= 0 && team < kTeamSlotCount ? gUnitCatalogues[team].complex() : nullptr;
}

const UnitValues* valuesOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }

bool realTime() { return gPlayMode == kPlayRealTime; }

bool visibleToLocalPlayer(const UNITINFO* unit) {
    // The alien player sees every unit except mines; the other teams go by the unit's own
    // visibility entry.
    if (gLocalTeam == kAlienTeam) return !isMine(unit->unit_type);
    return gLocalTeam < kTeamSlotCount && unit->visible_to[gLocalTeam] != 0;
}

// Assembled byte by byte, so the result does not depend on the machine's byte order: 0x40, 0x01,
// 0, 0 gives 64 + 256 = 320.
int32_t littleEndian32(const uint8_t* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// The next node is read after f returns, so f must not take the current unit off the list.
template <class F>
void forTeamUnits(const SmartList& list, int team, F f) {
    for (ListNode* node = list.head(); node; node = node->nextNode())
        if (auto* u = node->item.as<UNITINFO>(); u && u->team == team) f(u);
}

/** The mining station's rows: the team's mining beyond its power's share, the material still
 *  to pay for what is being built, and the team's material. */
void drawMiningRows(const UNITINFO* unit) {
    const int team = unit->team;
    const Complex* complex = complexOf(team);
    int32_t mined = 0;
    // Stations that are disabled, frozen or upgrading add nothing to the sum.
    forTeamUnits(gBuildingUnits, team, [&mined](const UNITINFO* u) {
        if (isMiningStation(u->unit_type) && !(u->status & (kStatusDisabled | kStatusFrozen | kStatusUpgrading)))
            mined += u->raw_mining;
    });
    // A tenth of the power production, rounded up: 25 gives 3. With 10 mined the row reads 7/10;
    // with 2 mined it reads 0/3, as the surplus does not go below zero.
    const int32_t reserved = complex ? (complex->power_production + 9) / 10 : 0;
    const int32_t beyond = std::max(mined - reserved, 0);
    DrawInfoPanelRow("Mine", 1, kIconMine, clampU16(beyond), clampU16(reserved + beyond), 1);
    int32_t building = 0, waiting = 0;
    // Both lists are walked, since a unit in either may be carrying out a build order.
    for (const SmartList* list : {&gBuildingUnits, &gMobileUnits})
        forTeamUnits(*list, team, [&building, &waiting](const UNITINFO* u) {
            if (!(u->status & kStatusBuilding)) return;
            if (u->orders == ORDER_BUILD) building += u->getBuildCostPerTurn();
            if (u->orders == ORDER_BUILD_WAITING) waiting += u->getBuildCostPerTurn();
        });
    // The maximum adds the waiting builds to the running ones: 6 per turn running and 4 waiting
    // read 6/10.
    DrawInfoPanelRow("Costs", 2, kIconMaterial, clampU16(building), clampU16(building + waiting), 1);
    StorePair stored, capacity;
    if (complex) ComputeTeamProduction(complex, &stored, &capacity);
    DrawInfoPanelRow("Cargo", 3, kIconMaterial, clampU16(stored.material), clampU16(capacity.material), 10);
}

/** Row 1 of a unit by its type, then its speed and shots; another team's cargo shows no
 *  icons. */
void drawTypeRows(const UNITINFO* unit, bool own) {
    const int32_t type = unit->unit_type;
    const UnitValues* values = valuesOf(unit);
    // Without base values the capacity is 0, and a row with maximum 0 shows no figures.
    const int32_t capacity = values ? values->storage : 0;
    if (isResearchCentre(type)) {
        const int32_t topic = unit->research_topic;
        // The topic and team are checked before they index the research table; with no record, row
        // 1 stays blank.
        const ResearchRecord* r =
            topic >= 0 && topic < kResearchTopicCount && unit->team < kTeamSlotCount ? &gTeams[unit->team].research[topic]
                                                                                      : nullptr;
        if (r) {
            // Amounts become turns by dividing by what the team's buildings work off in a turn. At
            // least one building is counted, so the divisor stays positive. With three buildings,
            // one tick more than 3 * kTicksPerTurn shows as 2 turns.
            const int32_t g = std::max<int32_t>(r->buildings, 1) * kTicksPerTurn;
            const int32_t needed = littleEndian32(r->amounts), done = littleEndian32(r->amounts + 4);
            DrawInfoPanelRow("STATUS", 1, kIconTime, clampU16(ceilDiv(done, g)), clampU16(ceilDiv(needed, g)), 1);
        }
    } else if (isGoldVault(type)) {
        // The gold is passed as both value and maximum, so any credit shows as a full green row.
        const int16_t gold = unit->team < kTeamSlotCount ? gUnitCatalogues[unit->team].gold : 0;
        DrawInfoPanelRow("Credit", 1, kIconGold, clampU16(gold), clampU16(gold), 10);
    } else if (isMiningStation(type)) {
        drawMiningRows(unit);
    } else {
        const int kind = cargoKind(type);
        int16_t perIcon = 10;
        // Larger carriers put more units on an icon to keep the row short: capacity 4 gives four
        // icons, 6 gives three of 2 units, 9 gives three of 3.
        if (kind == 3) perIcon = capacity <= 4 ? 1 : capacity <= 8 ? 2 : 3;
        // With 0, DrawInfoPanelRow stops after the separator, so another team's cargo shows no
        // figures either.
        if (!own) perIcon = 0;
        DrawInfoPanelRow("Cargo", 1, cargoIcon(kind), clampU16(unit->storage), clampU16(capacity), perIcon);
    }
    DrawInfoPanelRow("Speed", 2, kIconSpeed, unit->speed, clampU16(unit->max_speed), 1);
    // Real-time play leaves row 3 without a shots count.
    if (!realTime()) DrawInfoPanelRow("Shots", 3, kIconShots, unit->shots, clampU16(values ? values->rounds : 0), 1);
}

/** The team's total of the cargo a stationary store keeps, over every store of the team. */
void drawTotalRow(const UNITINFO* unit, bool own) {
    const UnitValues* values = valuesOf(unit);
    const int kind = cargoKind(unit->unit_type);
    // Only stationary stores of materials or gold have a total. Mining stations are left out
    // because drawMiningRows already fills these rows with the team's figures.
    if (!values || values->storage <= 0 || !(unit->flags & kStationary) || (kind != 1 && kind != 2) ||
        isMiningStation(unit->unit_type))
        return;
    StorePair stored, capacity;
    if (const Complex* complex = complexOf(unit->team)) ComputeTeamProduction(complex, &stored, &capacity);
    const int32_t have = kind == 1 ? stored.material : stored.gold;
    const int32_t room = kind == 1 ? capacity.material : capacity.gold;
    // Shares row 2 with the speed, which prints nothing for a unit whose max_speed is 0.
    DrawInfoPanelRow("Total", 2, cargoIcon(kind), clampU16(have), clampU16(room), own ? 10 : 0);
}

void drawRows(const UNITINFO* unit) {
    // Shields take the place of hits while any remain. Points are halved and rounded up, so a last
    // single point still shows as 1: 7 hits of 24 read 4/12, which at four per icon is one full
    // icon of three.
    if (unit->shield_strength != 0)
        DrawInfoPanelRow("Shields", 0, kIconShields, clampU16((unit->shield_strength + 1) / 2),
                         clampU16((unit->max_shields + 1) / 2), 4);
    else
        DrawInfoPanelRow("Hits", 0, kIconHits, clampU16((unit->hits + 1) / 2), clampU16((unit->max_hits + 1) / 2), 4);
    const bool own = unit->team == gLocalTeam || gRevealAll;
    // Another team's unit shows only row 0, unless gRevealAll is set. Even then the calls below
    // compare the real team, so its cargo figures stay hidden.
    if (!own) return;
    if (unit->status & kStatusFrozen) {
        // The turns left serve as value and maximum, so the row shrinks as the timer runs down but
        // is drawn full.
        const int32_t turns = ceilDiv(unit->frozen_timer, realTime() ? kRealTimeStasisTicks : kTicksPerTurn);
        DrawInfoPanelRow("stasis", 1, kIconStasis, clampU16(turns), clampU16(turns), 1);
        return;
    }
    if ((unit->orders == ORDER_BUILD || unit->orders == ORDER_BUILD_WAITING) && unit->build_time != 0) {
        // With an empty build list row 1 stays blank, and the type's rows are not drawn in its
        // place.
        if (unit->build_list.count() > 0) {
            const int32_t maximum = GetBuildTurns(unit->build_list.at<BuildListEntry>(0).type, unit->team);
            // build_time counts down, so the row fills up: 6 turns in all with 2 whole turns left
            // read 4/6. The floor of 0 covers a build_time longer than the maximum.
            const int32_t value = std::max(maximum - unit->build_time / kTicksPerTurn, 0);
            DrawInfoPanelRow("Build", 1, kIconMaterial, clampU16(value), clampU16(maximum), 1);
        }
    } else if (unit->status & kStatusUpgrading) {
        const int32_t divisor = realTime() ? kRealTimeUpgradeTicks : kTicksPerTurn;
        const int32_t maximum = kUpgradeTicks / divisor;
        // Also counts up from a falling timer: in real time 1024 ticks left give 10 - 4, shown as
        // 6/10.
        const int32_t value = std::max(maximum - unit->disabled_timer / divisor, 0);
        DrawInfoPanelRow("Time", 1, kIconTime, clampU16(value), clampU16(maximum), 1);
    } else {
        drawTypeRows(unit, unit->team == gLocalTeam);
    }
    // Reached in the build and upgrade cases too, but not for a frozen unit, which returned above.
    drawTotalRow(unit, unit->team == gLocalTeam);
}

// A negative left edge marks a window that is not there.
bool hasRegion(const DrawTarget* t) { return t && t->left >= 0 && t->pixels; }
/** A panel window's saved picture back into its target (its own window, or the region). */
void restorePanelWindow(int n, const DrawTarget& t) { gControlPanel.windows[n].saved.drawAt(t, 0, 0); }
int32_t widthOf(const DrawTarget& t) { return t.right - t.left + 1; }
int32_t heightOf(const DrawTarget& t) { return t.bottom - t.top + 1; }

}  // namespace

SharedString UnitStatusText(const UNITINFO* unit) {
    char text[64];
    // The tests run from the strongest condition to the weakest and the first match returns, so a
    // frozen unit reads "Frozen" even if it is also disabled.
    if (unit->status & kStatusFrozen) return SharedString("Frozen");
    if (unit->status & kStatusDisabled) {
        if (unit->team == kAlienTeam) return SharedString("Disabled");
        // One turn or less takes the fixed text below, so the division cannot print 0 turns.
        if (unit->disabled_timer > kTicksPerTurn) {
            std::snprintf(text, sizeof text, "Disabled %i turns.", int(unit->disabled_timer / kTicksPerTurn));
            return SharedString(text);
        }
        return SharedString("Disabled 1 turn.");
    }
    if (unit->status & kStatusUpgrading) return SharedString("Upgrading");
    // Tested before the order's label, which would otherwise hide that the build is stalled.
    if (unit->orders == ORDER_BUILD && unit->state == kStateNeedsPower) return SharedString("Power needed");
    SharedString status(OrderLabel(unit->orders));
    const bool local = unit->team == gLocalTeam;
    // The finer states are shown for the local team only; other units get the plain order label.
    if (local && (unit->orders == ORDER_AWAIT || unit->orders == ORDER_MOVE)) {
        // The last rule that applies wins.
        if (unit->surveying) status.assignText("Surveying");
        if (unit->reaction_fire_off) status.assignText("Reaction Fire Off");
        if (unit->laying_state == kLayingPlace || unit->laying_state == kLayingPlaceMore) {
            const Complex* complex = complexOf(unit->team);
            // Material is checked before power, so a unit lacking both reads "Materials Needed". A
            // store of 1279 is still below one whole unit.
            if (!complex || complex->material.storage < kOneStoredUnit) status.assignText("Materials Needed");
            else if (unit->status & kStatusPowerOn) status.assignText("Placing mines");
            else status.assignText("Power needed");
        }
        if (unit->laying_state == kLayingRemove) status.assignText("Removing mines");
    }
    // Appends the build rate, such as " (x2)" for a rate of 2, to the local player's builds only.
    if (local && unit->orders == ORDER_BUILD) {
        std::snprintf(text, sizeof text, " (x%i)", int(unit->build_rate));
        status.appendText(text);
    }
    return status;
}

void DrawUnitInfoPanel(UNITINFO* unit) {
    // This comes before the null test, so DrawSelectedUnitStatus is called with a null unit as
    // well.
    if (gControlPanel.kind == 2) {
        DrawSelectedUnitStatus(unit);
        return;
    }
    if (!unit) return;
    if (!visibleToLocalPlayer(unit) && !gRevealAll) return;
    if (gInBackgroundTick) return;
    // No return lies between here and the end, so the caller's font is put back on every path that
    // changes it.
    const int previous = fontGetCurrent();
    fontSet(kPanelFont);
    DrawTarget* line = GetPanelWindowRegion(kStatusLineWindow);
    if (hasRegion(line) && !gSpyCamShown) {
        // The window is the unit information's too: its picture, name and rank stay in the
        // upper half, and the status line goes at the foot, over the lower half that the
        // information kept (the window's blank background before any unit was shown).
        const ImageBuffer* lower = UnitInfoLowerHalf();
        const int32_t height = heightOf(*line), textHeight = gTextHeight ? gTextHeight() : 0;
        int32_t top = 0;
        // The line is placed at the foot only when it fits inside the lower half, so the name and
        // rank above stay uncovered. With height 60 and text 10 high, top is 60 - 10 - 2 = 48.
        if (lower && lower->pixels() && textHeight > 0 && textHeight < height / 2) {
            // Painting the kept half first wipes the previous status line.
            lower->draw(*line);
            top = height - textHeight - kStatusLineMargin;
        } else {
            // With no usable lower half the whole window is restored and the text starts at the
            // top.
            restorePanelWindow(kStatusLineWindow, *line);
        }
        const SharedString text = UnitStatusText(unit);
        const int32_t width = widthOf(*line);
        DrawTextInBox(line->pixels, line->pitch, text.text(), 0, top, width - 1, height - 1, gColorText, false,
                      false);
        windowDrawRect(line->window,
                       ScreenRect{line->left, line->top, line->left + width - 1, line->top + heightOf(*line) - 1});
    }
    DrawTarget* rows = GetPanelWindowRegion(kInfoRowsWindow);
    if (hasRegion(rows)) {
        // Wipes the rows of the last unit; a row this unit does not use stays blank.
        restorePanelWindow(kInfoRowsWindow, *rows);
        drawRows(unit);
        // Shown once after all rows are in the window's pixels.
        windowDrawRect(rows->window, ScreenRect{rows->left, rows->top, rows->right, rows->bottom});
    }
    fontSet(previous);
}

InfoRowLayout LayOutInfoRow(int32_t icon, uint16_t value, uint16_t maximum, int16_t unitsPerIcon) {
    InfoRowLayout r;
    r.icon = icon;
    r.colour = gColorGreen;
    // The limits are whole-number divisions: with maximum 10, values to 2 are red, 3 to 5 yellow
    // and 6 up green.
    if (value <= maximum / 4) {
        r.colour = gColorRed;
        // Only the hits icon has coloured forms; other icons keep their id and just the figures
        // change colour.
        if (icon == kIconHits) r.icon = kIconHitsQuarter;
    } else if (value <= maximum / 2) {
        r.colour = gColorYellow;
        if (icon == kIconHits) r.icon = kIconHitsHalf;
    }
    // Returns with count 0, so the row has a colour but no icons, and the divisions below are not
    // reached with a zero step.
    if (maximum == 0 || unitsPerIcon <= 0) return r;
    r.perIcon = unitsPerIcon;
    const int32_t limit = icon == kIconGold ? kMaxGoldIcons : kMaxIcons;
    // A maximum of 300 at 10 per icon would need 30 icons, over the limit of 25, so each stands
    // for 12. A value of 100 then fills 9 of the 25.
    if (ceilDiv(maximum, r.perIcon) > limit) r.perIcon = ceilDiv(maximum, limit);
    r.count = ceilDiv(maximum, r.perIcon);
    // Rounded up, so any value above zero fills at least one icon; the min keeps the filled icons
    // within the count.
    r.filled = ceilDiv(std::min(value, maximum), r.perIcon);
    return r;
}

void PlaceInfoRowIcon(int32_t i, int32_t count, int32_t w, int32_t h, int32_t windowWidth, int32_t* x, int32_t* y) {
    // More than five icons step down within the ten-pixel band: icons 6 high move 1 pixel each and
    // base is 0. Up to five stay level, centred at base 2.
    const int32_t stagger = count > kIconGroup ? (kIconBand - h) / 4 : 0;
    const int32_t base = (kIconBand - 4 * stagger - h) / 2;
    const int32_t groups = ceilDiv(count, kIconGroup);
    // Gaps are the steps inside groups: 12 icons make 3 groups and 9 gaps.
    const int32_t gaps = count - groups;
    // What is left for the gaps once each group has one full icon width. In a window 150 wide, 12
    // icons 8 wide leave 149 - 24 - 75 = 50, so the step is 50 / 9 = 5.
    const int32_t room = (windowWidth - 1) - w * groups - kInfoIconsX;
    int32_t step = w, overlap = 0;
    if (gaps != 0) {
        // With less than a pixel per gap the step stays at 1 and whole groups overlap instead. For
        // 25 icons 12 wide in 150 pixels, room is 14 for 20 gaps, and the overlap is (20 + 5 - 14
        // - 2) / 4 = 2.
        if (room < gaps) {
            step = 1;
            if (groups > 1) overlap = (gaps + groups - room - 2) / (groups - 1);
        } else {
            step = std::min(w, room / gaps);
        }
    }
    *x = kInfoIconsX + step * (i % kIconGroup) + (i / kIconGroup) * (4 * step + w - overlap);
    *y = base + stagger * (i % kIconGroup);
}

void DrawInfoPanelRow(const char* label, int row, int32_t icon, uint16_t value, uint16_t maximum,
                      int16_t unitsPerIcon) {
    DrawTarget* t = GetPanelWindowRegion(kInfoRowsWindow);
    if (!hasRegion(t) || row < 0) return;
    const int32_t width = widthOf(*t), height = heightOf(*t);
    const int32_t top = row * kInfoRowHeight;
    if (row <= 2 && top + kInfoRowHeight - 1 < height) {
        const Pixel separator = PixelFromRgb(122, 48, 8);
        Pixel* p = t->pixels + ptrdiff_t(top + kInfoRowHeight - 1) * t->pitch;
        std::fill(p, p + width, separator);
    }
    if (maximum == 0 || unitsPerIcon <= 0) return;
    const InfoRowLayout layout = LayOutInfoRow(icon, value, maximum, unitsPerIcon);
    const int previous = fontGetCurrent();
    fontSet(kPanelFont);
    // Two 16-bit numbers and the slash need at most 11 characters.
    char text[24];
    std::snprintf(text, sizeof text, "%i/%i", int(value), int(maximum));
    DrawTextInBox(t->pixels, t->pitch, text, 0, top, kInfoValueWidth, kInfoRowHeight - 1, layout.colour, true, true);
    DrawTextInBox(t->pixels, t->pitch, label, kInfoLabelX, top, kInfoLabelWidth, kInfoRowHeight - 1, gColorText,
                  false, true);
    fontSet(previous);
    const ImageResource* full = layout.icon > 0 ? GetImageResource(layout.icon) : nullptr;
    const ImageResource* empty = layout.icon > 0 ? GetImageResource(layout.icon + 1) : nullptr;
    // Without both images the icons are skipped, while the figures and label already drawn remain.
    if (!full || !empty) return;
    for (int32_t i = 0; i < layout.count; ++i) {
        int32_t x = 0, y = 0;
        // Both forms are placed by the full icon's size, so the two images of a pair should match.
        PlaceInfoRowIcon(i, layout.count, full->width, full->height, width, &x, &y);
        DrawImage(i < layout.filled ? full : empty, x, top + y, true, t);
    }
}
