// The unit object UNITINFO: everything that stands, moves or happens on the map.
#include "world/unit.h"

#include <cstring>

#include "world/computerplayer.h"
#include "core/objectstream.h"
#include "world/gamestate.h"
#include "world/actionmenu.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitsave.h"
#include "world/unitvalues.h"

// Builds, copies and destroys units and keeps two tallies in step with their lifetimes: the live
// object count and the number of holders of each id. The full constructor layers its data: type
// row first, then the team's flag word, then the team's current values, and from those the
// automatic modes and visibility. The empty constructor leaves the fields to the persistence
// functions that the read and write methods forward to. Constructors raise the live count and the
// destructor lowers it, while an id is counted through fCountedId, so setId must be used to change
// the id of a counted unit.
uint16_t gUnitInfoClassId = 0;

namespace {

const QELRegisterClass gUnitInfoClass("UNITINFO", &gUnitInfoClassId, NewObjectOf<UNITINFO>);

int16_t gLiveUnitCount = 0;

/** How many live unit objects hold each id (copies included). */
uint16_t gIdHolders[0x10000] = {};

// Saturates at 0xFFFF instead of wrapping to 0, which would make a held id look free.
void countId(uint16_t id) {
    if (id != kNoUnitId && gIdHolders[id] != 0xFFFF) ++gIdHolders[id];
}

void uncountId(uint16_t id) {
    if (id != kNoUnitId && gIdHolders[id] != 0) --gIdHolders[id];
}

/** Grow steps of the prior-orders stack and the build list, and a build list entry's size. */
constexpr int16_t kPriorOrdersGrowStep = 5;
constexpr int16_t kBuildListGrowStep = 5;
constexpr uint16_t kBuildListEntrySize = 8;

/** Types that start stealthy, and the types kept hidden from other teams. */

bool startsHidden(int32_t type) {
    return type == kLandMine || type == kSeaMine || type == kInfiltrator || type == kSubmarine ||
           type == kAlienSubmarine || type == kPsiSpawn;
}

/** Real-time turn delays. */
constexpr int16_t kTurnDelayScale = 320;
constexpr int16_t kDefaultTurnDelay = 20;

/** Automatic modes. */
constexpr int32_t kAutoMoveNone = 0;
constexpr int32_t kAutoMoveHold = 1;
constexpr int32_t kAutoMoveComputer = 2;
constexpr int32_t kAutoFireOff = 0;
constexpr int32_t kAutoFireReturn = 1;
constexpr int32_t kAutoFireFree = 2;
constexpr int32_t kAutoFireAgent = 3;

}  // namespace

int16_t UNITINFO::liveCount() { return gLiveUnitCount; }

bool IsUnitIdInUse(uint16_t id) { return id != kNoUnitId && gIdHolders[id] != 0; }

// The live count rises before the validity check because the destructor lowers it for rejected
// units too. A rejected unit keeps unit_type -1 and holds no counted id.
UNITINFO::UNITINFO(int32_t unitType, uint8_t unitTeam, uint16_t unitId, uint8_t unitAngle)
    : prior_orders(kPriorOrdersGrowStep), build_list(kBuildListGrowStep, kBuildListEntrySize) {
    ++gLiveUnitCount;
    if (!IsValidUnitType(unitType) || unitTeam >= kTeamSlotCount) {
        // Not a unit of the game: an empty unit that no list or index will take.
        fCountedId = kNoUnitId;
        id = kNoUnitId;
        return;
    }
    unit_type = unitType;
    team = unitTeam;
    original_team = unitTeam;
    id = unitId;
    fCountedId = unitId;
    countId(unitId);

    const UnitType& t = type();
    UnitValues* values = GetUnitValues(gTeams[team], unitType);
    base_values = values;

    const uint16_t teamFlags = gTeams[team].catalogue ? gTeams[team].catalogue->flagWord : 0;
    // The team's flags are merged in here, so later tests of flags see both type and team traits.
    flags = t.flags | teamFlags;
    type_flags2 = t.flags2;
    voice_class = t.voiceClass;

    status = 0;
    if (team == kAlienTeam && (flags & kRegeneratingUnit)) status = kStatusDisabled;
    // Must follow the line above, which assigns status outright; this one only adds a bit. The set
    // differs from startsHidden: an kEwPod is stealthy yet not hidden at the start, and mines are
    // the reverse.
    if (unitType == kInfiltrator || unitType == kEwPod || unitType == kPsiSpawn) status |= kStatusStealthy;

    brightness = 255;
    notify_tasks = 1;
    sound_table = t.soundTable;
    BindUnitTypeRules(this);

    const int bodyCount = t.animationByte(kAnimBodyCount);
    const int turretCount = t.animationByte(kAnimTurretCount);
    const int firingCount = t.animationByte(kAnimFiringCount);
    total_images = t.imageCount();
    image_base = 0;
    // The image ranges lie end to end: with 8 body, 8 turret and 4 firing images, the turret
    // starts at 8, firing at 16 and death at 20.
    turret_image_base = int16_t(bodyCount);
    firing_image_base = int16_t(bodyCount + turretCount);
    death_image_base = int16_t(bodyCount + turretCount + firingCount);
    angle = unitAngle;
    dissipation_delay = kTicksPerTurn;
    image_index = int16_t(unitAngle + image_base);
    turret_image_index = int16_t(unitAngle + turret_image_base);
    if ((flags & kWalkingUnit) || (type_flags2 & kFlyingImages)) {
        image_index_max = int16_t(bodyCount + turretCount - 1);
    } else {
        image_index_max = int16_t(bodyCount + image_index - 1);
    }

    // Without team values the combat fields stay 0, so the unit counts as unarmed and immobile
    // below.
    if (values) {
        hits = uint8_t(values->hits);
        max_hits = values->hits;
        shield_strength = values->shields;
        max_shields = values->shields;
        attack = values->attack;
        armor = values->armor;
        speed = uint8_t(values->speed);
        max_speed = values->speed;
        shots = uint8_t(values->rounds);
        move_and_fire = values->move_and_fire;
        storage = values->storage;
        training = values->training;
        missionFlags = values->missionFlags;
        if (gPlayMode == kPlayRealTime) {
            // Faster units wait less between turns: speed 16 gives 320 / 16 = 20, speed 40 gives
            // 8. The test also prevents a division by zero.
            turn_delay = max_speed > 0 ? int16_t(kTurnDelayScale / max_speed) : kDefaultTurnDelay;
            turret_turn_delay = kDefaultTurnDelay;
            // Spreads the rounds over one turn: 4 rounds give 1280 / 4 = 320 ticks. Zero rounds
            // count as one.
            if (unitType == kGasCloud) fire_delay = int16_t(kTicksPerTurn / (values->rounds > 0 ? values->rounds : 1));
        }
    }

    // Reads unit_type, team, attack and max_speed, so it has to come after they are set.
    setDefaultAutoModes();

    for (int i = 0; i < kTeamSlotCount; ++i) {
        visible_to[i] = startsHidden(unitType) ? 0 : gAllSquaresVisible;
        spotted_by[i] = 0;
    }
    // Comes after the loop so that a team sees its own unit even when the type starts hidden.
    visible_to[team] = 1;
}

UNITINFO::UNITINFO() : prior_orders(kPriorOrdersGrowStep), build_list(kBuildListGrowStep, kBuildListEntrySize) {
    ++gLiveUnitCount;
    unit_type = -1;
    // The placeholder id 0 is not counted; a later setId has nothing to release and counts the
    // real id.
    fCountedId = kNoUnitId;
    id = 0;
}

UNITINFO::UNITINFO(const UNITINFO& source)
    : TextFileObject(source),
      prior_orders(kPriorOrdersGrowStep),
      build_list(kBuildListGrowStep, kBuildListEntrySize) {
    // The member-wise assignment below does not touch the tallies, so the copy counts itself here
    // and its id at the end. The id therefore stays in use until the copy is gone too.
    ++gLiveUnitCount;
    *this = source;
    prior_orders.clear();
    dependent_tasks.clear();
    for (CombatFootprint& footprint : combat_footprints) footprint = CombatFootprint();
    // The assignment copied the raw pointer; keeping it would make both destructors delete the
    // same buffer.
    name = nullptr;
    blocked_timer = 0;
    path_failures = 0;
    fCountedId = id;
    countId(id);
}

UNITINFO::~UNITINFO() {
    --gLiveUnitCount;
    // Releases the id that was counted, not the public id field, which can be written without the
    // registry noticing.
    uncountId(fCountedId);
    delete[] name;
    name = nullptr;
    // The rest is released by the members' destructors in reverse declaration order:
    // footprints, the task lists, the unit references, the build list, the base values,
    // the prior orders, the waypoints and the path.
}

void UNITINFO::setId(uint16_t newId) {
    uncountId(fCountedId);
    id = newId;
    fCountedId = newId;
    countId(newId);
}

// Agents are tested before hidden attackers. A computer team's armed mover gets the computer mode
// and a human's gets none, while units that lack attack or speed get none and hold respectively.
// Hidden attackers hold fire under the computer and only return it for a human; a human's other
// units fire freely in real time but only return fire in turn modes.
void UNITINFO::setDefaultAutoModes() {
    const bool armedMover = attack > 0 && max_speed > 0;
    const bool agent = unit_type == kInfiltrator || unit_type == kEwPod;
    const bool hiddenAttacker = unit_type == kSubmarine || unit_type == kPsiSpawn || unit_type == kAlienSubmarine;
    if (IsComputerTeam(team)) {
        auto_move = armedMover ? kAutoMoveComputer : kAutoMoveNone;
        auto_fire = agent ? kAutoFireAgent : hiddenAttacker ? kAutoFireOff : kAutoFireFree;
    } else {
        auto_move = armedMover ? kAutoMoveNone : kAutoMoveHold;
        if (agent) {
            auto_fire = kAutoFireAgent;
        } else if (hiddenAttacker) {
            auto_fire = kAutoFireReturn;
        } else {
            auto_fire = gPlayMode == kPlayRealTime ? kAutoFireFree : kAutoFireReturn;
        }
    }
}

// The saved forms of a unit are those of the unit persistence module.
void UNITINFO::readBinary(BinaryObjectReader& reader) { ReadUnitBinary(*this, reader); }
void UNITINFO::writeBinary(BinaryObjectWriter& writer) { WriteUnitBinary(*this, writer); }
void UNITINFO::readText(TextStructure& structure) { ReadUnitText(*this, structure); }
void UNITINFO::writeText(TextObjectWriter& writer) { WriteUnitText(*this, writer); }

void UnitEventEmergencyStop::execute() {
    auto* stopped = unit.as<UNITINFO>();
    // The event runs at the end of the step, by which time the unit may have been destroyed; the
    // reference keeps the object alive, so its hits must be checked.
    if (stopped && stopped->hits > 0) stopped->emergencyStop();
}
