#include "world/unitdraw.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "session/gamestate.h"
#include "world/neighbours.h"
#include "world/standins_unitdata.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

namespace {

constexpr int kUpgradeableAttributes = 8;
constexpr int kPercentPerMark = 20;
constexpr int32_t kLargeRubbleType = 5;
constexpr int32_t kSmallRubbleType = 6;
// The settings row of the effects switch.
constexpr int kEffectsSettingRow = 90;
// Steps between two frames of damage smoke, after the one that moved it.
constexpr uint8_t kDamageFrameDelay = 2;

// One place of a Roman numeral: the letters for one, five and ten of that place.
void appendRomanPlace(std::string& out, int digit, const char* one, const char* five, const char* ten) {
    if (digit == 9) {
        out += one;
        out += ten;
        return;
    }
    if (digit >= 5) {
        out += five;
        digit -= 5;
    }
    if (digit == 4) {
        out += one;
        out += five;
        digit -= 4;
    }
    for (int i = 0; i < digit; ++i) out += one;
}

// A change of the unit's image is redrawn where the local player can see it.
bool shownToLocalPlayer(const UNITINFO& unit) { return TeamSeesUnit(&unit, gLocalTeam); }

void redrawRects(UNITINFO& unit) {
    InvalidateMapArea(unit.shadow_rect, unit.z);
    InvalidateMapArea(unit.image_rect, unit.z);
}

template <class Change>
void redrawChange(UNITINFO& unit, Change change) {
    const bool shown = shownToLocalPlayer(unit);
    if (shown) redrawRects(unit);
    change();
    if (shown) {
        ComputeScreenRects(&unit);
        redrawRects(unit);
    }
}

}  // namespace

std::string RomanNumeral(int value) {
    std::string out;
    if (value <= 0) return out;
    appendRomanPlace(out, value / 100, "C", "D", "M");
    appendRomanPlace(out, (value % 100) / 10, "X", "L", "C");
    appendRomanPlace(out, value % 10, "I", "V", "X");
    return out;
}

int16_t UnitUpgradeMark(const UNITINFO& unit) {
    const UnitValues* own = unit.base_values.as<UnitValues>();
    const UnitValues* reference =
        IsValidUnitType(unit.unit_type) ? gUnitCatalogues[kAlienTeam].baseValues(unit.unit_type) : nullptr;
    int32_t sum = 0;
    if (own && reference) {
        for (int a = 0; a < kUpgradeableAttributes; ++a) {
            const int32_t r = reference->attribute(a);
            const int32_t u = own->attribute(a);
            if (r > 0 && u > 0) sum += (u * 100) / r - 100;
        }
    }
    int16_t kept = int16_t(sum);
    if (kept < 1) kept = 1;
    return int16_t(kept / kPercentPerMark + 1);
}

std::string UNITINFO::getName() const {
    if (name) return name;
    char text[96];
    std::snprintf(text, sizeof text, "%s %i", IsValidUnitType(unit_type) ? type().singularName : "", unit_id);
    return text;
}

std::string UNITINFO::getDisplayName() const {
    std::string plain = getName();
    if (team == kAlienTeam) return plain;
    return "Mk " + RomanNumeral(UnitUpgradeMark(*this)) + " " + plain;
}

void UNITINFO::setName(const char* text) {
    delete[] name;
    name = nullptr;
    if (!text || !*text) return;
    const size_t length = std::strlen(text);
    name = new char[length + 1];
    std::memcpy(name, text, length + 1);
}

int16_t UNITINFO::getTrainingLevel() const {
    // Integer square root of training x 10, rounded down.
    const int32_t square = training > 0 ? int32_t(training) * 10 : 0;
    int32_t root = 0;
    while ((root + 1) * (root + 1) <= square) ++root;
    const int level = root - 2;
    return int16_t(level < 0 ? 0 : level);
}

void UNITINFO::spinTurret() {
    redrawChange(*this, [this] {
        const UnitType& t = type();
        turret_offset_x = t.turretOffsetX(angle & 7);
        turret_offset_y = t.turretOffsetY(angle & 7);
        turret_image_index = int16_t(turret_image_index + 1);
        if (turret_image_index > image_index_max) turret_image_index = firing_image_base;
    });
}

void UNITINFO::animateDamage(int16_t ticks) {
    bool burntOut;
    if (gPlayMode == kPlayRealTime) {
        burn_time = int16_t(burn_time - ticks);
        burntOut = burn_time <= 0;
    } else {
        burntOut = burn_time <= gTurnNumber;
    }
    if (burntOut && (flags & kTreeCover)) {
        RemoveUnitAndLeaveRubble(this);
        return;
    }
    if (burntOut && (unit_type == kLargeRubbleType || unit_type == kSmallRubbleType) && showing_damage) {
        redrawChange(*this, [this] { showing_damage = 0; });
    }
    if (damage_delay != 0) {
        --damage_delay;
        return;
    }
    if (gSettings.getInt(kEffectsSettingRow) != 0) {
        redrawChange(*this, [this] {
            if (damage_index + 1 < damage_max) {
                ++damage_index;
            } else {
                damage_index = damage_base;
            }
        });
    }
    damage_delay = kDamageFrameDelay;
}
