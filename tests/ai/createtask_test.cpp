// The base of the production tasks: made for a unit already producing, finishing (the
// producer given back, the parent untold) and abandoning (the parent told once).
#include <gtest/gtest.h>

#include "ai/createtasks.h"
#include "ai/taskmanager.h"
#include "tests/ai/taskkit.h"
#include "world/building.h"
#include "world/orders.h"
#include "world/unittype.h"

namespace {

// Runs production tasks against units on a test map and checks what such a task reads from its
// producer and what finishing or abandoning it changes. Production supplies just the overrides
// needed to create the base, and Parent counts the notices it gets from its children. The fixture
// holds one parent through a smart pointer for the length of a test and drops it before the kit
// tears down.
class Production : public TaskCreate {
public:
    using TaskCreate::TaskCreate;
    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return kTaskCreateBuilding; }
};

class Parent : public ScriptTask {
public:
    Parent() : ScriptTask("parent", kKitGreen, 100) {}
    void childFinished(Task*) override { ++told; }
    int told = 0;
};

class CreateTask : public TaskKit {
protected:
    void TearDown() override {
        fParent = nullptr;
        dropReminders();
        TaskKit::TearDown();
    }
    // Made on first use and shared afterwards, so told adds up over all tasks of one test: the 0
    // read after finish() and the 1 read after abandon() come from the same counter.
    Parent* parent() {
        if (fParent.isNull()) fParent = new Parent;
        return fParent.as<Parent>();
    }
    SmartPointer fParent;
};

TEST_F(CreateTask, AProducingUnitGivesItsBuildTypeOrTheStructureItIsIn) {
    UNITINFO* factory = place(kLightUnitsPlant, kKitGreen, 4, 4);
    const BuildListEntry entry{kTank, 0};
    factory->build_list.append(&entry);
    SmartPointer building(new Production(parent(), factory));
    EXPECT_EQ(building.as<Production>()->unitType, kTank);
    EXPECT_EQ(building.as<Production>()->team, kKitGreen);
    EXPECT_EQ(building.as<Production>()->producerUnit(), factory);

    UNITINFO* structure = place(kPowerPlant, kKitGreen, 10, 10);
    UNITINFO* builder = place(kConstructor, kKitGreen, 1, 12, ORDER_BUILD, STATE_BUILT);
    // The parent unit decides the type here: the builder has no build list entry, yet the task
    // reports kPowerPlant.
    builder->setParentUnit(structure);
    SmartPointer inside(new Production(parent(), builder));
    EXPECT_EQ(inside.as<Production>()->unitType, kPowerPlant);
    builder->setParentUnit(nullptr);
}

TEST_F(CreateTask, FinishGivesTheProducerBackAndAbandonTellsTheParentOnce) {
    UNITINFO* builder = place(kConstructor, kKitGreen, 2, 2);
    auto* quiet = new Production(parent(), builder);
    gTaskManager.addTask(quiet);
    // The task now sits both in the manager's list and on the builder, so finish() has to take it
    // out of both.
    builder->pushTask(quiet);
    quiet->finish();
    EXPECT_EQ(parent()->told, 0);
    EXPECT_EQ(builder->getCurrentTask(), nullptr);
    EXPECT_EQ(gTaskManager.tasks.findNode(quiet), nullptr);

    auto* given = new Production(parent(), builder);
    gTaskManager.addTask(given);
    given->abandon();
    EXPECT_EQ(parent()->told, 1);
    EXPECT_EQ(given->producerUnit(), nullptr);
    EXPECT_EQ(given->parent.get(), nullptr);
}

}  // namespace
