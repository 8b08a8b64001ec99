// The base's defence and radar assistants: which a beginning base manager makes, one more
// defence a turn until the need round the base is covered (twice round a Radar Station),
// the radar type by scan, nothing without a radar type or turns to build in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/assistants.h"
#include "ai/basemanager.h"
#include "ai/buildingtask.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/sitekit.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Gives each test a base manager for green at (10, 10) and a census in which just the gun turret
// and the radar station can be produced. The manager is not added to gTaskManager, so it never
// begins and makes no assistants of its own; tests create those they need and call beginTurn
// themselves. The globals changed here are saved first and put back in TearDown.
class Assistants : public SiteKit {
protected:
    void SetUp() override {
        SiteKit::SetUp();
        makeMap(32, 32);
        fOpponent = gSettings.getInt(kSettingOpponent);
        fVictoryType = gVictoryType;
        fTurnLimit = gTurnLimit;
        fTurnNumber = gTurnNumber;
        // With this victory type the turn limit does not stop any planning; the turn limit test
        // switches to 0.
        gVictoryType = 1;
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        gUnitCensus[kKitGreen].clear();
        for (int32_t type : {kGunTurret, kRadarStation}) gUnitCensus[kKitGreen].producible[type] = 1;
        fManager = new TaskManageBuildings(kKitGreen, TaskSquare{10, 10});
    }
    void TearDown() override {
        // The manager ends first, then whatever is still listed. The walk goes on as long as the
        // callback returns false.
        if (fManager.isNotNull()) fManager.as<Task>()->finish();
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        fManager = nullptr;
        dropReminders();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        gTurnNumber = fTurnNumber;
        gTurnLimit = fTurnLimit;
        gVictoryType = fVictoryType;
        gSettings.setInt(kSettingOpponent, fOpponent);
        SiteKit::TearDown();
    }
    TaskManageBuildings* manager() { return fManager.as<TaskManageBuildings>(); }
    // Adds the unit to the manager's list by hand, because the assistants look there for what
    // needs cover.
    UNITINFO* structure(int32_t type, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, kKitGreen, x, y);
        manager()->structures.append(unit);
        return unit;
    }
    /** The manager's planned constructions of the type. */
    int planned(int32_t type) {
        int count = 0;
        WalkList(manager()->planned, [&](SmartObject* item) {
            // The cast relies on the planned list holding nothing but TaskCreateBuilding items.
            if (static_cast<TaskCreateBuilding*>(item)->unitType == type) ++count;
            return false;
        });
        return count;
    }
    // Keeps the order of the task list, which the comparison of status texts depends on.
    static std::vector<Task*> assistants() {
        std::vector<Task*> found;
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            auto* task = static_cast<Task*>(item);
            if (task->getType() == kTaskDefenseAssistant || task->getType() == kTaskRadarAssistant) found.push_back(task);
            return false;
        });
        return found;
    }

    SmartPointer fManager;
    int32_t fOpponent = 0;
    int16_t fVictoryType = 0;
    int16_t fTurnLimit = 0;
    int16_t fTurnNumber = 0;
    UnitCensus fCensus[kCensusTeamCount];
};

TEST_F(Assistants, ABeginningManagerMakesTheAssistantsItsOpponentSettingAllows) {
    struct Case {
        int32_t opponent;
        std::vector<std::string> texts;
    };
    // Setting 0 gives the two gun defences and the radar. Setting 2 adds anti-aircraft, missile
    // and biobomb defences, and 3 adds the EW Pod. The radar assistant comes last in each list.
    const Case cases[] = {
        {0, {"Gun Turret defense assistant", "Gun Pod defense assistant", "Radar assistant"}},
        {2,
         {"Anti-Aircraft Turret defense assistant", "Anti-Air Pod defense assistant", "Gun Turret defense assistant",
          "Gun Pod defense assistant", "Missile Turret defense assistant", "Biobomb Pod defense assistant",
          "Radar assistant"}},
        {3,
         {"Anti-Aircraft Turret defense assistant", "Anti-Air Pod defense assistant", "Gun Turret defense assistant",
          "Gun Pod defense assistant", "Missile Turret defense assistant", "Biobomb Pod defense assistant",
          "EW Pod defense assistant", "Radar assistant"}},
    };
    for (const Case& c : cases) {
        gSettings.setInt(kSettingOpponent, c.opponent);
        SmartPointer base(new TaskManageBuildings(kKitGreen, TaskSquare{10, 10}));
        // This manager is added, unlike the fixture's, and so begins and makes its assistants.
        gTaskManager.addTask(base.as<Task>());
        std::vector<std::string> texts;
        for (Task* task : assistants()) {
            char text[96];
            texts.push_back(task->getStatusText(text));
            EXPECT_EQ(task->parent.get(), base.get());
            EXPECT_EQ(task->getPriority(), base.as<Task>()->getPriority());
        }
        EXPECT_EQ(texts, c.texts) << "opponent " << c.opponent;
        // They end with their manager.
        base.as<Task>()->finish();
        // Also shows that the fixture's own manager has made none, since the whole task list is
        // searched.
        EXPECT_TRUE(assistants().empty());
        dropReminders();
    }
}

TEST_F(Assistants, ADefenceAssistantPlansOneATurnUntilTheBaseIsCovered) {
    structure(kLightUnitsPlant, 8, 8);
    SmartPointer assistant(new TaskDefenseAssistant(manager(), kGunTurret));
    std::vector<int> counts;
    // Nothing gets built during these turns, so the count can level off only because planned
    // turrets already count towards the cover.
    for (int turn = 0; turn < 8; ++turn) {
        assistant.as<Task>()->beginTurn();
        counts.push_back(planned(kGunTurret));
    }
    EXPECT_EQ(counts[0], 1);
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_LE(counts[i] - counts[i - 1], 1) << "one a turn";
    EXPECT_EQ(counts[6], counts[7]) << "the need is covered";
    WalkList(manager()->planned, [](SmartObject* item) {
        auto* task = static_cast<TaskCreateBuilding*>(item);
        EXPECT_EQ(task->getPriority(), kDefenseAssistantPriority);
        return false;
    });
    assistant.as<Task>()->finish();
}

TEST_F(Assistants, ARadarStationIsGuardedTwice) {
    // The station is the sole structure, so the whole need comes from it. Six turns leave room for
    // more than two plans; stopping at 2 shows the limit is the need and not the number of turns.
    structure(kRadarStation, 12, 12);
    SmartPointer assistant(new TaskDefenseAssistant(manager(), kGunTurret));
    for (int turn = 0; turn < 6; ++turn) assistant.as<Task>()->beginTurn();
    EXPECT_EQ(planned(kGunTurret), 2);
    assistant.as<Task>()->finish();
}

TEST_F(Assistants, TheRadarTypeFollowsTheCensusAndTheScan) {
    SmartPointer radar(new TaskRadarAssistant(manager()));
    auto* assistant = radar.as<TaskRadarAssistant>();
    char text[32];
    EXPECT_STREQ(assistant->getStatusText(text), "Radar assistant");
    UnitCensus& census = gUnitCensus[kKitGreen];
    EXPECT_EQ(assistant->radarType(), kRadarStation);
    census.producible[kRadarPod] = 1;
    // The pod replaces the station only with a strictly greater scan.
    EXPECT_EQ(assistant->radarType(), kRadarStation) << "an equal scan keeps the station";
    UnitValues* pod = GetUnitValues(gTeams[kKitGreen], kRadarPod);
    ASSERT_NE(pod, nullptr);
    const int16_t scan = pod->scan;
    // One more than the station's scan is the smallest value that tips the choice. The values
    // belong to the team and not to this test, so the old scan is put back below.
    pod->scan = int16_t(GetUnitValues(gTeams[kKitGreen], kRadarStation)->scan + 1);
    EXPECT_EQ(assistant->radarType(), kRadarPod);
    pod->scan = scan;
    // The pod's scan is back to its old value, which did not beat the station a moment ago. It
    // wins now because the station cannot be produced.
    census.producible[kRadarStation] = 0;
    EXPECT_EQ(assistant->radarType(), kRadarPod) << "any scan beats no station";
    census.producible[kRadarPod] = 0;
    EXPECT_EQ(assistant->radarType(), -1);
    // No radar type: no plan.
    structure(kGunTurret, 8, 8);
    // There is a turret to cover, so the empty plan comes from the missing radar type and not from
    // a missing need. Once the station can be produced again, the same base gets its plan.
    assistant->beginTurn();
    EXPECT_EQ(manager()->planned.count(), 0);
    census.producible[kRadarStation] = 1;
    assistant->beginTurn();
    EXPECT_EQ(planned(kRadarStation), 1);
    assistant->finish();
}

TEST_F(Assistants, NothingIsPlannedThatCannotBeBuiltBeforeTheTurnLimit) {
    structure(kLightUnitsPlant, 8, 8);
    // Makes the turn limit count.
    gVictoryType = 0;
    gTurnNumber = 10;
    const int16_t turns = GetUnitValues(gTeams[kKitGreen], kGunTurret)->turns;
    // A building has to be ready by the limit itself. If it took 3 turns from turn 10, a limit of
    // 12 would be too early and 13 just enough; the two halves of the test sit on either side of
    // that edge.
    gTurnLimit = int16_t(10 + turns - 1);
    SmartPointer defence(new TaskDefenseAssistant(manager(), kGunTurret));
    defence.as<Task>()->beginTurn();
    EXPECT_EQ(manager()->planned.count(), 0);
    gTurnLimit = int16_t(10 + turns);
    // The same assistant tries again, so the refused turn must not have ended it or marked the
    // need as met.
    defence.as<Task>()->beginTurn();
    EXPECT_EQ(manager()->planned.count(), 1);
    defence.as<Task>()->finish();
}

}  // namespace
