/** @file roundcheck.h Test kit of a whole game's round checks: what a game of computer teams
 *  writes per round and team (its census and a recount of its units, its event counts, the
 *  squares its planner has explored, the shots it fired at another team's units, the world's
 *  hash), the world's invariants checked each round (census, id registry, stores, one place
 *  per unit, the combat maps, no construction or production stuck in one state), and what a
 *  played game must show at its end. The whole game under the real program and the computer
 *  player's kit scenarios use the same checks. Main thread only. */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

/** Whether the team's eight combat grids equal a rebuild from the footprints the units have
 *  applied; the world is left as it was. */
testing::AssertionResult CombatGridsMatchARebuild(int team);

/** One team's figures at a round's check. */
struct TeamRound {
    int32_t round = 0;
    int32_t team = 0;
    int32_t census = 0;   ///< the units its census counts
    int32_t recount = 0;  ///< its units counted in the lists
    int32_t buildingsBuilt = 0;
    int32_t mobileUnitsBuilt = 0;
    int32_t miningStationsLost = 0;
    int32_t buildingsLost = 0;
    int32_t mobileUnitsLost = 0;
    int32_t explored = 0;  ///< squares its planner has marked explored
    int32_t shots = 0;     ///< shots fired at another team's units so far
    uint64_t hash = 0;     ///< the world's hash at the check (the same on each team's row)
};

/** The rows as one line each: the fields in the order above. */
std::string FormatTeamRound(const TeamRound& row);
/** The rows of a file of FormatTeamRound lines. */
std::vector<TeamRound> ReadTeamRounds(const std::string& path);

/** Watches a game as it is played: the shots between teams as they go (watchStep, as often
 *  as the game lets), and each round's rows and faults (checkRound, once a round). */
class RoundChecker {
public:
    /** Notes the shots fired at another team's units and, up to round 10, the creatures
     *  that moved from their squares of the first round checked. */
    void watchStep();
    /** The rows of every present player team for the round and the world's faults found
     *  (appended to faults, each with its round). */
    std::vector<TeamRound> checkRound(int32_t round, uint64_t hash, std::vector<std::string>& faults);

    /** The creatures alive at the first round checked, and of them those that moved by
     *  round 10. */
    size_t creaturesAtFirstRound() const { return fCreatureSquares.size(); }
    size_t creaturesMoved() const { return fCreaturesMoved.size(); }

private:
    void noteTasks(int32_t round, std::vector<std::string>& faults);

    std::map<int, int32_t> fShots;
    /** A shooter's shot already counted (its id while it fires at its target). */
    std::set<std::pair<uint16_t, uint16_t>> fFiring;
    /** The first round checked's creatures and their squares. */
    std::map<uint16_t, std::pair<int16_t, int16_t>> fCreatureSquares;
    std::set<uint16_t> fCreaturesMoved;
    bool fCreaturesNoted = false;
    /** Each construction or production task (by address) and the state (with its
     *  producer's) and round it has held since, with its team's count of builds finished
     *  then. */
    struct HeldState {
        int32_t state = -1;
        /** The producer's orders, state and build time left: a change is headway. */
        int64_t producer = -1;
        int32_t since = 0;
        int32_t built = 0;
        bool reported = false;
    };
    std::map<const void*, HeldState> fStates;
};

/** The world's invariants as they stand: each fault a line (empty when none). */
std::vector<std::string> CheckWorldInvariants();

/** A team's whole game as its rows show it, against what a played game must show: at least 3
 *  structures and 3 mobile units built beyond its landing cargo (the first row's counts), its
 *  explored squares grown to three times those of its first turn, a shot fired at another
 *  team's unit; the faults as lines. */
std::vector<std::string> CheckTeamGame(const std::vector<TeamRound>& rows, int32_t team);
