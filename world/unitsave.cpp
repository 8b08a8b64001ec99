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

// Saves and loads a unit in two forms: a binary stream of fixed-width fields and a text of named
// ones. The binary form walks one field list with a writing or a reading visitor, so both
// directions share a layout; the text form walks a table whose rows pair a writer with an optional
// reader. Both readers then correct what was read, bind the rules of the unit's type and compute
// its screen rectangles. The text rows share gTextFormatVersion, which must hold the version of
// the text before ReadUnitText runs, since it decides which rows are read.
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
// Compared by greater-or-equal: a text of version 117 is asked for the list, one of version 116 is
// not.
constexpr int16_t kVersionActivationList = 117;
// Compared the other way round: a text below 129, such as 128, has its animation_delay read and
// then replaced if the unit has kSwitchablePower.
constexpr int16_t kVersionKeepsAnimationDelay = 129;
// A plane put in the air by the text reader flies this high.
constexpr int16_t kFlyingHeight = 64;
// Random animation delays of powered buildings: 0 to this minus 1.
constexpr int32_t kAnimationDelaySpread = 25;

// Builders whose last body image comes before their firing images.
bool isBuilderType(int32_t type) { return type == kConstructor || type == kAlienConstructor || type == kEngineer || type == kAlienEngineer || type == kRepairUnit; }

// The type's working row afresh from its template; what was loaded for it stays.
void refreshUnitTypeRow(int32_t type) {
    // The four pointers are set aside because the assignment from the template overwrites the
    // whole row; they are put back after it. The type must already be a valid index, which the
    // unit_type row sees to by turning a bad one into 0. The row is shared by the units of the
    // type, so attributes changed in it are reset for them too.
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

// Both readers use this to turn such a state into STATE_READY, so that a loaded unit is not left
// in the middle of a path search.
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
    // The order of these calls is the layout of the stream. No version is consulted here, so
    // adding, removing or moving a call shifts whatever follows it, and streams saved before the
    // change no longer match the list. The word template is needed because IO is a template
    // parameter and field is a member template of it.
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
    // The arrays go out without a count, so their lengths are part of the layout: one more slot in
    // visible_to would move the later fields by one byte, one more in spotted_by by two. The same
    // holds for combat_footprints further down.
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
    // The class named here is what the reader demands of the object it gets. The writer takes the
    // same argument and ignores it, so that one call fits both visitors.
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

// The unsigned carrier for a field's bits: 8 gives uint8_t, 16 gives uint16_t, and any other width
// falls through to uint32_t.
template <int Bits>
using FieldBits = std::conditional_t<Bits == 8, uint8_t, std::conditional_t<Bits == 16, uint16_t, uint32_t>>;

// The writing visitor of visitUnitFields. Its members match those of FieldReader by name and by
// the bytes they handle; changing one side alone makes the two disagree about where the next field
// starts. It keeps only a reference, so the stream writer must outlive it.
class FieldWriter {
public:
    explicit FieldWriter(BinaryObjectWriter& writer) : fWriter(writer) {}

    template <int Bits, class T>
    void field(T& value) {
        static_assert(sizeof(T) * 8 == Bits, "the field's width differs from its member");
        FieldBits<Bits> bits;
        // The bytes are copied, not converted, so signed and enum members pass through unchanged:
        // a 16-bit -1 is carried as 0xFFFF and comes back as -1. Of the three tests below, if
        // constexpr keeps just the call for this width.
        std::memcpy(&bits, &value, sizeof bits);
        if constexpr (Bits == 8) fWriter.writeByte(bits);
        if constexpr (Bits == 16) fWriter.writeShort(bits);
        if constexpr (Bits == 32) fWriter.writeLong(int32_t(bits));
    }
    // A null name and an empty one are written alike, as length 0, and both come back as null. The
    // characters go out without a terminator; the reader adds its own.
    void name(char*& text) {
        const size_t length = text ? std::strlen(text) : 0;
        // A name longer than the 16-bit length can say is cut at that length.
        const uint16_t n = uint16_t(length > 0x7FFF ? 0x7FFF : length);
        fWriter.writeShort(n);
        if (n) fWriter.write(text, n);
    }
    // After the count come eight bytes for each pair, from index 0 upward. The reader appends in
    // the same order, so the stack comes back the same way up; the text form goes from the top
    // down instead.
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
    // The count has to equal the number of references that follow, because the reader takes that
    // many before it moves on to the next field.
    void objectList(SmartList& list) {
        fWriter.writeShort(list.count());
        for (ListNode* node = list.head(); node; node = node->nextNode()) fWriter.writeObject(node->item.get());
    }
    void buildList(SmartArray& list) { WriteBuildList(list, fWriter); }
    // Null and empty stay apart: a null list writes 0 and nothing more, an empty one writes 1 and
    // then whatever WriteUnitList puts out for it.
    void activationList(SmartList*& list) {
        fWriter.writeByte(list ? 1 : 0);
        if (list) WriteUnitList(*list, fWriter);
    }

private:
    BinaryObjectWriter& fWriter;
};

// The reading visitor of visitUnitFields. Its members return nothing: trouble is recorded in the
// stream reader, and visitUnitFields has no early exit, so the walk goes on to its end even after
// a failure. Whoever reads a unit has to look at the stream reader afterwards to learn whether the
// fields can be used.
class FieldReader {
public:
    explicit FieldReader(BinaryObjectReader& reader) : fReader(reader) {}

    template <int Bits, class T>
    void field(T& value) {
        static_assert(sizeof(T) * 8 == Bits, "the field's width differs from its member");
        // Starts at zero so that the member gets a defined value even if the read does not fill
        // it.
        FieldBits<Bits> bits = 0;
        if constexpr (Bits == 8) fReader.readByte(&bits);
        if constexpr (Bits == 16) fReader.readShort(&bits);
        if constexpr (Bits == 32) fReader.readLong(&bits);
        std::memcpy(&value, &bits, sizeof bits);
    }
    void name(char*& text) {
        // The old name is freed and the pointer set to null first, so an early return leaves no
        // dangling pointer. A length of 3 then takes a buffer of 4, with the terminator at index
        // 3.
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
        // A pair is two 32-bit values, hence 8 bytes an element. A count of zero or below leaves
        // the stack empty.
        if (count <= 0 || !fReader.checkCount(uint32_t(count), 8)) return;
        // The error test stops a large count from filling the stack after the stream has broken:
        // with a count of 1000 and a failure in the tenth pair, the other 990 are not added.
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
        // A null reference passes without a failure, as a unit need not have a path, a parent or a
        // target. Only an object of the wrong class fails the stream.
        SmartObject* read = fReader.readObject();
        if (read && !dynamic_cast<T*>(read)) {
            // An object of another class where this field needs its own would be used as
            // the wrong type later: the stream is refused instead.
            fReader.fail(StreamError::BadValue);
            // With this the field ends as null instead of holding the refused object.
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
            // Going through object<UnitPath> gives a waypoint the same class check as a single
            // reference. A null item is left out, so the list can end up shorter than the count in
            // the stream.
            object<UnitPath>(item);
            if (!item.isNull()) list.append(item.get());
        }
    }
    void buildList(SmartArray& list) { ReadBuildList(list, fReader); }
    void activationList(SmartList*& list) {
        uint8_t present = 0;
        fReader.readByte(&present);
        // Any byte other than 1 counts as no list, and nothing further is read for it.
        if (present != 1) return;
        // A list the unit already has is handed on to be read into; the member is a plain pointer,
        // and overwriting it would lose the old list.
        if (!list) list = new SmartList();
        ReadUnitList(*list, fReader);
    }

private:
    BinaryObjectReader& fReader;
};

// What every reader recomputes at its end: the rules of the type group and the rectangles.
void bindAndPlace(UNITINFO& unit) {
    // path_failures is not in the binary field list, so without this line the unit would keep
    // whatever value it had before the read.
    unit.path_failures = 0;
    if (IsValidUnitType(unit.unit_type)) BindUnitTypeRules(&unit);
    unit.computeScreenRects();
}

// ----- text form tables -----

struct NamedBit {
    const char* name;
    uint32_t bit;
};

// The names are the words of the text form: a bit without an entry here is never written, and
// renaming an entry makes texts with the old name lose that bit. Of these items the reader takes
// back only hovering; the others serve the writer.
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

// The reader builds the whole status word from these items, so a status bit that is missing from
// the table does not survive a save and load through text.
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

// Only set bits are written; a clear bit shows by its absence. A value with none of the listed
// bits still writes the structure, with nothing in it.
void writeBits(TextObjectWriter& writer, const char* structure, const NamedBit* items, size_t count,
               uint32_t value) {
    writer.beginStructure(structure);
    for (size_t i = 0; i < count; ++i) {
        if (value & items[i].bit) writer.writeBool(items[i].name, 1);
    }
    writer.endStructure();
}

// The counterpart of writeBits. The word is built up from 0, so a false item leaves its bit clear
// and a missing structure gives 0. With power_on and frozen set in the status structure the result
// is kStatusPowerOn | kStatusFrozen.
uint32_t readBits(TextStructure& parent, const char* structure, const NamedBit* items, size_t count) {
    // held keeps the structure referenced while the bare pointer s is in use.
    SmartPointer held = parent.getStructure(structure);
    auto* s = held.as<TextStructure>();
    if (!s) return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (s->getBool(items[i].name)) value |= items[i].bit;
    }
    return value;
}

// The image fields as the typed constructor sets them, for a unit read from text.
void recomputeImages(UNITINFO& u) {
    // A range test on the type numbers: a type inserted between kDepot and kDock would come under
    // it as well. It runs after the status row, so a power_on read from the text is taken away
    // again for these types.
    if (u.unit_type >= kDepot && u.unit_type <= kDock) u.status &= uint16_t(~kStatusPowerOn);
    const UnitType& t = u.type();
    const int bodyCount = t.animationByte(kAnimBodyCount);
    const int turretCount = t.animationByte(kAnimTurretCount);
    const int firingCount = t.animationByte(kAnimFiringCount);
    u.total_images = t.imageCount();
    u.image_base = 0;
    // The image groups lie one behind another: body, turret, firing, death. With 8 body, 8 turret
    // and 4 firing images the bases are 0, 8, 16 and 20; at angle 2 the body image is 2 and the
    // turret image 8 + 2 = 10.
    u.turret_image_base = int16_t(bodyCount);
    u.firing_image_base = int16_t(bodyCount + turretCount);
    u.death_image_base = int16_t(bodyCount + turretCount + firingCount);
    u.image_index = int16_t(u.angle + u.image_base);
    u.turret_image_index = int16_t(u.angle + u.turret_image_base);
    // The first of three rules for the last image, where a later rule replaces an earlier one.
    // With 8 body and 8 turret images, a walking unit or one with kFlyingImages ends at 8 + 8 - 1
    // = 15. Other units count on from their current image: 4 body images at angle 0 end at 3.
    if ((u.flags & kWalkingUnit) || (u.type_flags2 & kFlyingImages)) {
        u.image_index_max = int16_t(bodyCount + turretCount - 1);
    } else {
        u.image_index_max = int16_t(bodyCount + u.image_index - 1);
    }
    // Has to stay behind the branch above, whose result it replaces for the builder types. The
    // range then ends just before the firing group.
    if (isBuilderType(u.unit_type)) u.image_index_max = int16_t(u.firing_image_base - 1);
    // Has to be the last step, since it replaces the image range set above and also the turret
    // angle and offsets that were read from the text. The range now ends with the firing group: a
    // firing base of 16 and 4 firing images give 16 + 4 - 1 = 19.
    if (u.flags & kSpinningTurret) {
        u.turret_angle = uint8_t(u.firing_image_base);
        // Keeps the facing within 0 to 7 for the two offset lookups, whatever angle the text gave:
        // 10 becomes 2.
        const int facing = u.angle & 7;
        u.turret_offset_x = t.turretOffsetX(facing);
        u.turret_offset_y = t.turretOffsetY(facing);
        u.turret_image_index = int16_t(u.firing_image_base + u.turret_image_base);
        u.image_index_max = int16_t(u.firing_image_base + firingCount - 1);
    }
}


// The unit's text form: one row per field, in the text's order, with the first text-format
// version that holds it. WriteUnitText writes every row; ReadUnitText reads the rows the
// text's version holds and leaves the rest as the fields the text does not hold are set.
// A row without a reader is written only: the reader derives that field from the type.
struct UnitTextField {
    // The key in the text. It is handed to write and read, so that one function can serve rows
    // with different names.
    const char* name;
    int16_t since;  // the first text-format version that holds the field
    void (*write)(UNITINFO& u, TextObjectWriter& w, const char* name);
    void (*read)(UNITINFO& u, TextStructure& s, const char* name);
};

// The member is a template argument, so the instance for one field is an ordinary function whose
// address fits the plain function pointers of UnitTextField. The value is widened to 32 bits on
// the way out and keeps its sign: an int16_t of -1 is written as -1.
template <auto Member>
void writeIntField(UNITINFO& u, TextObjectWriter& w, const char* name) {
    w.writeInt(name, int32_t(u.*Member));
}
template <auto Member>
void readIntField(UNITINFO& u, TextStructure& s, const char* name) {
    using Field = std::remove_reference_t<decltype(u.*Member)>;
    // The cast narrows without a range check: a number too large for the member keeps only its low
    // bits, so 300 read into an 8-bit field becomes 44.
    u.*Member = Field(s.getIntOrZero(name));
}
template <auto Member>
void writeBoolField(UNITINFO& u, TextObjectWriter& w, const char* name) {
    w.writeBool(name, int32_t(u.*Member));
}
template <auto Member>
void readBoolField(UNITINFO& u, TextStructure& s, const char* name) {
    using Field = std::remove_reference_t<decltype(u.*Member)>;
    // Stores exactly 0 or 1, even where the member held some other nonzero value when it was
    // written.
    u.*Member = Field(s.getBool(name) ? 1 : 0);
}
// Table is a reference among the template arguments, so it has to name an object with static
// storage, such as a global enum table.
template <auto Member, EnumsSortedByName& Table>
void writeEnumField(UNITINFO& u, TextObjectWriter& w, const char* name) {
    w.writeEnum(name, Table, int32_t(u.*Member));
}
template <auto Member, EnumsSortedByName& Table>
void readEnumField(UNITINFO& u, TextStructure& s, const char* name) {
    using Field = std::remove_reference_t<decltype(u.*Member)>;
    u.*Member = Field(s.getEnum(name, Table));
}
template <auto Member, const NamedBit* Items, size_t Count>
void writeBitsField(UNITINFO& u, TextObjectWriter& w, const char* name) {
    writeBits(w, name, Items, Count, uint32_t(u.*Member));
}
template <int Team>
void writeVisibleTo(UNITINFO& u, TextObjectWriter& w, const char* name) {
    w.writeBool(name, u.visible_to[Team]);
}
template <int Team>
void readVisibleTo(UNITINFO& u, TextStructure& s, const char* name) {
    u.visible_to[Team] = s.getBool(name) ? 1 : 0;
}
template <int Team>
void writeSpottedBy(UNITINFO& u, TextObjectWriter& w, const char* name) {
    w.writeInt(name, u.spotted_by[Team]);
}
template <int Team>
void readSpottedBy(UNITINFO& u, TextStructure& s, const char* name) {
    u.spotted_by[Team] = int16_t(s.getIntOrZero(name));
}
// A reference to another object of the stream, kept only when it is of the field's class.
template <auto Member, class Target>
void writePointerField(UNITINFO& u, TextObjectWriter& w, const char* name) {
    w.writePointer(name, (u.*Member).get());
}
template <auto Member, class Target>
void readPointerField(UNITINFO& u, TextStructure& s, const char* name) {
    SmartPointer object = s.getPointer(name);
    // An object of another class is dropped and the field becomes null, and reading goes on. The
    // binary reader is stricter: there the same case fails the stream.
    u.*Member = dynamic_cast<Target*>(object.get()) ? object.get() : nullptr;
}

// The key in the text is the member's own name, made by #field. Renaming a member of UNITINFO
// therefore changes the text form, and texts with the old name no longer match the row.
#define QEL2_INT(field) {#field, 0, writeIntField<&UNITINFO::field>, readIntField<&UNITINFO::field>}
#define QEL2_INT_SINCE(field, version) \
    {#field, version, writeIntField<&UNITINFO::field>, readIntField<&UNITINFO::field>}
#define QEL2_BOOL(field) {#field, 0, writeBoolField<&UNITINFO::field>, readBoolField<&UNITINFO::field>}
#define QEL2_ENUM(field, table) \
    {#field, 0, writeEnumField<&UNITINFO::field, table>, readEnumField<&UNITINFO::field, table>}
// The null reader makes ReadUnitText pass over the row, so a value edited in the text has no
// effect; recomputeImages fills these members after the last row.
#define QEL2_DERIVED(field) {#field, 0, writeIntField<&UNITINFO::field>, nullptr}
#define QEL2_POINTER(field, target) \
    {#field, 0, writePointerField<&UNITINFO::field, target>, readPointerField<&UNITINFO::field, target>}
// Makes six rows for the team slots 0 to 5. Adjacent literals join, so "visible_to_" and "red"
// give the key visible_to_red, and the pasted names pick the template pair, such as
// writeVisibleTo<0> with readVisibleTo<0>. The order of the colours must match the numbering of
// the slots.
#define QEL2_TEAM_SLOTS(row, name) \
    {name "red", 0, write##row<0>, read##row<0>}, {name "green", 0, write##row<1>, read##row<1>}, \
    {name "blue", 0, write##row<2>, read##row<2>}, {name "gray", 0, write##row<3>, read##row<3>}, \
    {name "yellow", 0, write##row<4>, read##row<4>}, {name "magenta", 0, write##row<5>, read##row<5>}

// Rows are read in this order, and some lean on earlier ones: flags and status need unit_type,
// team adds to the word that flags assigns, and animation_delay tests type_flags2, which is set
// along with the flags. Functions given in place are lambdas without captures; with a capture they
// would no longer convert to function pointers.
const UnitTextField kUnitTextFields[] = {
    // The type first: the reader takes the type's row afresh from its template and the
    // type's words before anything that depends on them.
    {"unit_type", 0, writeEnumField<&UNITINFO::unit_type, gUnitTypeEnum>,
     [](UNITINFO& u, TextStructure& s, const char* name) {
         int32_t type = s.getEnum(name, gUnitTypeEnum);
         // The type is used as a table index just below, so a bad one becomes 0 first. Nothing is
         // reported here, whereas the binary reader fails the stream for a bad type.
         if (!IsValidUnitType(type)) type = 0;
         u.unit_type = type;
         refreshUnitTypeRow(type);
     }},
    // Registered, as the binary reader does, so that no new unit is given a loaded id.
    {"id", 0, writeIntField<&UNITINFO::id>,
     [](UNITINFO& u, TextStructure& s, const char* name) { u.setId(uint16_t(s.getIntOrZero(name))); }},
    // Of the flags the text keeps only whether the unit hovers: the rest are the type's.
    {"flags", 0, writeBitsField<&UNITINFO::flags, kFlagItems, std::size(kFlagItems)>,
     [](UNITINFO& u, TextStructure& s, const char* name) {
         const UnitType& t = u.type();
         // Hovering is taken out of the type's flags first, so a type that has it by default does
         // not force it on: the text alone decides. finishUnitReadFromText later tests this bit to
         // find aircraft on the ground.
         u.flags = t.flags & ~uint32_t(kHovering);
         if (readBits(s, name, kFlagItems, std::size(kFlagItems)) & kHovering) u.flags |= kHovering;
         u.type_flags2 = t.flags2;
         u.voice_class = t.voiceClass;
     }},
    // The stealthy types are stealthy whatever the text says.
    {"status", 0, writeBitsField<&UNITINFO::status, kStatusItems, std::size(kStatusItems)>,
     [](UNITINFO& u, TextStructure& s, const char* name) {
         u.status = uint16_t(readBits(s, name, kStatusItems, std::size(kStatusItems)));
         if (u.unit_type == kInfiltrator || u.unit_type == kEwPod || u.unit_type == kPsiSpawn) {
             u.status |= kStatusStealthy;
         }
     }},
    QEL2_INT(x),
    QEL2_INT(y),
    QEL2_INT(z),
    // Squares count from 1 in the text.
    {"grid_x", 0, [](UNITINFO& u, TextObjectWriter& w, const char* name) { w.writeInt(name, u.grid_x + 1); },
     [](UNITINFO& u, TextStructure& s, const char* name) { u.grid_x = int16_t(s.getIntOrZero(name) - 1); }},
    {"grid_y", 0, [](UNITINFO& u, TextObjectWriter& w, const char* name) { w.writeInt(name, u.grid_y + 1); },
     [](UNITINFO& u, TextStructure& s, const char* name) { u.grid_y = int16_t(s.getIntOrZero(name) - 1); }},
    {"name", 0, [](UNITINFO& u, TextObjectWriter& w, const char* name) { w.writeString(name, u.name ? u.name : ""); },
     [](UNITINFO& u, TextStructure& s, const char* name) { u.setName(s.getString(name).text()); }},
    QEL2_INT(shadow_offset_x),
    QEL2_INT(shadow_offset_y),
    // A unit read from text belongs to its team from the start: its original team is read
    // and dropped.
    {"team", 0, writeEnumField<&UNITINFO::team, gTeamEnum>,
     [](UNITINFO& u, TextStructure& s, const char* name) {
         int16_t team = s.getEnum(name, gTeamEnum);
         // The number indexes kTeamFlagWords below, so one outside the team slots falls back to 0
         // before it is used.
         if (team < 0 || team >= kTeamSlotCount) team = 0;
         u.team = uint8_t(team);
         u.original_team = u.team;
         // Added to the word that the flags row assigned as a whole. If that row came after this
         // one, its assignment would wipe out the team's bits.
         u.flags |= kTeamFlagWords[team];
     }},
    {"original_team", 0, writeEnumField<&UNITINFO::original_team, gTeamEnum>,
     [](UNITINFO&, TextStructure& s, const char* name) { s.getEnum(name, gTeamEnum); }},
    QEL2_INT(unit_id),
    QEL2_INT(brightness),
    QEL2_INT(angle),
    QEL2_INT(fire_delay),
    QEL2_INT(repair_delay),
    QEL2_INT(turn_delay),
    QEL2_INT(turret_turn_delay),
    QEL2_INT(dissipation_delay),
    QEL2_TEAM_SLOTS(VisibleTo, "visible_to_"),
    QEL2_TEAM_SLOTS(SpottedBy, "spotted_by_"),
    QEL2_INT(max_velocity),
    QEL2_INT(velocity),
    QEL2_ENUM(sound, gSoundEnum),
    QEL2_INT(scaler_adjust),
    {"showing_damage", kVersionDamageItems, writeBoolField<&UNITINFO::showing_damage>,
     readBoolField<&UNITINFO::showing_damage>},
    QEL2_INT_SINCE(damage_offset_x, kVersionDamageItems),
    QEL2_INT_SINCE(damage_offset_y, kVersionDamageItems),
    QEL2_INT_SINCE(damage_base, kVersionDamageItems),
    QEL2_INT_SINCE(damage_index, kVersionDamageItems),
    QEL2_INT_SINCE(damage_max, kVersionDamageItems),
    QEL2_INT_SINCE(damage_delay, kVersionDamageItems),
    QEL2_INT(turret_angle),
    QEL2_INT(turret_offset_x),
    QEL2_INT(turret_offset_y),
    // The image fields follow from the type (recomputeImages), not from the text.
    QEL2_DERIVED(total_images),
    QEL2_DERIVED(image_base),
    QEL2_DERIVED(turret_image_base),
    QEL2_DERIVED(firing_image_base),
    QEL2_DERIVED(death_image_base),
    QEL2_DERIVED(image_index),
    QEL2_DERIVED(turret_image_index),
    QEL2_DERIVED(image_index_max),
    QEL2_ENUM(explosion_id, gUnitTypeEnum),
    QEL2_INT(explosion_start_frame),
    QEL2_ENUM(orders, gOrdersEnum),
    QEL2_ENUM(state, gStateEnum),
    // The stack of interrupted orders, top first: each pair read goes to the bottom, so the
    // stack ends as it was written.
    {"prior_order_count", 0,
     [](UNITINFO& u, TextObjectWriter& w, const char* name) {
         w.writeInt(name, u.prior_orders.count());
         // Goes from the top of the stack down. A stack of A, B, C with C on top is written as C,
         // B, A; the reader inserts each pair at index 0 and passes through C, then B C, then A B
         // C.
         for (int i = u.prior_orders.count() - 1; i >= 0; --i) {
             w.writeEnum("prior_orders", gOrdersEnum, u.prior_orders[i].orders);
             w.writeEnum("prior_state", gStateEnum, u.prior_orders[i].state);
         }
     },
     [](UNITINFO& u, TextStructure& s, const char* name) {
         u.prior_orders.clear();
         const int32_t priorCount = s.getIntOrZero(name);
         for (int32_t i = 0; i < priorCount; ++i) {
             SmartPointer orderItem = s.findField("prior_orders");
             // Ends the loop when the count promises more pairs than the text holds. A negative
             // count never enters the loop at all.
             if (orderItem.isNull()) break;
             // Starts at 0 so that the order is defined even if valueOf does not fill it.
             int16_t priorOrders = 0;
             gOrdersEnum.valueOf(orderItem.as<TextItem>()->asWord().text(), &priorOrders);
             const int16_t priorState = s.getEnum("prior_state", gStateEnum);
             if (!u.prior_orders.insertAt(UnitState{priorOrders, priorState}, 0)) break;
         }
     }},
    QEL2_ENUM(laying_state, gLayingStateEnum),
    QEL2_INT(MoveTo_grid_x),
    QEL2_INT(MoveTo_grid_y),
    QEL2_INT(FireOn_grid_x),
    QEL2_INT(FireOn_grid_y),
    QEL2_INT(group_offset_x),
    QEL2_INT(group_offset_y),
    QEL2_INT(AI_destination_x),
    QEL2_INT(AI_destination_y),
    QEL2_INT(build_time),
    QEL2_INT(raw_mining),
    QEL2_INT(gold_mining),
    QEL2_INT(hits),
    QEL2_INT(shield_strength),
    QEL2_INT(armor),
    QEL2_INT(speed),
    QEL2_INT(shots),
    QEL2_BOOL(move_and_fire),
    QEL2_INT(experience),
    QEL2_BOOL(damage_pending),
    QEL2_INT(storage),
    QEL2_INT(flags_carried),
    QEL2_INT(children_with_flags),
    QEL2_INT(training),
    QEL2_BOOL(targeting_mode),
    QEL2_BOOL(enter_mode),
    QEL2_ENUM(cursor, gCursorEnum),
    QEL2_INT(recoil_delay),
    QEL2_BOOL(delayed_reaction),
    QEL2_INT(regeneration_delay),
    QEL2_ENUM(research_topic, gResearchTopicEnum),
    QEL2_INT(plane_height),
    QEL2_INT(pixel_fractions_moved),
    // Texts older than the kept delay give a powered building a random one.
    {"animation_delay", 0, writeIntField<&UNITINFO::animation_delay>,
     [](UNITINFO& u, TextStructure& s, const char* name) {
         u.animation_delay = uint8_t(s.getIntOrZero(name));
         // The product is scaled down to 0 to 24: a draw of 16384 gives 16384 * 25 / 32768 = 12,
         // and the highest draw, 32767, gives 24. The delay in the text is still read first, but
         // does not count for these units.
         if (gTextFormatVersion < kVersionKeepsAnimationDelay && (u.type_flags2 & kSwitchablePower)) {
             u.animation_delay = uint8_t(WorldRandomBelow(32768) * kAnimationDelaySpread / 32768);
         }
     }},
    QEL2_INT(bobbing_state),
    QEL2_INT(delay_counter),
    QEL2_INT(burn_time),
    QEL2_INT(destRect_ulx),
    QEL2_INT(destRect_uly),
    QEL2_INT(destRect_lrx),
    QEL2_INT(destRect_lry),
    QEL2_INT(missionFlags),
    QEL2_ENUM(auto_move, gAutoMoveEnum),
    QEL2_ENUM(auto_fire, gAutoFireEnum),
    QEL2_BOOL(bobbed),
    QEL2_INT(move_fraction),
    QEL2_BOOL(repeat_build),
    QEL2_INT(build_rate),
    QEL2_BOOL(on_map_twice),
    QEL2_INT(duplicate_square_x),
    QEL2_INT(duplicate_square_y),
    QEL2_POINTER(path, UnitPath),
    {"waypoints", 0,
     [](UNITINFO& u, TextObjectWriter& w, const char* name) {
         // No count is written: the waypoints repeat the same key, one entry for each, in list
         // order.
         for (ListNode* node = u.waypoints.head(); node; node = node->nextNode()) {
             w.writePointer(name, node->item.get());
         }
     },
     [](UNITINFO& u, TextStructure& s, const char* name) {
         u.waypoints.clear();
         // Relies on getPointer giving the next entry of that name at each call and null once they
         // run out. An entry of another class is skipped and the loop goes on, while a null one
         // ends it.
         for (;;) {
             SmartPointer waypoint = s.getPointer(name);
             if (waypoint.isNull()) break;
             if (dynamic_cast<UnitPath*>(waypoint.get())) u.waypoints.append(waypoint.get());
         }
     }},
    QEL2_BOOL(on_patrol),
    QEL2_BOOL(keep_formation),
    QEL2_INT(next_waypoint),
    {"connectors", 0, writeBitsField<&UNITINFO::connectors, kConnectorItems, std::size(kConnectorItems)>,
     [](UNITINFO& u, TextStructure& s, const char* name) {
         u.connectors = uint16_t(readBits(s, name, kConnectorItems, std::size(kConnectorItems)));
     }},
    QEL2_POINTER(base_values, UnitValues),
    QEL2_POINTER(parent_unit, UNITINFO),
    QEL2_POINTER(controlled_unit, UNITINFO),
    // The build list's items are named by its own reader and writer.
    {"build_list", 0, [](UNITINFO& u, TextObjectWriter& w, const char*) { WriteBuildListText(u.build_list, w); },
     [](UNITINFO& u, TextStructure& s, const char*) { ReadBuildListText(u.build_list, s); }},
    {"has_activation_list", kVersionActivationList,
     [](UNITINFO& u, TextObjectWriter& w, const char* name) {
         // The flag keeps a null list apart from an empty one, as the presence byte does in the
         // binary form. The structure follows only when there is a list, and the reader looks for
         // it only when the flag is set.
         w.writeBool(name, u.activation_list ? 1 : 0);
         if (u.activation_list) {
             w.beginStructure("activation_list");
             WriteUnitListText(*u.activation_list, w);
             w.endStructure();
         }
     },
     [](UNITINFO& u, TextStructure& s, const char* name) {
         if (!s.getBool(name)) return;
         SmartPointer held = s.getStructure("activation_list");
         if (auto* list = held.as<TextStructure>()) {
             if (!u.activation_list) u.activation_list = new SmartList();
             ReadUnitListText(*u.activation_list, *list);
         }
     }},
};

#undef QEL2_INT
#undef QEL2_INT_SINCE
#undef QEL2_BOOL
#undef QEL2_ENUM
#undef QEL2_DERIVED
#undef QEL2_POINTER
#undef QEL2_TEAM_SLOTS

// The fields of a unit read from text that the text does not hold (or that an older text
// lacks): cleared before the rows are read.
void clearFieldsTextDoesNotHold(UNITINFO& u) {
    // Has to run before the rows, because showing_damage is cleared here and also read by a row
    // from version 114 on. A text of version 113 therefore leaves it at 0, while one of version
    // 114 brings its own value.
    u.reaction_fire_off = 0;
    u.blocked_timer = 0;
    // The team rows of the text cover slots 0 to 5 only, so the alien slot gets its value here and
    // in the line below.
    u.visible_to[kAlienTeam] = 0;
    u.spotted_by[kAlienTeam] = 0;
    u.disabled_timer = 0;
    u.frozen_timer = 0;
    u.spare_flag = 0;
    u.message_applied = 0;
    u.showing_damage = 0;
    u.attack_bonus = 0;
    u.shields_bonus = 0;
    u.speed_bonus = 0;
    u.path_failures = 0;
}

// What follows from the fields read: the images, the attributes of the unit's experience
// level, the type's rules, an aircraft put in the air, the screen rectangles and the
// default automatic modes.
void finishUnitReadFromText(UNITINFO& u) {
    recomputeImages(u);
    // A rate of 0 is raised to 1, as in the binary reader, so that no loaded unit has a build rate
    // of zero.
    if (u.build_rate == 0) u.build_rate = 1;
    if (isWaitingForPath(u.state)) u.state = STATE_READY;
    // The text holds hits and shield_strength but not their maximums, so the attributes have to be
    // brought up to date before the two limits below are applied. The experience and base_values
    // rows have been read by this point.
    u.updateAttributes(GetExperienceLevel(&u));
    // With max_hits at 24, hits of 30 become 24; a negative maximum gives 0. The cast loses
    // nothing, because here max_hits is below the value of an 8-bit field.
    if (u.hits > u.max_hits) u.hits = uint8_t(u.max_hits < 0 ? 0 : u.max_hits);
    if (u.shield_strength > u.max_shields) u.shield_strength = u.max_shields;
    BindUnitTypeRules(&u);

    // An aircraft on the ground is put in the air.
    if ((u.flags & kMobileAirUnit) && !(u.flags & kHovering)) {
        // The shadow moves by the same 64 as the height: an offset of 10 becomes -54. Setting
        // kHovering at the end records that this has been done, so a text saved from this unit and
        // read again does not move the shadow a second time.
        u.plane_height = kFlyingHeight;
        u.shadow_offset_x = int16_t(u.shadow_offset_x - kFlyingHeight);
        u.shadow_offset_y = int16_t(u.shadow_offset_y - kFlyingHeight);
        u.shadow_rect.left += kFlyingHeight;
        u.shadow_rect.top += kFlyingHeight;
        u.shadow_rect.right += kFlyingHeight;
        u.shadow_rect.bottom += kFlyingHeight;
        u.flags |= kHovering;
    }

    u.computeScreenRects();
    // The rows have just filled these four from the text; they end at 0 whatever it said.
    u.destRect_ulx = 0;
    u.destRect_uly = 0;
    u.destRect_lrx = 0;
    u.destRect_lry = 0;
    u.setDefaultAutoModes();
}

}  // namespace

// Puts nothing around the fields, neither a version nor a length. Bits that only live during a
// step go out as they stand, and ReadUnitBinary clears them.
void WriteUnitBinary(UNITINFO& unit, BinaryObjectWriter& writer) {
    FieldWriter io(writer);
    visitUnitFields(unit, io);
    // The live unit is left as it is: what the stream holds is what a load rebuilds.
}

void ReadUnitBinary(UNITINFO& unit, BinaryObjectReader& reader) {
    FieldReader io(reader);
    visitUnitFields(unit, io);
    // The complement is an int, and the cast brings it back to the 16 bits of status. This and the
    // corrections below must follow the field walk, which would otherwise overwrite them.
    unit.status &= uint16_t(~kStatusExitPathWaiting);
    unit.spare_value &= ~kSpareValueTransientBits;
    if (unit.build_rate == 0) unit.build_rate = 1;
    if (isWaitingForPath(unit.state)) unit.state = STATE_READY;
    if (!IsValidUnitType(unit.unit_type) || unit.team >= kTeamSlotCount || unit.original_team >= kTeamSlotCount) {
        // Every later use indexes the type table and the team records by these numbers.
        reader.fail(StreamError::BadValue);
        // Failing the stream does not leave this function, and bindAndPlace still works on the
        // unit below, so the numbers are brought into range here as well.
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
    // The writer is called without a test for null, so a new row must have one; only the reader
    // may be left out.
    for (const UnitTextField& field : kUnitTextFields) field.write(u, w, field.name);
}

void ReadUnitText(UNITINFO& u, TextStructure& s) {
    clearFieldsTextDoesNotHold(u);
    for (const UnitTextField& field : kUnitTextFields) {
        // A text of version 115, for instance, has its damage rows read, which begin at 114, but
        // is not asked for has_activation_list, which begins at 117.
        if (field.read && gTextFormatVersion >= field.since) field.read(u, s, field.name);
    }
    // Comes after the last row because it overrides some of what the rows read, such as a
    // path-waiting state, hits above the maximum and the destRect members.
    finishUnitReadFromText(u);
}
