/** @file activatetask.h Bringing a computer unit out of the unit that holds it (a finished
 *  unit out of its factory, a constructor out of the structure it finished, a repaired
 *  unit out of its station) onto a free neighbouring square; when own units take every
 *  square round the holder, one square is handed to the planner to be cleared. Made by the
 *  production, construction and repair tasks. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

class UNITINFO;

/** The squares round a holder of the side, in the order they are tried: north along the
 *  west side from just north of the south-west corner, east along the north side, south
 *  along the east side, west along the south side, the south-west corner last. Squares off
 *  the map are left out. */
int ActivationRing(int16_t holderX, int16_t holderY, int side, TaskSquare* out);

/** Brings one unit out of its carrier. */
class TaskActivate : public Task {
public:
    TaskActivate(UNITINFO* unit, Task* parent, UNITINFO* carrier);
    ~TaskActivate() override = default;

    bool canReleaseUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskActivate; }
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;
    void requestFinished(SmartObject* request, bool success) override;

    /** Orders the unit (or its carrier) onto a free square round the carrier, or asks for
     *  a blocked one to be cleared. */
    void step();

    UNITINFO* activated() const { return unit.as<UNITINFO>(); }
    UNITINFO* holder() const { return carrier.as<UNITINFO>(); }

    SmartPointer unit;
    SmartPointer carrier;
    /** The zone handed to the planner; empty when none is pending. */
    SmartPointer zone;

private:
    /** Whether the unit stands within the carrier's squares. */
    bool isWithinCarrier() const;
    /** Set while the zone's report runs: a zone failing at once asks no new one. */
    bool fInReport = false;
};
