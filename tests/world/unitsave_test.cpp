// The unit's saved forms: the binary round trip, the layout pinned by a hand-built byte
// fixture, the text round trip with what it leaves out, and the build list's text form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/objectstream.h"
#include "core/textobject.h"
#include "tests/support/scratch.h"
#include "tests/world/worldkit.h"
#include "world/actionmenu.h"
#include "world/building.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitpath.h"
#include "world/unitsave.h"

namespace {

// Bytes of a hand-built stream, little-endian.
struct Bytes {
    std::string data;
    // Only the low 8 bits are kept, so b16 and b32 can pass a shifted value on without masking it.
    // 0x2003 becomes 03 20, and 0xFFFE, the 16-bit form of -2, becomes FE FF.
    void b8(uint32_t v) { data.push_back(char(v & 0xFF)); }
    void b16(uint32_t v) {
        b8(v);
        b8(v >> 8);
    }
    void b32(uint32_t v) {
        b16(v);
        b16(v >> 16);
    }
    void zeros(int count) { data.append(size_t(count), '\0'); }
};

std::vector<BuildListEntry> entries(const UNITINFO* u) {
    std::vector<BuildListEntry> out;
    for (int i = 0; i < u->build_list.count(); ++i) out.push_back(u->build_list.at<BuildListEntry>(i));
    return out;
}

void addEntry(UNITINFO* u, int32_t type, int16_t x, int16_t y) {
    BuildListEntry e{type, PackSquare(x, y)};
    u->build_list.append(&e);
}

// Saves a unit to a scratch file, loads it back and hands the copy to the test. Activation lists
// need care on both sides: a list made by a test or by a load is released in TearDown through
// fOwnedLists, so a test that attaches one to a unit must add that unit there.
class UnitSaveTest : public WorldKit {
protected:
    void TearDown() override {
        // Runs before the base teardown, because fOwnedLists holds bare pointers and the units
        // behind them must still exist. Clearing the pointer keeps a deleted list from being
        // reached through the unit later.
        for (UNITINFO* u : fOwnedLists) {
            delete u->activation_list;
            u->activation_list = nullptr;
        }
        // A global that one test raises to 130; left at that value it would change how later tests
        // read text.
        gTextFormatVersion = 0;
        WorldKit::TearDown();
    }

    // Writes the unit as the stream's top-level object and reads it back. EXPECT is used because
    // an ASSERT needs a function returning void, so a failed step does not stop the helper and
    // callers have to test the result for null.
    SmartPointer saveAndLoadBinary(UNITINFO* unit) {
        {
            BinaryObjectWriter writer;
            EXPECT_TRUE(writer.open(file().c_str()));
            writer.writeObject(unit);
            EXPECT_TRUE(writer.close());
        }
        BinaryObjectReader reader;
        EXPECT_TRUE(reader.open(file().c_str()));
        SmartPointer loaded = reader.readObject();
        EXPECT_FALSE(reader.hasError());
        reader.close();
        if (auto* u = loaded.as<UNITINFO>()) {
            fHeld.push_back(loaded);  // kept until the activation lists are released
            if (u->activation_list) fOwnedLists.push_back(u);
        }
        return loaded;
    }

    // Same contract as the binary helper. The name given to writePointer has to match the one
    // asked for by getPointer, since text items are found by name.
    SmartPointer saveAndLoadText(UNITINFO* unit) {
        {
            TextObjectWriter writer;
            EXPECT_TRUE(writer.open(file().c_str()));
            writer.writePointer("unit", unit);
            EXPECT_TRUE(writer.close());
        }
        TextObjectReader reader;
        EXPECT_TRUE(reader.open(file().c_str()));
        SmartPointer loaded = reader.topLevel()->getPointer("unit");
        reader.close();
        if (auto* u = loaded.as<UNITINFO>()) {
            fHeld.push_back(loaded);  // kept until the activation lists are released
            if (u->activation_list) fOwnedLists.push_back(u);
        }
        return loaded;
    }

    // One name serves both forms, so a second save in a test reuses the file; the load before it
    // has closed its reader by then.
    std::string file() const { return fDir.path() + "/unit.sav"; }

    ScratchDir fDir;
    std::vector<UNITINFO*> fOwnedLists;
};

// Fills several variable-length parts of the record at once, so a wrong count or a skipped item
// would shift whatever is read after it.
TEST_F(UnitSaveTest, BinaryRoundTripKeepsPathBuildListOrdersNameAndActivationList) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4, ORDER_BUILD, STATE_WORKING);
    UNITINFO* waiting = place(kTank, kKitRed, 8, 8);
    stack(factory, {{ORDER_AWAIT, STATE_READY}, {ORDER_MOVE, STATE_GO}});
    factory->setName("Forge");
    addEntry(factory, kTank, 3, 9);
    // A negative x checks that the packed square keeps its sign bits through the file.
    addEntry(factory, kScout, -1, 40);
    SmartPointer path = new GroundPath();
    path.as<GroundPath>()->addStep(1, 0);
    path.as<GroundPath>()->addStep(0, 1);
    factory->path = path;
    factory->activation_list = new SmartList();
    fOwnedLists.push_back(factory);
    factory->activation_list->append(waiting);
    factory->experience = 7;
    // 0x7F0 has bits both inside and outside 0x700; the load clears those three, leaving 0x0F0.
    factory->spare_value = 0x7F0;
    factory->build_rate = 0;

    SmartPointer loaded = saveAndLoadBinary(factory);
    auto* u = loaded.as<UNITINFO>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->unit_type, kKitFactory);
    EXPECT_EQ(u->id, factory->id);
    EXPECT_EQ(u->x, factory->x);
    EXPECT_EQ(u->y, factory->y);
    EXPECT_EQ(u->orders, ORDER_BUILD);
    EXPECT_EQ(u->state, STATE_WORKING);
    ASSERT_EQ(u->prior_orders.count(), 2);
    EXPECT_EQ(u->prior_orders[0].orders, ORDER_AWAIT);
    EXPECT_EQ(u->prior_orders[1].orders, ORDER_MOVE);
    EXPECT_EQ(u->prior_orders[1].state, STATE_GO);
    ASSERT_NE(u->name, nullptr);
    EXPECT_STREQ(u->name, "Forge");
    const auto list = entries(u);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].type, kTank);
    EXPECT_EQ(list[1].site, entries(factory)[1].site);
    auto* loadedPath = u->path.as<GroundPath>();
    ASSERT_NE(loadedPath, nullptr);
    // Compares behaviour rather than fields: the result depends on the steps, the index, the
    // unit's square and its speed, so all of them must have come back.
    EXPECT_EQ(loadedPath->getTurnEndSquare(u), path.as<GroundPath>()->getTurnEndSquare(factory));
    ASSERT_NE(u->activation_list, nullptr);
    ASSERT_EQ(u->activation_list->count(), 1);
    auto* listed = u->activation_list->head()->item.as<UNITINFO>();
    // The listed unit travels with the factory as an object of its own, so it is recognised by id
    // and not by address.
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->id, waiting->id);
    EXPECT_EQ(u->experience, 7);
    EXPECT_EQ(u->spare_value, 0x0F0) << "the step's own bits of spare_value are not kept";
    EXPECT_EQ(u->build_rate, 1) << "a build rate of 0 reads as 1";
    // order_rules has no place in the saved layout, so the load must set it again.
    EXPECT_NE(u->order_rules, nullptr);
}

// Looks at both sides of a save: the live unit must keep its orders, state and prior orders, and
// the copy must show the same STATE_BUILT, unlike the waiting state in the next test.
TEST_F(UnitSaveTest, SavingLeavesTheLiveUnitAsItWas) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4, ORDER_BUILD, STATE_BUILT);
    stack(factory, {{ORDER_AWAIT, STATE_READY}});
    SmartPointer loaded = saveAndLoadBinary(factory);
    EXPECT_EQ(factory->orders, ORDER_BUILD);
    EXPECT_EQ(factory->state, STATE_BUILT);
    EXPECT_EQ(factory->prior_orders.count(), 1);
    ASSERT_NE(loaded.as<UNITINFO>(), nullptr);
    EXPECT_EQ(loaded.as<UNITINFO>()->state, STATE_BUILT);
    EXPECT_EQ(loaded.as<UNITINFO>()->prior_orders.count(), 1);
}

TEST_F(UnitSaveTest, TransientStatesAndBitsDoNotSurviveABinaryLoad) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2, ORDER_MOVE, STATE_WAIT_PATH);
    tank->status |= 0x800;
    tank->path_failures = 3;
    SmartPointer loaded = saveAndLoadBinary(tank);
    auto* u = loaded.as<UNITINFO>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->state, STATE_READY);
    EXPECT_EQ(u->status & 0x800, 0);
    EXPECT_EQ(u->path_failures, 0);
    EXPECT_EQ(u->name, nullptr) << "a unit without a name reads back without one";
}

// The layout of a small unit, field by field, as the saved games hold it.
std::string smallUnitFixture() {
    // Fields follow each other without names or markers, so adding, removing or resizing one moves
    // everything behind it. A change here has to be matched in smallUnit and, if it falls ahead of
    // team, in the hand-computed team offset further down.
    Bytes b;
    b.b32(38);                         // unit_type
    b.b16(0x2003);                     // id
    // Four different bytes, so a swapped byte order would show; the value is only stored and
    // compared.
    b.b32(0x11223344);                 // flags
    b.b32(0x200);                      // type_flags2
    b.b32(5);                          // voice_class
    // Pixels agree with the squares below at 64 per square: 100 / 64 = 1 and 228 / 64 = 3.
    b.b16(100);                        // x
    b.b16(228);                        // y
    b.b16(3);                          // z
    b.b16(1);                          // grid_x
    b.b16(3);                          // grid_y
    // The length counts the two letters alone; no terminating zero follows them.
    b.b16(2);                          // name length
    b.data += "Ox";                    // name
    b.b16(0xFFFE);                     // shadow_offset_x (-2)
    b.b16(4);                          // shadow_offset_y
    b.b8(1);                           // team
    b.b8(1);                           // original_team
    b.b8(9);                           // unit_id
    b.b8(255);                         // brightness
    b.b8(6);                           // angle
    b.zeros(6 * 2);                    // turn, turret turn, fire, repair, dissipation delays, blocked_timer
    // One byte for each of seven teams: two written here and five zeros after them.
    b.b8(0), b.b8(1);                  // visible_to red, green
    b.zeros(5);                        // visible_to the others
    b.zeros(7 * 2);                    // spotted_by
    b.b16(0), b.b16(0);                // max_velocity, velocity
    b.b8(0), b.b8(0);                  // sound, scaler_adjust
    b.zeros(8 * 4);                    // image_rect, shadow_rect
    b.zeros(10);                       // damage and turret bytes
    b.zeros(8 * 2);                    // image fields
    b.b32(0);                          // explosion_id
    b.b16(0);                          // explosion_start_frame
    b.b16(0x0001);                     // status: power_on
    // The current order comes first, then the count and the stacked ones, 8 bytes each.
    b.b32(ORDER_MOVE), b.b32(STATE_GO);  // orders, state
    b.b16(1);                          // prior-orders count
    b.b32(ORDER_AWAIT), b.b32(STATE_READY);
    b.b32(0);                          // laying_state
    b.zeros(4 * 2);                    // MoveTo, FireOn squares
    b.zeros(4 * 2);                    // group offsets, computer-player destination
    b.zeros(3 * 2);                    // build_time, raw_mining, gold_mining
    b.b8(12);                          // hits
    b.b16(0), b.b16(2);                // shield_strength, armor
    b.b8(0), b.b8(0), b.b8(0);         // speed, shots, move_and_fire
    b.zeros(8 * 2);                    // attack ... experience
    b.b8(0);                           // damage_pending
    b.zeros(4 * 2);                    // storage, flags_carried, children_with_flags, training
    b.b8(0), b.b8(0);                  // targeting_mode, enter_mode
    b.b32(0);                          // cursor
    b.b8(0), b.b8(0);                  // recoil_delay, delayed_reaction
    b.zeros(3 * 2);                    // regeneration_delay, infection_timer, infecting_team
    b.b8(0);                           // bolt_jumps
    b.b32(0);                          // research_topic
    b.b8(0);                           // plane_height
    b.b16(0);                          // pixel_fractions_moved
    b.zeros(3);                        // animation_delay, bobbing_state, delay_counter
    b.b16(0);                          // burn_time
    b.zeros(4 * 4);                    // destRect
    b.b32(0);                          // missionFlags
    b.b32(0), b.b32(0);                // auto_move, auto_fire
    b.b8(0), b.b8(0);                  // bobbed, spare_flag
    b.b32(0), b.b32(0);                // disabled_timer, frozen_timer
    b.b8(0), b.b8(0);                  // move_fraction, repeat_build
    b.b16(1);                          // build_rate
    b.b8(0), b.b8(0);                  // reaction_fire_off, surveying
    b.b32(0);                          // spare_value
    b.b8(0);                           // on_map_twice
    b.b16(0), b.b16(0);                // duplicate square
    for (int t = 0; t < 6; ++t) b.b8(0), b.b32(0);  // combat footprints
    // Object references are 16-bit indexes and 0 stands for none, which is why an absent path,
    // like the five references below, takes just 2 bytes.
    b.b16(0);                          // path: none
    b.b16(0);                          // waypoint count
    b.b8(0), b.b8(0), b.b8(0);         // on_patrol, keep_formation, next_waypoint
    b.b16(0);                          // connectors
    b.zeros(5 * 2);                    // base_values, parent, pursuit, fire target, controlled: none
    // The list is a count followed by 8-byte entries. The square (5, 7) is stored as 0x00070005,
    // low half first.
    b.b16(1);                          // build-list count
    b.b32(21), b.b32(0x00070005);      // entry: type 21 at (5, 7)
    b.b8(0);                           // no activation list
    return b.data;
}

// The object counterpart of the fixture. Fields not set here have to be written with the values
// the fixture holds, so a new default in the constructor can break the byte comparison. The caller
// takes ownership and has to put the result into a SmartPointer.
UNITINFO* smallUnit() {
    auto* u = new UNITINFO();
    u->unit_type = 38;
    u->id = 0x2003;
    u->flags = 0x11223344;
    u->type_flags2 = 0x200;
    u->voice_class = 5;
    u->x = 100;
    u->y = 228;
    u->z = 3;
    u->grid_x = 1;
    u->grid_y = 3;
    u->setName("Ox");
    u->shadow_offset_x = -2;
    u->shadow_offset_y = 4;
    u->team = 1;
    u->original_team = 1;
    u->unit_id = 9;
    u->brightness = 255;
    u->angle = 6;
    u->visible_to[1] = 1;
    u->status = kStatusPowerOn;
    u->orders = ORDER_AWAIT;
    u->state = STATE_READY;
    u->prior_orders.append(UnitState{ORDER_AWAIT, STATE_READY});
    u->orders = ORDER_MOVE;
    u->state = STATE_GO;
    u->hits = 12;
    u->armor = 2;
    u->auto_move = 0;
    u->auto_fire = 0;
    addEntry(u, 21, 5, 7);
    return u;
}

TEST_F(UnitSaveTest, ASmallUnitWritesTheFixtureBytes) {
    SmartPointer unit = smallUnit();
    {
        BinaryObjectWriter writer;
        ASSERT_TRUE(writer.open(file().c_str()));
        writer.writeObject(unit.get());
        ASSERT_TRUE(writer.close());
    }
    const std::string written = fDir.read("unit.sav");
    const std::string expected = smallUnitFixture();
    ASSERT_EQ(written.size(), expected.size() + 4) << "index and class id, then the unit's fields";
    // The first object in a stream gets index 1. Bytes 2 and 3 hold the class id, low byte first.
    EXPECT_EQ(uint8_t(written[0]), 1);
    EXPECT_EQ(uint8_t(written[2]) | (uint8_t(written[3]) << 8), gUnitInfoClassId);
    for (size_t i = 0; i < expected.size(); ++i) {
        // Stops at the first difference, because one field of the wrong size can make all later
        // bytes look wrong as well; the printed position leads to the field.
        ASSERT_EQ(uint8_t(written[i + 4]), uint8_t(expected[i])) << "at byte " << i;
    }
}

TEST_F(UnitSaveTest, TheFixtureReadsIntoTheSmallUnit) {
    Bytes stream;
    // The reader expects the same 4-byte prefix that the writer produces, so it is built by hand
    // ahead of the fields.
    stream.b16(1);
    stream.b16(gUnitInfoClassId);
    stream.data += smallUnitFixture();
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.openMemory(stream.data.data(), stream.data.size()));
    SmartPointer loaded = reader.readObject();
    ASSERT_FALSE(reader.hasError());
    // Bytes left over would mean that a field was skipped or read too short, even if the values
    // checked below happen to be right.
    EXPECT_EQ(reader.remaining(), 0u);
    auto* u = loaded.as<UNITINFO>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->id, 0x2003);
    EXPECT_EQ(u->y, 228);
    EXPECT_EQ(u->shadow_offset_x, -2);
    EXPECT_STREQ(u->name, "Ox");
    EXPECT_EQ(u->angle, 6);
    EXPECT_EQ(u->visible_to[1], 1);
    EXPECT_EQ(u->orders, ORDER_MOVE);
    ASSERT_EQ(u->prior_orders.count(), 1);
    EXPECT_EQ(u->hits, 12);
    EXPECT_EQ(u->armor, 2);
    ASSERT_EQ(u->build_list.count(), 1);
    EXPECT_EQ(u->build_list.at<BuildListEntry>(0).site, 0x00070005u);
    reader.close();
}

TEST_F(UnitSaveTest, ACutStreamIsRefusedNotReadPastItsEnd) {
    const std::string whole = smallUnitFixture();
    // 10 ends right after flags, 60 right before spotted_by, and the last cut loses the
    // activation-list byte and the upper half of the build entry's square. The cuts thus fall both
    // between fields and inside one.
    for (size_t cut : {size_t(10), size_t(60), whole.size() - 3}) {
        Bytes stream;
        stream.b16(1);
        stream.b16(gUnitInfoClassId);
        stream.data += whole.substr(0, cut);
        BinaryObjectReader reader;
        ASSERT_TRUE(reader.openMemory(stream.data.data(), stream.data.size()));
        SmartPointer loaded = reader.readObject();
        EXPECT_TRUE(reader.hasError()) << "cut at " << cut;
        reader.close();
    }
}

TEST_F(UnitSaveTest, ATypeOrTeamOutsideItsTableIsRefused) {
    struct Case {
        size_t offset;
        uint8_t value;
    };
    // unit_type's low byte; team: after type, id, three flag words, five positions, the
    // name and the shadow offsets.
    const size_t teamOffset = 4 + 2 + 12 + 10 + 2 + 2 + 4;
    // The offset comes to 36, with original_team at 37. Teams run from 0 to 6, so 7 is the first
    // value outside; 200 is no unit type. One byte differs per case, so the refusal can have no
    // other cause.
    for (const Case& c : {Case{0, 200}, Case{teamOffset, 7}, Case{teamOffset + 1, 9}}) {
        Bytes stream;
        stream.b16(1);
        stream.b16(gUnitInfoClassId);
        std::string fields = smallUnitFixture();
        fields[c.offset] = char(c.value);
        stream.data += fields;
        BinaryObjectReader reader;
        ASSERT_TRUE(reader.openMemory(stream.data.data(), stream.data.size()));
        SmartPointer loaded = reader.readObject();
        EXPECT_TRUE(reader.hasError()) << "byte " << c.offset;
        reader.close();
    }
}

// Text keeps a chosen part of the unit. Fields of both kinds are given values first, then the copy
// is checked in two groups: what was written, and what is zeroed or worked out again on reading.
TEST_F(UnitSaveTest, TextRoundTripKeepsTheWrittenItemsAndRecomputesTheRest) {
    UNITINFO* tank = place(kTank, kKitRed, 3, 5, ORDER_MOVE, STATE_WAIT_PATH);
    stack(tank, {{ORDER_AWAIT, STATE_READY}, {ORDER_FIRE, STATE_AIMED}});
    tank->setName("Rex");
    tank->experience = 4;
    // This and the next two fields get values other than 0, so that the zeros expected after
    // loading prove they were not carried over.
    tank->destRect_ulx = 77;
    tank->blocked_timer = 9;
    tank->attack_bonus = 3;
    tank->connectors = kConnectEastTop | kConnectWestBottom;
    addEntry(tank, kScout, 2, 6);
    tank->showing_damage = 1;
    SmartPointer path = new GroundPath();
    path.as<GroundPath>()->addStep(1, 1);
    tank->path = path;
    SmartPointer leg = new GroundPath();
    tank->waypoints.append(leg.get());

    SmartPointer loaded = saveAndLoadText(tank);
    auto* u = loaded.as<UNITINFO>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->unit_type, kTank);
    EXPECT_EQ(u->team, kKitRed);
    EXPECT_EQ(u->x, tank->x);
    EXPECT_EQ(u->grid_x, 3);
    EXPECT_EQ(u->grid_y, 5);
    EXPECT_STREQ(u->name, "Rex");
    EXPECT_EQ(u->orders, ORDER_MOVE);
    EXPECT_EQ(u->state, STATE_READY) << "waiting for a path reads back ready";
    ASSERT_EQ(u->prior_orders.count(), 2);
    EXPECT_EQ(u->prior_orders[0].orders, ORDER_AWAIT);
    EXPECT_EQ(u->prior_orders[1].orders, ORDER_FIRE);
    EXPECT_EQ(u->prior_orders[1].state, STATE_AIMED);
    EXPECT_EQ(u->experience, 4);
    EXPECT_EQ(u->connectors, kConnectEastTop | kConnectWestBottom);
    ASSERT_EQ(u->build_list.count(), 1);
    EXPECT_EQ(u->build_list.at<BuildListEntry>(0).type, kScout);
    EXPECT_EQ(u->flags & 0x8000u, 0x8000u) << "the red team's bit";
    ASSERT_NE(u->path.as<GroundPath>(), nullptr);
    ASSERT_EQ(u->path.as<GroundPath>()->stepCount(), 1);
    EXPECT_EQ(u->path.as<GroundPath>()->step(0).dx, 1);
    EXPECT_EQ(u->path.as<GroundPath>()->step(0).dy, 1);
    EXPECT_EQ(u->waypoints.count(), 1);
    // What the text form leaves out or the reader recomputes.
    EXPECT_EQ(u->destRect_ulx, 0);
    EXPECT_EQ(u->blocked_timer, 0);
    EXPECT_EQ(u->attack_bonus, 0);
    EXPECT_EQ(u->showing_damage, 0) << "damage items are read only from newer text";
    EXPECT_LE(u->hits, u->max_hits < 0 ? 0 : u->max_hits);
    EXPECT_EQ(u->original_team, u->team);
}

TEST_F(UnitSaveTest, TextOfAGroundedAircraftPutsItInTheAir) {
    UNITINFO* fighter = place(kFighter, kKitRed, 3, 3);
    // Forces the parked form: neither hovering nor at a height, whatever place gave it.
    fighter->flags &= ~uint32_t(kHovering);
    fighter->plane_height = 0;
    SmartPointer loaded = saveAndLoadText(fighter);
    auto* u = loaded.as<UNITINFO>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->plane_height, 64);
    EXPECT_NE(u->flags & kHovering, 0u);
    // The shadow moves left by the same 64 that plane_height gained.
    EXPECT_EQ(u->shadow_offset_x, fighter->shadow_offset_x - 64);
}

TEST_F(UnitSaveTest, NewerTextKeepsDamageAndTheActivationList) {
    // Set ahead of both save and load. At version 0, as in the text round trip above, the same
    // showing_damage reads back as 0.
    gTextFormatVersion = 130;
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4);
    UNITINFO* waiting = place(kTank, kKitRed, 9, 9);
    factory->activation_list = new SmartList();
    fOwnedLists.push_back(factory);
    factory->activation_list->append(waiting);
    factory->showing_damage = 1;
    factory->damage_max = 5;
    SmartPointer loaded = saveAndLoadText(factory);
    auto* u = loaded.as<UNITINFO>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->showing_damage, 1);
    EXPECT_EQ(u->damage_max, 5);
    ASSERT_NE(u->activation_list, nullptr);
    EXPECT_EQ(u->activation_list->count(), 1);
}

class BuildListFormTest : public UnitSaveTest {};

TEST_F(BuildListFormTest, ThreeEntriesSurviveBothForms) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4);
    addEntry(factory, kTank, 1, 2);
    addEntry(factory, kScout, 3, 4);
    addEntry(factory, kFighter, 5, -6);
    const auto before = entries(factory);
    // Both forms start from the same factory, so the second pass also shows that the first save
    // left the list alone.
    for (bool text : {false, true}) {
        SmartPointer loaded = text ? saveAndLoadText(factory) : saveAndLoadBinary(factory);
        ASSERT_NE(loaded.as<UNITINFO>(), nullptr);
        const auto after = entries(loaded.as<UNITINFO>());
        ASSERT_EQ(after.size(), before.size()) << (text ? "text" : "binary");
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].type, before[i].type);
            EXPECT_EQ(after[i].site, before[i].site);
        }
    }
}

TEST_F(BuildListFormTest, AMisspeltTypeNameIsReportedAndDropped) {
    // The valid entry takes its name from gUnitTypeEnum, so the text follows the table if a name
    // changes. It comes second to prove that reading goes on after the bad one.
    const std::string text =
        "list {\n unit {\n type = TANKK\n x = 1\n y = 2\n }\n unit {\n type = " +
        std::string(gUnitTypeEnum.nameOf(int16_t(kScout))) + "\n x = 3\n y = 4\n }\n}\n";
    TextObjectReader reader;
    reader.openText(text.data(), text.size());
    SmartPointer list = reader.topLevel()->getStructure("list");
    ASSERT_NE(list.as<TextStructure>(), nullptr);
    SmartArray read(4, sizeof(BuildListEntry));
    // The result counts entries kept, not units found: 1 of 2.
    EXPECT_EQ(ReadBuildListText(read, *list.as<TextStructure>()), 1);
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.at<BuildListEntry>(0).type, kScout);
    EXPECT_NE(TextObjectLastMessage().find("TANKK"), std::string::npos);
    reader.close();
}

TEST_F(BuildListFormTest, AnEmptyTextFormGivesAnEmptyList) {
    const std::string text = "list {\n}\n";
    TextObjectReader reader;
    reader.openText(text.data(), text.size());
    SmartPointer list = reader.topLevel()->getStructure("list");
    SmartArray read(4, sizeof(BuildListEntry));
    // An entry put in beforehand shows that reading replaces the array's contents instead of
    // adding to them, even when the text holds nothing.
    BuildListEntry old{kTank, 0};
    read.append(&old);
    EXPECT_EQ(ReadBuildListText(read, *list.as<TextStructure>()), 0);
    EXPECT_EQ(read.count(), 0);
    reader.close();
}

}  // namespace
