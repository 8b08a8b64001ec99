// The saved forms of a unit.
#include "world/unitsave.h"

#include <cstring>

#include "core/enums.h"
#include "core/objectstream.h"
#include "core/textobject.h"
#include "world/actionmenu.h"
#include "world/damage.h"
#include "world/mapstate.h"
#include "world/building.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unithelpers.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

int16_t gTextFormatVersion = 0;

namespace {

// Unit types with rules of their own in the readers.

// Status bit of a waiting factory exit path: never survives a load.
constexpr uint16_t kStatusExitPathWaiting = 0x800;
// Bits of spare_value that only live during a step.
constexpr int32_t kSpareValueTransientBits = 0x100 | 0x200 | 0x400;
// The first text-format versions with the damage items, the activation list, and a kept
// animation delay of powered buildings.
constexpr int16_t kVersionDamageItems = 114;
constexpr int16_t kVersionActivationList = 117;
constexpr int16_t kVersionKeepsAnimationDelay = 129;
// A plane put in the air by the text reader flies this high.
constexpr int16_t kFlyingHeight = 64;
// Random animation delays of powered buildings: 0 to this minus 1.
constexpr int32_t kAnimationDelaySpread = 25;

// Builders whose last body image comes before their firing images.
bool isBuilderType(int32_t type) { return type == kConstructor || type == kAlienConstructor || type == kEngineer || type == kAlienEngineer || type == kRepairUnit; }

// The type's working row afresh from its template; what was loaded for it stays.
void refreshUnitTypeRow(int32_t type) {
    UnitType& row = gUnitTypes[type];
    uint8_t* images = row.images;
    uint8_t* shadows = row.shadowImages;
    uint8_t* effects = row.effectImages;
    const uint8_t* animation = row.animationData;
    row = gUnitTypeTemplates[type];
    row.images = images;
    row.shadowImages = shadows;
    row.effectImages = effects;
    row.animationData = animation;
}

bool isWaitingForPath(int32_t state) {
    return state == STATE_PATH_RECEIVED || state == STATE_ROUTE || state == STATE_ARRIVED_NEAR ||
           state == STATE_WAIT_PATH;
}

// ----- the binary field list -----

// The one list of the binary form's fields, in stream order. IO is the reader's or the
// writer's visitor; each call names the field's width in bits, which must equal the field's
// size, so a member whose type changes fails to compile instead of shifting the layout.
template <class IO>
void visitUnitFields(UNITINFO& u, IO& io) {
    io.template field<32>(u.unit_type);
    io.template field<16>(u.id);
    io.template field<32>(u.flags);
    io.template field<32>(u.type_flags2);
    io.template field<32>(u.voice_class);
    io.template field<16>(u.x);
    io.template field<16>(u.y);
    io.template field<16>(u.z);
    io.template field<16>(u.grid_x);
    io.template field<16>(u.grid_y);
    io.name(u.name);
    io.template field<16>(u.shadow_offset_x);
    io.template field<16>(u.shadow_offset_y);
    io.template field<8>(u.team);
    io.template field<8>(u.original_team);
    io.template field<8>(u.unit_id);
    io.template field<8>(u.brightness);
    io.template field<8>(u.angle);
    io.template field<16>(u.turn_delay);
    io.template field<16>(u.turret_turn_delay);
    io.template field<16>(u.fire_delay);
    io.template field<16>(u.repair_delay);
    io.template field<16>(u.dissipation_delay);
    io.template field<16>(u.blocked_timer);
    for (uint8_t& seen : u.visible_to) io.template field<8>(seen);
    for (int16_t& spotted : u.spotted_by) io.template field<16>(spotted);
    io.template field<16>(u.max_velocity);
    io.template field<16>(u.velocity);
    io.template field<8>(u.sound);
    io.template field<8>(u.scaler_adjust);
    for (UnitRect* r : {&u.image_rect, &u.shadow_rect}) {
        io.template field<32>(r->left);
        io.template field<32>(r->top);
        io.template field<32>(r->right);
        io.template field<32>(r->bottom);
    }
    io.template field<8>(u.showing_damage);
    io.template field<8>(u.damage_offset_x);
    io.template field<8>(u.damage_offset_y);
    io.template field<8>(u.damage_base);
    io.template field<8>(u.damage_index);
    io.template field<8>(u.damage_max);
    io.template field<8>(u.damage_delay);
    io.template field<8>(u.turret_angle);
    io.template field<8>(u.turret_offset_x);
    io.template field<8>(u.turret_offset_y);
    io.template field<16>(u.total_images);
    io.template field<16>(u.image_base);
    io.template field<16>(u.turret_image_base);
    io.template field<16>(u.firing_image_base);
    io.template field<16>(u.death_image_base);
    io.template field<16>(u.image_index);
    io.template field<16>(u.turret_image_index);
    io.template field<16>(u.image_index_max);
    io.template field<32>(u.explosion_id);
    io.template field<16>(u.explosion_start_frame);
    io.template field<16>(u.status);
    io.template field<32>(u.orders);
    io.template field<32>(u.state);
    io.priorOrders(u.prior_orders);
    io.template field<32>(u.laying_state);
    io.template field<16>(u.MoveTo_grid_x);
    io.template field<16>(u.MoveTo_grid_y);
    io.template field<16>(u.FireOn_grid_x);
    io.template field<16>(u.FireOn_grid_y);
    io.template field<16>(u.group_offset_x);
    io.template field<16>(u.group_offset_y);
    io.template field<16>(u.AI_destination_x);
    io.template field<16>(u.AI_destination_y);
    io.template field<16>(u.build_time);
    io.template field<16>(u.raw_mining);
    io.template field<16>(u.gold_mining);
    io.template field<8>(u.hits);
    io.template field<16>(u.shield_strength);
    io.template field<16>(u.armor);
    io.template field<8>(u.speed);
    io.template field<8>(u.shots);
    io.template field<8>(u.move_and_fire);
    io.template field<16>(u.attack);
    io.template field<16>(u.max_shields);
    io.template field<16>(u.max_hits);
    io.template field<16>(u.max_speed);
    io.template field<16>(u.attack_bonus);
    io.template field<16>(u.shields_bonus);
    io.template field<16>(u.speed_bonus);
    io.template field<16>(u.experience);
    io.template field<8>(u.damage_pending);
    io.template field<16>(u.storage);
    io.template field<16>(u.flags_carried);
    io.template field<16>(u.children_with_flags);
    io.template field<16>(u.training);
    io.template field<8>(u.targeting_mode);
    io.template field<8>(u.enter_mode);
    io.template field<32>(u.cursor);
    io.template field<8>(u.recoil_delay);
    io.template field<8>(u.delayed_reaction);
    io.template field<16>(u.regeneration_delay);
    io.template field<16>(u.infection_timer);
    io.template field<16>(u.infecting_team);
    io.template field<8>(u.bolt_jumps);
    io.template field<32>(u.research_topic);
    io.template field<8>(u.plane_height);
    io.template field<16>(u.pixel_fractions_moved);
    io.template field<8>(u.animation_delay);
    io.template field<8>(u.bobbing_state);
    io.template field<8>(u.delay_counter);
    io.template field<16>(u.burn_time);
    io.template field<32>(u.destRect_ulx);
    io.template field<32>(u.destRect_uly);
    io.template field<32>(u.destRect_lrx);
    io.template field<32>(u.destRect_lry);
    io.template field<32>(u.missionFlags);
    io.template field<32>(u.auto_move);
    io.template field<32>(u.auto_fire);
    io.template field<8>(u.bobbed);
    io.template field<8>(u.spare_flag);
    io.template field<32>(u.disabled_timer);
    io.template field<32>(u.frozen_timer);
    io.template field<8>(u.move_fraction);
    io.template field<8>(u.repeat_build);
    io.template field<16>(u.build_rate);
    io.template field<8>(u.reaction_fire_off);
    io.template field<8>(u.surveying);
    io.template field<32>(u.spare_value);
    io.template field<8>(u.on_map_twice);
    io.template field<16>(u.duplicate_square_x);
    io.template field<16>(u.duplicate_square_y);
    for (CombatFootprint& footprint : u.combat_footprints) io.footprint(footprint);
    io.template object<UnitPath>(u.path);
    io.objectList(u.waypoints);
    io.template field<8>(u.on_patrol);
    io.template field<8>(u.keep_formation);
    io.template field<8>(u.next_waypoint);
    io.template field<16>(u.connectors);
    io.template object<UnitValues>(u.base_values);
    io.template object<UNITINFO>(u.parent_unit);
    io.template object<UNITINFO>(u.pursuit_target);
    io.template object<UNITINFO>(u.fire_target);
    io.template object<UNITINFO>(u.controlled_unit);
    io.buildList(u.build_list);
    io.activationList(u.activation_list);
}

template <int Bits>
using FieldBits = std::conditional_t<Bits == 8, uint8_t, std::conditional_t<Bits == 16, uint16_t, uint32_t>>;

class FieldWriter {
public:
    explicit FieldWriter(BinaryObjectWriter& writer) : fWriter(writer) {}

    template <int Bits, class T>
    void field(T& value) {
        static_assert(sizeof(T) * 8 == Bits, "the field's width differs from its member");
        FieldBits<Bits> bits;
        std::memcpy(&bits, &value, sizeof bits);
        if constexpr (Bits == 8) fWriter.writeByte(bits);
        if constexpr (Bits == 16) fWriter.writeShort(bits);
        if constexpr (Bits == 32) fWriter.writeLong(int32_t(bits));
    }
    void name(char*& text) {
        const size_t length = text ? std::strlen(text) : 0;
        // A name longer than the 16-bit length can say is cut at that length.
        const uint16_t n = uint16_t(length > 0x7FFF ? 0x7FFF : length);
        fWriter.writeShort(n);
        if (n) fWriter.write(text, n);
    }
    void priorOrders(Array<UnitState>& stack) {
        fWriter.writeShort(stack.count());
        for (int i = 0; i < stack.count(); ++i) {
            fWriter.writeLong(stack[i].orders);
            fWriter.writeLong(stack[i].state);
        }
    }
    void footprint(CombatFootprint& footprint) { footprint.write(fWriter); }
    template <class T>
    void object(SmartPointer& reference) {
        fWriter.writeObject(reference.get());
    }
    void objectList(SmartList& list) {
        fWriter.writeShort(list.count());
        for (ListNode* node = list.head(); node; node = node->nextNode()) fWriter.writeObject(node->item.get());
    }
    void buildList(SmartArray& list) { WriteBuildList(list, fWriter); }
    void activationList(SmartList*& list) {
        fWriter.writeByte(list ? 1 : 0);
        if (list) WriteUnitList(*list, fWriter);
    }

private:
    BinaryObjectWriter& fWriter;
};

class FieldReader {
public:
    explicit FieldReader(BinaryObjectReader& reader) : fReader(reader) {}

    template <int Bits, class T>
    void field(T& value) {
        static_assert(sizeof(T) * 8 == Bits, "the field's width differs from its member");
        FieldBits<Bits> bits = 0;
        if constexpr (Bits == 8) fReader.readByte(&bits);
        if constexpr (Bits == 16) fReader.readShort(&bits);
        if constexpr (Bits == 32) fReader.readLong(&bits);
        std::memcpy(&value, &bits, sizeof bits);
    }
    void name(char*& text) {
        delete[] text;
        text = nullptr;
        uint16_t n = 0;
        fReader.readShort(&n);
        if (n == 0 || !fReader.checkCount(n, 1)) return;
        text = new char[size_t(n) + 1];
        fReader.read(text, n);
        text[n] = '\0';
    }
    void priorOrders(Array<UnitState>& stack) {
        stack.clear();
        int16_t count = 0;
        fReader.readShort(&count);
        if (count <= 0 || !fReader.checkCount(uint32_t(count), 8)) return;
        for (int i = 0; i < count && !fReader.hasError(); ++i) {
            UnitState element{};
            fReader.readLong(&element.orders);
            fReader.readLong(&element.state);
            stack.append(element);
        }
    }
    void footprint(CombatFootprint& footprint) { footprint.read(fReader); }
    template <class T>
    void object(SmartPointer& reference) {
        SmartObject* read = fReader.readObject();
        if (read && !dynamic_cast<T*>(read)) {
            // An object of another class where this field needs its own would be used as
            // the wrong type later: the stream is refused instead.
            fReader.fail(StreamError::BadValue);
            read = nullptr;
        }
        reference = read;
    }
    void objectList(SmartList& list) {
        list.clear();
        int16_t count = 0;
        fReader.readShort(&count);
        if (count <= 0 || !fReader.checkCount(uint32_t(count), 2)) return;
        for (int i = 0; i < count && !fReader.hasError(); ++i) {
            SmartPointer item;
            object<UnitPath>(item);
            if (!item.isNull()) list.append(item.get());
        }
    }
    void buildList(SmartArray& list) { ReadBuildList(list, fReader); }
    void activationList(SmartList*& list) {
        uint8_t present = 0;
        fReader.readByte(&present);
        if (present != 1) return;
        if (!list) list = new SmartList();
        ReadUnitList(*list, fReader);
    }

private:
    BinaryObjectReader& fReader;
};

// What every reader recomputes at its end: the rules of the type group and the rectangles.
void bindAndPlace(UNITINFO& unit) {
    unit.path_failures = 0;
    if (IsValidUnitType(unit.unit_type)) BindUnitTypeRules(&unit);
    unit.computeScreenRects();
}

// ----- text form tables -----

struct NamedBit {
    const char* name;
    uint32_t bit;
};

constexpr NamedBit kFlagItems[] = {
    {"alien_clan_unit", kAlienClanUnit},     {"regenerating_unit", kRegeneratingUnit},
    {"spinning_turret", kSpinningTurret},    {"sentry_unit", kSentryUnit},
    {"turret_sprite", kTurretSprite},        {"requires_slab", kRequiresSlab},
    {"standalone", kStandalone},             {"selectable", kSelectable},
    {"electronic_unit", kElectronicUnit},    {"constructor_unit", kConstructorUnit},
    {"fires_missiles", kFiresMissiles},      {"has_firing_sprite", kHasFiringSprite},
    {"hovering", kHovering},                 {"ground_cover", kGroundCover},
    {"upgradeable", kUpgradeable},           {"stationary", kStationary},
    {"mobile_land_unit", kMobileLandUnit},   {"mobile_sea_unit", kMobileSeaUnit},
    {"mobile_air_unit", kMobileAirUnit},     {"missile_unit", kMissileUnit},
    {"building", kBuilding},                 {"walking_unit", kWalkingUnit},
    {"tree_cover", kTreeCover},              {"exploding", kExploding},
    {"alien_life_form_unit", kAlienLifeFormUnit},
};

constexpr NamedBit kStatusItems[] = {
    {"power_on", kStatusPowerOn},   {"disabled", kStatusDisabled},       {"building", kStatusBuilding},
    {"off_map", kStatusOffMap},     {"being_built", kStatusBeingBuilt},  {"entering", kStatusEntering},
    {"frozen", kStatusFrozen},      {"refresh", kStatusRefresh},         {"skipped", kStatusSkipped},
    {"stealthy", kStatusStealthy},
};

constexpr NamedBit kConnectorItems[] = {
    {"connect_north_left", kConnectNorthLeft},   {"connect_north_right", kConnectNorthRight},
    {"connect_east_top", kConnectEastTop},       {"connect_east_bottom", kConnectEastBottom},
    {"connect_south_left", kConnectSouthLeft},   {"connect_south_right", kConnectSouthRight},
    {"connect_west_top", kConnectWestTop},       {"connect_west_bottom", kConnectWestBottom},
    {"connection_being_tested", kConnectionBeingTested},
};

// Team slots 0-5 by the names of the visibility items.
constexpr const char* kVisibleToItems[kCombatTeamCount] = {"visible_to_red",    "visible_to_green",
                                                          "visible_to_blue",   "visible_to_gray",
                                                          "visible_to_yellow", "visible_to_magenta"};
constexpr const char* kSpottedByItems[kCombatTeamCount] = {"spotted_by_red",    "spotted_by_green",
                                                          "spotted_by_blue",   "spotted_by_gray",
                                                          "spotted_by_yellow", "spotted_by_magenta"};

void writeBits(TextObjectWriter& writer, const char* structure, const NamedBit* items, size_t count,
               uint32_t value) {
    writer.beginStructure(structure);
    for (size_t i = 0; i < count; ++i) {
        if (value & items[i].bit) writer.writeBool(items[i].name, 1);
    }
    writer.endStructure();
}

uint32_t readBits(TextStructure& parent, const char* structure, const NamedBit* items, size_t count) {
    SmartPointer held = parent.getStructure(structure);
    auto* s = held.as<TextStructure>();
    if (!s) return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (s->getBool(items[i].name)) value |= items[i].bit;
    }
    return value;
}

// Integer items: name and member, by width.
struct IntItem8 {
    const char* name;
    uint8_t UNITINFO::*member;
};
struct IntItemS8 {
    const char* name;
    int8_t UNITINFO::*member;
};
struct IntItem16 {
    const char* name;
    int16_t UNITINFO::*member;
};
struct IntItem32 {
    const char* name;
    int32_t UNITINFO::*member;
};

// The items of the fourth group after the team (in their text order).
constexpr IntItem8 kGroup4Bytes[] = {{"unit_id", &UNITINFO::unit_id}, {"brightness", &UNITINFO::brightness},
                                     {"angle", &UNITINFO::angle}};
constexpr IntItem16 kGroup4Shorts[] = {{"fire_delay", &UNITINFO::fire_delay},
                                       {"repair_delay", &UNITINFO::repair_delay},
                                       {"turn_delay", &UNITINFO::turn_delay},
                                       {"turret_turn_delay", &UNITINFO::turret_turn_delay},
                                       {"dissipation_delay", &UNITINFO::dissipation_delay}};

// The damage items, read only from new enough text.
constexpr IntItemS8 kDamageOffsets[] = {{"damage_offset_x", &UNITINFO::damage_offset_x},
                                        {"damage_offset_y", &UNITINFO::damage_offset_y}};
constexpr IntItem8 kDamageBytes[] = {{"damage_base", &UNITINFO::damage_base},
                                     {"damage_index", &UNITINFO::damage_index},
                                     {"damage_max", &UNITINFO::damage_max},
                                     {"damage_delay", &UNITINFO::damage_delay}};
constexpr IntItem8 kTurretAngle[] = {{"turret_angle", &UNITINFO::turret_angle}};
constexpr IntItemS8 kTurretOffsets[] = {{"turret_offset_x", &UNITINFO::turret_offset_x},
                                        {"turret_offset_y", &UNITINFO::turret_offset_y}};
constexpr IntItem16 kImageItems[] = {{"total_images", &UNITINFO::total_images},
                                     {"image_base", &UNITINFO::image_base},
                                     {"turret_image_base", &UNITINFO::turret_image_base},
                                     {"firing_image_base", &UNITINFO::firing_image_base},
                                     {"death_image_base", &UNITINFO::death_image_base},
                                     {"image_index", &UNITINFO::image_index},
                                     {"turret_image_index", &UNITINFO::turret_image_index},
                                     {"image_index_max", &UNITINFO::image_index_max}};

// The integer items of the eighth group, before move_and_fire.
constexpr IntItem16 kGroup8Shorts[] = {
    {"MoveTo_grid_x", &UNITINFO::MoveTo_grid_x},       {"MoveTo_grid_y", &UNITINFO::MoveTo_grid_y},
    {"FireOn_grid_x", &UNITINFO::FireOn_grid_x},       {"FireOn_grid_y", &UNITINFO::FireOn_grid_y},
    {"group_offset_x", &UNITINFO::group_offset_x},     {"group_offset_y", &UNITINFO::group_offset_y},
    {"AI_destination_x", &UNITINFO::AI_destination_x}, {"AI_destination_y", &UNITINFO::AI_destination_y},
    {"build_time", &UNITINFO::build_time},             {"raw_mining", &UNITINFO::raw_mining},
    {"gold_mining", &UNITINFO::gold_mining}};
constexpr IntItem16 kStoreItems[] = {{"storage", &UNITINFO::storage},
                                     {"flags_carried", &UNITINFO::flags_carried},
                                     {"children_with_flags", &UNITINFO::children_with_flags},
                                     {"training", &UNITINFO::training}};
constexpr IntItem8 kAnimationBytes[] = {{"plane_height", &UNITINFO::plane_height}};
constexpr IntItem16 kPixelFractions[] = {{"pixel_fractions_moved", &UNITINFO::pixel_fractions_moved}};
constexpr IntItem8 kBobbingBytes[] = {{"animation_delay", &UNITINFO::animation_delay},
                                      {"bobbing_state", &UNITINFO::bobbing_state},
                                      {"delay_counter", &UNITINFO::delay_counter}};
constexpr IntItem32 kDestRectItems[] = {{"destRect_ulx", &UNITINFO::destRect_ulx},
                                        {"destRect_uly", &UNITINFO::destRect_uly},
                                        {"destRect_lrx", &UNITINFO::destRect_lrx},
                                        {"destRect_lry", &UNITINFO::destRect_lry},
                                        {"missionFlags", &UNITINFO::missionFlags}};

template <class Item, size_t N>
void writeInts(TextObjectWriter& writer, const UNITINFO& unit, const Item (&items)[N]) {
    for (const Item& item : items) writer.writeInt(item.name, int32_t(unit.*(item.member)));
}

template <class Item, size_t N>
void readInts(TextStructure& s, UNITINFO& unit, const Item (&items)[N]) {
    for (const Item& item : items) {
        using Field = std::remove_reference_t<decltype(unit.*(item.member))>;
        unit.*(item.member) = Field(s.getIntOrZero(item.name));
    }
}

// The image fields as the typed constructor sets them, for a unit read from text.
void recomputeImages(UNITINFO& u) {
    if (u.unit_type >= kDepot && u.unit_type <= kDock) u.status &= uint16_t(~kStatusPowerOn);
    const UnitType& t = u.type();
    const int bodyCount = t.animationByte(kAnimBodyCount);
    const int turretCount = t.animationByte(kAnimTurretCount);
    const int firingCount = t.animationByte(kAnimFiringCount);
    u.total_images = t.imageCount();
    u.image_base = 0;
    u.turret_image_base = int16_t(bodyCount);
    u.firing_image_base = int16_t(bodyCount + turretCount);
    u.death_image_base = int16_t(bodyCount + turretCount + firingCount);
    u.image_index = int16_t(u.angle + u.image_base);
    u.turret_image_index = int16_t(u.angle + u.turret_image_base);
    if ((u.flags & kWalkingUnit) || (u.type_flags2 & kFlyingImages)) {
        u.image_index_max = int16_t(bodyCount + turretCount - 1);
    } else {
        u.image_index_max = int16_t(bodyCount + u.image_index - 1);
    }
    if (isBuilderType(u.unit_type)) u.image_index_max = int16_t(u.firing_image_base - 1);
    if (u.flags & kSpinningTurret) {
        u.turret_angle = uint8_t(u.firing_image_base);
        const int facing = u.angle & 7;
        u.turret_offset_x = t.turretOffsetX(facing);
        u.turret_offset_y = t.turretOffsetY(facing);
        u.turret_image_index = int16_t(u.firing_image_base + u.turret_image_base);
        u.image_index_max = int16_t(u.firing_image_base + firingCount - 1);
    }
}

}  // namespace

void WriteUnitBinary(UNITINFO& unit, BinaryObjectWriter& writer) {
    FieldWriter io(writer);
    visitUnitFields(unit, io);
    // The live unit is left as it is: what the stream holds is what a load rebuilds.
}

void ReadUnitBinary(UNITINFO& unit, BinaryObjectReader& reader) {
    FieldReader io(reader);
    visitUnitFields(unit, io);
    unit.status &= uint16_t(~kStatusExitPathWaiting);
    unit.spare_value &= ~kSpareValueTransientBits;
    if (unit.build_rate == 0) unit.build_rate = 1;
    if (isWaitingForPath(unit.state)) unit.state = STATE_READY;
    if (!IsValidUnitType(unit.unit_type) || unit.team >= kTeamSlotCount || unit.original_team >= kTeamSlotCount) {
        // Every later use indexes the type table and the team records by these numbers.
        reader.fail(StreamError::BadValue);
        unit.unit_type = 0;
        unit.team = 0;
        unit.original_team = 0;
    }
    // The id was read as a plain field: the id registry learns of it, so that no new unit
    // is given the id of a loaded one.
    unit.setId(unit.id);
    bindAndPlace(unit);
}

void WriteUnitText(UNITINFO& u, TextObjectWriter& w) {
    w.writeEnum("unit_type", gUnitTypeEnum, u.unit_type);
    w.writeInt("id", u.id);
    writeBits(w, "flags", kFlagItems, std::size(kFlagItems), u.flags);
    writeBits(w, "status", kStatusItems, std::size(kStatusItems), u.status);
    w.writeInt("x", u.x);
    w.writeInt("y", u.y);
    w.writeInt("z", u.z);
    w.writeInt("grid_x", u.grid_x + 1);
    w.writeInt("grid_y", u.grid_y + 1);
    w.writeString("name", u.name ? u.name : "");
    w.writeInt("shadow_offset_x", u.shadow_offset_x);
    w.writeInt("shadow_offset_y", u.shadow_offset_y);
    w.writeEnum("team", gTeamEnum, u.team);
    w.writeEnum("original_team", gTeamEnum, u.original_team);
    writeInts(w, u, kGroup4Bytes);
    writeInts(w, u, kGroup4Shorts);
    for (int t = 0; t < kCombatTeamCount; ++t) w.writeBool(kVisibleToItems[t], u.visible_to[t]);
    for (int t = 0; t < kCombatTeamCount; ++t) w.writeInt(kSpottedByItems[t], u.spotted_by[t]);
    w.writeInt("max_velocity", u.max_velocity);
    w.writeInt("velocity", u.velocity);
    w.writeEnum("sound", gSoundEnum, u.sound);
    w.writeInt("scaler_adjust", u.scaler_adjust);
    w.writeBool("showing_damage", u.showing_damage);
    writeInts(w, u, kDamageOffsets);
    writeInts(w, u, kDamageBytes);
    writeInts(w, u, kTurretAngle);
    writeInts(w, u, kTurretOffsets);
    writeInts(w, u, kImageItems);
    w.writeEnum("explosion_id", gUnitTypeEnum, u.explosion_id);
    w.writeInt("explosion_start_frame", u.explosion_start_frame);
    w.writeEnum("orders", gOrdersEnum, u.orders);
    w.writeEnum("state", gStateEnum, u.state);
    w.writeInt("prior_order_count", u.prior_orders.count());
    for (int i = u.prior_orders.count() - 1; i >= 0; --i) {
        w.writeEnum("prior_orders", gOrdersEnum, u.prior_orders[i].orders);
        w.writeEnum("prior_state", gStateEnum, u.prior_orders[i].state);
    }
    w.writeEnum("laying_state", gLayingStateEnum, u.laying_state);
    writeInts(w, u, kGroup8Shorts);
    w.writeInt("hits", u.hits);
    w.writeInt("shield_strength", u.shield_strength);
    w.writeInt("armor", u.armor);
    w.writeInt("speed", u.speed);
    w.writeInt("shots", u.shots);
    w.writeBool("move_and_fire", u.move_and_fire);
    w.writeInt("experience", u.experience);
    w.writeBool("damage_pending", u.damage_pending);
    writeInts(w, u, kStoreItems);
    w.writeBool("targeting_mode", u.targeting_mode);
    w.writeBool("enter_mode", u.enter_mode);
    w.writeEnum("cursor", gCursorEnum, u.cursor);
    w.writeInt("recoil_delay", u.recoil_delay);
    w.writeBool("delayed_reaction", u.delayed_reaction);
    w.writeInt("regeneration_delay", u.regeneration_delay);
    w.writeEnum("research_topic", gResearchTopicEnum, u.research_topic);
    writeInts(w, u, kAnimationBytes);
    writeInts(w, u, kPixelFractions);
    writeInts(w, u, kBobbingBytes);
    w.writeInt("burn_time", u.burn_time);
    writeInts(w, u, kDestRectItems);
    w.writeEnum("auto_move", gAutoMoveEnum, u.auto_move);
    w.writeEnum("auto_fire", gAutoFireEnum, u.auto_fire);
    w.writeBool("bobbed", u.bobbed);
    w.writeInt("move_fraction", u.move_fraction);
    w.writeBool("repeat_build", u.repeat_build);
    w.writeInt("build_rate", u.build_rate);
    w.writeBool("on_map_twice", u.on_map_twice);
    w.writeInt("duplicate_square_x", u.duplicate_square_x);
    w.writeInt("duplicate_square_y", u.duplicate_square_y);
    w.writePointer("path", u.path.get());
    for (ListNode* node = u.waypoints.head(); node; node = node->nextNode()) {
        w.writePointer("waypoints", node->item.get());
    }
    w.writeBool("on_patrol", u.on_patrol);
    w.writeBool("keep_formation", u.keep_formation);
    w.writeInt("next_waypoint", u.next_waypoint);
    writeBits(w, "connectors", kConnectorItems, std::size(kConnectorItems), u.connectors);
    w.writePointer("base_values", u.base_values.get());
    w.writePointer("parent_unit", u.parent_unit.get());
    w.writePointer("controlled_unit", u.controlled_unit.get());
    WriteBuildListText(u.build_list, w);
    w.writeBool("has_activation_list", u.activation_list ? 1 : 0);
    if (u.activation_list) {
        w.beginStructure("activation_list");
        WriteUnitListText(*u.activation_list, w);
        w.endStructure();
    }
}

void ReadUnitText(UNITINFO& u, TextStructure& s) {
    // 1-2: the type, its row afresh from the template, and the type's words.
    int32_t type = s.getEnum("unit_type", gUnitTypeEnum);
    if (!IsValidUnitType(type)) type = 0;
    u.unit_type = type;
    refreshUnitTypeRow(type);
    u.setId(uint16_t(s.getIntOrZero("id")));  // registered, as the binary reader does
    const UnitType& t = u.type();
    u.flags = t.flags & ~uint32_t(kHovering);
    if (readBits(s, "flags", kFlagItems, std::size(kFlagItems)) & kHovering) u.flags |= kHovering;
    u.type_flags2 = t.flags2;
    u.voice_class = t.voiceClass;

    // 3: status.
    u.status = uint16_t(readBits(s, "status", kStatusItems, std::size(kStatusItems)));
    if (type == kInfiltrator || type == kEwPod || type == kPsiSpawn) u.status |= kStatusStealthy;
    u.reaction_fire_off = 0;

    // 4-5: position, name, teams.
    u.x = int16_t(s.getIntOrZero("x"));
    u.y = int16_t(s.getIntOrZero("y"));
    u.z = int16_t(s.getIntOrZero("z"));
    u.grid_x = int16_t(s.getIntOrZero("grid_x") - 1);
    u.grid_y = int16_t(s.getIntOrZero("grid_y") - 1);
    u.setName(s.getString("name").text());
    u.shadow_offset_x = int16_t(s.getIntOrZero("shadow_offset_x"));
    u.shadow_offset_y = int16_t(s.getIntOrZero("shadow_offset_y"));
    int16_t team = s.getEnum("team", gTeamEnum);
    if (team < 0 || team >= kTeamSlotCount) team = 0;
    s.getEnum("original_team", gTeamEnum);
    u.team = uint8_t(team);
    u.original_team = u.team;
    u.flags |= kTeamFlagWords[team];

    // 6-7: the values of the text's fourth to sixth groups.
    readInts(s, u, kGroup4Bytes);
    readInts(s, u, kGroup4Shorts);
    u.blocked_timer = 0;
    for (int i = 0; i < kCombatTeamCount; ++i) u.visible_to[i] = s.getBool(kVisibleToItems[i]) ? 1 : 0;
    for (int i = 0; i < kCombatTeamCount; ++i) u.spotted_by[i] = int16_t(s.getIntOrZero(kSpottedByItems[i]));
    u.visible_to[kAlienTeam] = 0;
    u.spotted_by[kAlienTeam] = 0;
    u.disabled_timer = 0;
    u.frozen_timer = 0;
    u.spare_flag = 0;
    u.message_applied = 0;
    u.max_velocity = int16_t(s.getIntOrZero("max_velocity"));
    u.velocity = int16_t(s.getIntOrZero("velocity"));
    u.sound = uint8_t(s.getEnum("sound", gSoundEnum));
    u.scaler_adjust = uint8_t(s.getIntOrZero("scaler_adjust"));
    if (gTextFormatVersion >= kVersionDamageItems) {
        u.showing_damage = s.getBool("showing_damage") ? 1 : 0;
        readInts(s, u, kDamageOffsets);
        readInts(s, u, kDamageBytes);
    } else {
        u.showing_damage = 0;
    }
    readInts(s, u, kTurretAngle);
    readInts(s, u, kTurretOffsets);
    u.explosion_id = s.getEnum("explosion_id", gUnitTypeEnum);
    u.explosion_start_frame = int16_t(s.getIntOrZero("explosion_start_frame"));

    // 8: the image fields follow from the type, not from the text.
    recomputeImages(u);

    // 9: orders; each prior pair goes to the bottom, so the stack ends as it was written.
    u.orders = s.getEnum("orders", gOrdersEnum);
    u.state = s.getEnum("state", gStateEnum);
    u.prior_orders.clear();
    const int32_t priorCount = s.getIntOrZero("prior_order_count");
    for (int32_t i = 0; i < priorCount; ++i) {
        SmartPointer orderItem = s.findField("prior_orders");
        if (orderItem.isNull()) break;
        int16_t priorOrders = 0;
        int16_t priorState = 0;
        gOrdersEnum.valueOf(orderItem.as<TextItem>()->asWord().text(), &priorOrders);
        priorState = s.getEnum("prior_state", gStateEnum);
        if (!u.prior_orders.insertAt(UnitState{priorOrders, priorState}, 0)) break;
    }
    u.laying_state = s.getEnum("laying_state", gLayingStateEnum);

    // 10: the rest of the eighth group.
    readInts(s, u, kGroup8Shorts);
    u.hits = uint8_t(s.getIntOrZero("hits"));
    u.shield_strength = int16_t(s.getIntOrZero("shield_strength"));
    u.armor = int16_t(s.getIntOrZero("armor"));
    u.speed = uint8_t(s.getIntOrZero("speed"));
    u.shots = uint8_t(s.getIntOrZero("shots"));
    u.move_and_fire = s.getBool("move_and_fire") ? 1 : 0;
    u.experience = int16_t(s.getIntOrZero("experience"));
    u.damage_pending = s.getBool("damage_pending") ? 1 : 0;
    readInts(s, u, kStoreItems);
    u.targeting_mode = s.getBool("targeting_mode") ? 1 : 0;
    u.enter_mode = s.getBool("enter_mode") ? 1 : 0;
    u.cursor = s.getEnum("cursor", gCursorEnum);
    u.recoil_delay = uint8_t(s.getIntOrZero("recoil_delay"));
    u.delayed_reaction = s.getBool("delayed_reaction") ? 1 : 0;
    u.regeneration_delay = int16_t(s.getIntOrZero("regeneration_delay"));
    u.research_topic = s.getEnum("research_topic", gResearchTopicEnum);
    readInts(s, u, kAnimationBytes);
    readInts(s, u, kPixelFractions);
    readInts(s, u, kBobbingBytes);
    u.burn_time = int16_t(s.getIntOrZero("burn_time"));
    readInts(s, u, kDestRectItems);
    u.auto_move = s.getEnum("auto_move", gAutoMoveEnum);
    u.auto_fire = s.getEnum("auto_fire", gAutoFireEnum);
    u.bobbed = s.getBool("bobbed") ? 1 : 0;
    u.move_fraction = uint8_t(s.getIntOrZero("move_fraction"));
    u.repeat_build = s.getBool("repeat_build") ? 1 : 0;
    u.build_rate = int16_t(s.getIntOrZero("build_rate"));
    u.on_map_twice = s.getBool("on_map_twice") ? 1 : 0;
    u.duplicate_square_x = int16_t(s.getIntOrZero("duplicate_square_x"));
    u.duplicate_square_y = int16_t(s.getIntOrZero("duplicate_square_y"));
    u.attack_bonus = 0;
    u.shields_bonus = 0;
    u.speed_bonus = 0;
    if (gTextFormatVersion < kVersionKeepsAnimationDelay && (u.type_flags2 & kSwitchablePower)) {
        u.animation_delay = uint8_t(WorldRandomBelow(32768) * kAnimationDelaySpread / 32768);
    }

    // 11: references and lists.
    if (u.build_rate == 0) u.build_rate = 1;
    SmartPointer path = s.getPointer("path");
    u.path = dynamic_cast<UnitPath*>(path.get()) ? path.get() : nullptr;
    u.waypoints.clear();
    for (;;) {
        SmartPointer waypoint = s.getPointer("waypoints");
        if (waypoint.isNull()) break;
        if (dynamic_cast<UnitPath*>(waypoint.get())) u.waypoints.append(waypoint.get());
    }
    u.on_patrol = s.getBool("on_patrol") ? 1 : 0;
    u.keep_formation = s.getBool("keep_formation") ? 1 : 0;
    u.next_waypoint = uint8_t(s.getIntOrZero("next_waypoint"));
    u.path_failures = 0;
    u.connectors = uint16_t(readBits(s, "connectors", kConnectorItems, std::size(kConnectorItems)));
    SmartPointer values = s.getPointer("base_values");
    u.base_values = dynamic_cast<UnitValues*>(values.get()) ? values.get() : nullptr;
    SmartPointer parent = s.getPointer("parent_unit");
    u.parent_unit = dynamic_cast<UNITINFO*>(parent.get()) ? parent.get() : nullptr;
    SmartPointer controlled = s.getPointer("controlled_unit");
    u.controlled_unit = dynamic_cast<UNITINFO*>(controlled.get()) ? controlled.get() : nullptr;
    ReadBuildListText(u.build_list, s);

    // 12: the activation list, from new enough text only.
    if (gTextFormatVersion >= kVersionActivationList && s.getBool("has_activation_list")) {
        SmartPointer held = s.getStructure("activation_list");
        if (auto* list = held.as<TextStructure>()) {
            if (!u.activation_list) u.activation_list = new SmartList();
            ReadUnitListText(*u.activation_list, *list);
        }
    }

    // 13-15.
    if (isWaitingForPath(u.state)) u.state = STATE_READY;
    u.updateAttributes(GetExperienceLevel(&u));
    if (u.hits > u.max_hits) u.hits = uint8_t(u.max_hits < 0 ? 0 : u.max_hits);
    if (u.shield_strength > u.max_shields) u.shield_strength = u.max_shields;
    BindUnitTypeRules(&u);

    // 16: an aircraft on the ground is put in the air.
    if ((u.flags & kMobileAirUnit) && !(u.flags & kHovering)) {
        u.plane_height = kFlyingHeight;
        u.shadow_offset_x = int16_t(u.shadow_offset_x - kFlyingHeight);
        u.shadow_offset_y = int16_t(u.shadow_offset_y - kFlyingHeight);
        u.shadow_rect.left += kFlyingHeight;
        u.shadow_rect.top += kFlyingHeight;
        u.shadow_rect.right += kFlyingHeight;
        u.shadow_rect.bottom += kFlyingHeight;
        u.flags |= kHovering;
    }

    // 17.
    u.computeScreenRects();
    u.destRect_ulx = 0;
    u.destRect_uly = 0;
    u.destRect_lrx = 0;
    u.destRect_lry = 0;
    u.setDefaultAutoModes();
}
