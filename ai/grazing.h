/** @file grazing.h Creature grazing: the automatic survey of a wild creature of the alien
 *  slot (Eenoks, Knibs, Hopper Seals, Snow Devils) without a task. Each time the creature
 *  finishes a move the task picks its next one: flight from nearby activity, an attack on
 *  prey, following its pack's leader, or a wander near where it is. Started by the world's
 *  idle handler through the front end. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

class UNITINFO;

/** The masks a kind of creature grazes by. */
struct GrazeMasks {
    /** Units it hunts (none while a Knib shows damage). */
    uint32_t prey = 0;
    /** Units whose movement it flees. */
    uint32_t alarm = 0;
    /** The terrain bit it walks on (1 land, 2 water). */
    uint8_t terrain = 1;
};

/** The masks of the creature by its type and state. */
GrazeMasks GrazeMasksOf(const UNITINFO* creature);
/** How far a creature wanders from where it stands: its values' scan (the unit keeps no
 *  range of its own). */
int16_t CreatureRoamingRange(const UNITINFO* creature);

/** Drives one wild creature. */
class TaskGrazeMode : public Task {
public:
    explicit TaskGrazeMode(UNITINFO* creature);
    ~TaskGrazeMode() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskGrazeMode; }
    void begin() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    UNITINFO* driven() const { return creature.as<UNITINFO>(); }

    TaskSquare home;
    SmartPointer creature;
    int16_t radius = 0;
    TaskSquare destination;

private:
    /** Moves to the chosen square when it suits, else to the first free square round it;
     *  false when none suits. */
    bool moveToDestination(UNITINFO* unit, const GrazeMasks& masks);
};

/** Makes the unit's grazing and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewGrazeModeTask(UNITINFO* unit);
