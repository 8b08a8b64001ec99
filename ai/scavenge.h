/** @file scavenge.h The scavenging of a computer team (TaskScavenge, task type 37): it keeps
 *  the team's Bulldozers recovering material from rubble anywhere on the map, asking for one
 *  when it holds none and there is safe rubble the team sees, and sending each Bulldozer it
 *  holds to the nearest safe rubble it can clear through a rubble clearing (cleartasks.h).
 *  The planner's first-turn set-up makes one per team above the lowest difficulty. Main
 *  thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/smartobject.h"

class UNITINFO;

/** The scavenging's priority (also that of the clearings it makes). */
constexpr int16_t kScavengePriority = 7680;

/** Keeps the team's Bulldozers clearing rubble for material. */
class TaskScavenge : public Task {
public:
    explicit TaskScavenge(int16_t team) : Task(team, nullptr, kScavengePriority) {}
    ~TaskScavenge() override = default;

    /** A Bulldozer of either clan. */
    bool wantsUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskScavenge; }
    /** While no Bulldozer is held. */
    bool isNeeded() override { return units.count() == 0; }
    void addUnit(UNITINFO* unit) override;
    /** Asks for a Bulldozer for the first safe rubble the team sees when none is held or
     *  asked for; otherwise keeps its turn end coming. Nothing while Bulldozers may not be
     *  built in the game. */
    void beginTurn() override;
    /** The end of its Bulldozer request lets it ask again. */
    void childFinished(Task* child) override;
    void endTurn() override;
    /** Sends the Bulldozer to the nearest safe rubble it can clear. */
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** The Bulldozers held. */
    SmartList units;
    /** Set while a request for a Bulldozer is out. */
    uint8_t requestPending = 0;
};

/** Makes the team's scavenging and adds it to the task manager; the task. */
Task* NewScavengeTask(int16_t team);
