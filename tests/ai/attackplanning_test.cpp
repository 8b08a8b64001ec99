// The planner's attack planning: which slot a new attack takes (a table), the higher
// priority of a leading team's miners, the rebuild of the slots, the attacks started on
// threats and on the target team's miners and builders, and the square attacks aim at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/attacktask.h"
#include "ai/killtask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "tests/ai/movingkit.h"
#include "world/floodfill.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

// Puts green's planner in a known state: red is hostile and is the target team, and the first turn
// is 0. Enemies enter through known(), which fills the footprint and the list the planner reads,
// and the tests read results back from the attack slots and through attackOn(). All of this is
// global state, so TearDown has to undo it, references between attacks and targets first.
class AttackPlanningKit : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        // The tests overwrite team scores, which are global, so they are saved here and put back
        // in TearDown.
        for (int t = 0; t < kTeamSlotCount; ++t) fScores[t] = gTeams[t].score;
        planner().hostileTo[kKitRed] = 1;
        planner().targetTeam = kKitRed;
        planner().firstTurn = 0;
    }
    void TearDown() override {
        // Attacks hold their targets and the targets' footprints hold the attacks.
        {
            // The attacks are gathered first and finished afterwards, so the walk doesn't depend
            // on what finish() does to the task list, and each attack stays alive until its own
            // finish() returns.
            std::vector<SmartPointer> attacks;
            for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode())
                if (node->item.as<Task>()->getType() == kTaskAttack) attacks.emplace_back(node->item.get());
            for (SmartPointer& attack : attacks) attack.as<Task>()->finish();
        }
        // The planner outlives the test, so a slot left filled would carry an attack into the next
        // test and change which slot counts as free.
        for (SmartPointer& slot : planner().attackSlots) slot = nullptr;
        planner().knownEnemies.clear();
        for (int t = 0; t < kTeamSlotCount; ++t) gTeams[t].score = fScores[t];
        dropReminders();
        MovingKit::TearDown();
    }
    static ComputerPlayer& planner() { return gComputerPlayers[kKitGreen]; }
    // Makes an enemy the planner can choose: seen by green, with green's footprint marked known at
    // the unit's square, and listed in knownEnemies. The order of calls is the order in the list,
    // which the focus test relies on.
    static UNITINFO* known(int32_t type, uint8_t team, int x, int y) {
        UNITINFO* unit = mover(type, team, x, y);
        unit->visible_to[kKitGreen] = 1;
        unit->combat_footprints[kKitGreen].square = PackSquare(x, y);
        unit->combat_footprints[kKitGreen].known = 1;
        planner().knownEnemies.append(unit);
        return unit;
    }
    // Null when no attack has claimed the unit. The cast holds because these tests put nothing but
    // a TaskAttack in the footprint.
    static TaskAttack* attackOn(const UNITINFO* unit) {
        return static_cast<TaskAttack*>(unit->combat_footprints[kKitGreen].attackTaskOf());
    }
    /** Ends a table row: the target's attack, the slots, the known enemies, the tasks. */
    static void endRow(UNITINFO* target) {
        // The attack ends before its target is removed, as it still refers to it. In rows that
        // expect no attack there is nothing to finish.
        if (TaskAttack* made = attackOn(target)) made->finish();
        for (SmartPointer& slot : planner().attackSlots) slot = nullptr;
        planner().knownEnemies.clear();
        gTaskManager.clear();
        dropReminders();
        remove(target);
    }
    int16_t fScores[kTeamSlotCount] = {};
};

TEST_F(AttackPlanningKit, ANewAttackTakesTheFirstFreeSlotElseTheLastLessUrgentOne) {
    // Slot tasks far below (1000) or above (20000) a new attack's rank of about 7400.
    struct Row {
        const char* name;
        std::vector<int16_t> slots;  // 0: empty
        int expectedSlot;            // -1: no attack
    };
    // An empty slot wins over a replaceable one: with {1000, 0, 20000} the attack goes to slot 1,
    // although slot 2 holds a less urgent task. Only when all are taken does the last less urgent
    // one give way, which is slot 0 for {20000, 1000, 1000}.
    const std::vector<Row> rows = {
        {"all empty", {0, 0, 0}, 0},
        {"the first taken", {1000, 0, 0}, 1},
        {"a gap in the middle", {1000, 0, 20000}, 1},
        {"all more urgent", {1000, 1000, 1000}, -1},
        {"the last less urgent", {1000, 1000, 20000}, 2},
        {"all less urgent: the last", {20000, 20000, 20000}, 2},
        {"only the first less urgent", {20000, 1000, 1000}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Index i matches slot i, with null for an empty slot, so the later loop can check that
        // the other slots are untouched.
        std::vector<ScriptTask*> held;
        for (int i = 0; i < kAttackSlotCount; ++i) {
            if (row.slots[size_t(i)] == 0) {
                planner().attackSlots[i] = nullptr;
                held.push_back(nullptr);
                continue;
            }
            held.push_back(addTask("slot" + std::to_string(i), kKitGreen, row.slots[size_t(i)], kTaskAttack));
            planner().attackSlots[i] = held.back();
        }
        UNITINFO* plant = known(kPowerPlant, kKitRed, 10, 10);
        planner().createAttack(plant, 7168);
        for (int i = 0; i < kAttackSlotCount; ++i) {
            if (i == row.expectedSlot) {
                ASSERT_NE(attackOn(plant), nullptr);
                EXPECT_EQ(planner().attackSlots[i].get(), attackOn(plant));
                // The count must be exactly 1: the replaced attack is properly ended, not merely
                // dropped from the slot.
                if (held[size_t(i)]) EXPECT_EQ(held[size_t(i)]->finishCount, 1) << "the slot's attack ends";
            } else {
                EXPECT_EQ(planner().attackSlots[i].get(), held[size_t(i)]) << i;
            }
        }
        if (row.expectedSlot < 0) EXPECT_EQ(attackOn(plant), nullptr);
        // An attack targets it already: no second one.
        SmartPointer before = planner().attackSlots[0];
        // 3328 is more urgent than the first call's 7168, so a planner that forgot the existing
        // attack could push something out. In the row without an attack the slots hold 1000, which
        // still beats 3328, so nothing changes there either.
        planner().createAttack(plant, 3328);
        EXPECT_EQ(planner().attackSlots[0].get(), before.get());
        endRow(plant);
    }
}

TEST_F(AttackPlanningKit, ALeadingTeamsMiningStationIsAttackedSoonerUnlessItThreatensAlready) {
    struct Row {
        const char* name;
        int32_t type;
        int16_t redScore;
        int16_t given;
        int16_t expected;
    };
    // With green at 10, a red score of 50 leads and 10 only ties. A leading team's miner goes from
    // 7168 to 5376, three quarters of it; a plant stays at 7168, and a given 3328 is already more
    // urgent and is kept.
    const std::vector<Row> rows = {
        {"higher score, station", kMiningStation, 50, 7168, 5376},
        {"equal score", kMiningStation, 10, 7168, 7168},
        {"higher score, harvester", kMaterialHarvester, 50, 7168, 5376},
        {"higher score, plant", kPowerPlant, 50, 7168, 7168},
        {"higher score, threatening station", kMiningStation, 50, 3328, 3328},
    };
    gTeams[kKitGreen].score = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gTeams[kKitRed].score = row.redScore;
        UNITINFO* target = known(row.type, kKitRed, 10, 10);
        planner().createAttack(target, row.given);
        ASSERT_NE(attackOn(target), nullptr);
        EXPECT_EQ(attackOn(target)->basePriority, row.expected);
        endRow(target);
    }
}

TEST_F(AttackPlanningKit, TheRebuildKeepsTheThreeMostUrgentAttacksInTheOrderMet) {
    ScriptTask* a = addTask("a", kKitGreen, 4000, kTaskAttack);
    ScriptTask* b = addTask("b", kKitGreen, 3000, kTaskAttack);
    ScriptTask* c = addTask("c", kKitGreen, 3000, kTaskAttack);
    ScriptTask* d = addTask("d", kKitGreen, 5000, kTaskAttack);
    // At 100 this would take slot 0 if the rebuild did not look at the team.
    addTask("other team", kKitRed, 100, kTaskAttack);
    planner().targetTeam = kKitRed;
    // No enemies are known here, so the slots can only be filled from the attacks already listed.
    // They end up as 3000, 3000, 4000: by urgency first, and by the order met only between equals.
    planner().addAttacks();
    EXPECT_EQ(planner().attackSlots[0].get(), b) << "equal priorities: the one met first keeps the lower slot";
    EXPECT_EQ(planner().attackSlots[1].get(), c);
    EXPECT_EQ(planner().attackSlots[2].get(), a);
    EXPECT_EQ(d->finishCount, 1) << "the least urgent of four ends";
    EXPECT_EQ(a->finishCount, 0);
    EXPECT_EQ(planner().targetTeam, kKitRed);
}

TEST_F(AttackPlanningKit, TheStepAttacksThreatsAndTheTargetTeamsMinersButNotAnAlienTree) {
    place(kKitFactory, kKitGreen, 2, 2);
    UNITINFO* raider = known(kTank, kKitRed, 4, 3);  // its reach covers the factory
    // The weapon is set by hand, so being a threat doesn't hang on the unit's starting values. The
    // other tank gets the same weapon and differs only in standing far from the factory.
    raider->attack = 20;
    UNITINFO* station = known(kMiningStation, kKitRed, 12, 12);
    UNITINFO* tank = known(kTank, kKitRed, 14, 2);  // neither threat nor economy
    tank->attack = 20;
    UNITINFO* tree = known(kTree, kAlienTeam, 14, 14);
    // An alien tree beside the factory, even one given a weapon: the alien slot's units are
    // never a threat to structures, and a tree is neither mobile nor a miner.
    UNITINFO* nearTree = known(kTree, kAlienTeam, 3, 4);
    nearTree->attack = 20;
    planner().addAttacks();
    ASSERT_NE(attackOn(raider), nullptr);
    EXPECT_EQ(attackOn(raider)->basePriority, 3328);
    ASSERT_NE(attackOn(station), nullptr);
    EXPECT_EQ(attackOn(station)->basePriority, 7168);
    EXPECT_EQ(attackOn(tank), nullptr);
    EXPECT_EQ(attackOn(tree), nullptr);
    EXPECT_EQ(attackOn(nearTree), nullptr) << "inside weapon range";
    // Two of the three slots are used, so the tank and the trees were passed over by rule and not
    // for want of a slot.
    int attacks = 0;
    for (const SmartPointer& slot : planner().attackSlots) attacks += slot.isNotNull();
    EXPECT_EQ(attacks, 2);
    // A second step starts nothing new: each target has its attack.
    planner().addAttacks();
    attacks = 0;
    // This counts the manager's tasks rather than the slots, so a duplicate attack that never
    // reached a slot would show up too.
    for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode())
        attacks += node->item.as<Task>()->getType() == kTaskAttack;
    EXPECT_EQ(attacks, 2);
}

TEST_F(AttackPlanningKit, TheFocusIsTheNearestEnemyAnyMiningStationOrTheMapsCentre) {
    // With no known enemies the focus falls back to the centre of the map.
    planner().setAttackFocus(2, 2);
    EXPECT_EQ(planner().attackFocusX, gMapWidth / 2);
    EXPECT_EQ(planner().attackFocusY, gMapHeight / 2);
    known(kMiningStation, kKitRed, 14, 14);
    // Seen from (2, 2) the tank is at squared distance 32 and the station at 288, so the nearer
    // tank replaces the miner listed before it.
    known(kTank, kKitRed, 6, 6);
    planner().setAttackFocus(2, 2);
    EXPECT_EQ(planner().attackFocusX, 6) << "a nearer tank after the station";
    // At squared distance 121 the harvester is farther than the tank at 32, yet it is chosen,
    // because a miner met later replaces the choice whatever its distance.
    known(kMaterialHarvester, kKitRed, 13, 2);
    // Listed after the harvester and farther away, 200 against 121, so it must not take the focus
    // back.
    known(kTank, kKitRed, 12, 12);
    planner().setAttackFocus(2, 2);
    EXPECT_EQ(planner().attackFocusX, 13) << "a later miner replaces any choice";
    EXPECT_EQ(planner().attackFocusY, 2);
}

}  // namespace
