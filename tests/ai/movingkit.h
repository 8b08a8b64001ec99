/** @file movingkit.h Test kit of computer units that move through their tasks: the task kit's
 *  map and teams with the combat maps in use, turn-based play in green's turn, the game loop
 *  (reminders, unit steps, the path generator) run on the virtual clock, and a parent task
 *  that records the codes its moves end with. */
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "ai/airandom.h"
#include "ai/movetask.h"
#include "tests/ai/taskkit.h"
#include "tests/sessiongame/roundcheck.h"  // CombatGridsMatchARebuild: the scenarios check it every pass

/** What the kit's parent task was told by its moves, in order. */
extern std::vector<int> gMoveCodes;
/** The kit's move callback: records the code. */
void RecordMoveCode(Task* parent, UNITINFO* unit, int code);

class MovingKit : public TaskKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A unit of the team with hits, full movement and a known square. */
    static UNITINFO* mover(int32_t type, uint8_t team, int x, int y, int speed = 10);
    /** Water on the squares [x0, x1) x [y0, y1). */
    static void water(int x0, int y0, int x1, int y1);
    /** Every square in the team's sight and radar. */
    static void seesAll(uint8_t team);
    /** One pass of the game loop: the reminders, the units' steps, the path generator. */
    static void loopPass();
    /** Runs passes until a move ended (a code was recorded) or the limit; the passes run. */
    int runUntilDone(int limit = 400);
    /** A new turn for the team: the turn number moved on, full movement, the tasks' turn
     *  start. */
    static void newTurn(uint8_t team);
    /** Sends the unit to the square for the parent, with the caution. */
    SmartPointer send(UNITINFO* unit, int x, int y, int16_t caution = kCautionNormal);
    /** The move's current path task's request, or null. */
    static TaskPathRequest* pendingRequest(const UNITINFO* unit);
    /** The game put back between two runs: no tasks, units, path requests, plans, censuses
     *  or threats. */
    static void clearWorld();
    /** Money and power enough for every build of the team. */
    static void fillStores(uint8_t team);
    /** A seeded start as a fresh game has it: the world's and the computer players' streams
     *  seeded, turn 1, the virtual clock at 1000, no unit ids handed out. (The kit puts the
     *  streams back as it found them at the test's end.) */
    static void seedStreams(uint32_t seed);
    /** Every unit's team, type, square and orders (ground cover, mobile units, structures),
     *  hashed. */
    static uint64_t worldHash();

    /** The parent of the moves. */
    ScriptTask* fParent = nullptr;
    int32_t fOpponent = 0;
    uint32_t fWorldStream = 0;
    uint32_t fStreams[kComputerRandomSlots] = {};
};
