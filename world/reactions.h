/** @file reactions.h Reaction fire: units that moved or acted are noted per team, and once
 *  per game step the reaction check lets the units of one team after another react to the
 *  enemies noted (fire, pursue, disable or steal through UNITINFO::engageTarget). Outside
 *  real-time play one reaction runs at a time and, in a network game, a reaction token names
 *  the team whose check comes next so that every machine checks the teams in the same order.
 *  The step driver runs the check; movement, firing and the unit clocks note movers; the
 *  multiplayer code hands received tokens in. Main thread only. */
#pragma once
#include <cstdint>

class SmartList;
class UNITINFO;

/** A mover or a pending engager waits to be checked. */
extern uint8_t gReactionPending;

/** Notes that the unit moved or acted: it goes to the front of its team's movers (once). */
void NoteReactionMover(UNITINFO* unit);
/** One round of the reaction check (the step driver runs it after the fire queue). In a
 *  network game outside real time it waits while the token names a team played at another
 *  machine. */
void RunReactionCheck();
/** Lets the units of the team react to the enemy movers; true when one reacted. */
bool CheckTeamReactions(int team);
/** Whether the reactor reacts to the mover, and if so gives it its orders. */
bool TryReaction(UNITINFO* reactor, UNITINFO* mover);
/** Whether the attacker can attack some unit of the team within its own range. */
bool CanThreatenTeam(UNITINFO* attacker, int team);
/** Some unit of the list belongs to the team, lies within the squared reach of the attacker
 *  and may be attacked by it. */
bool ListHasTargetInReach(const SmartList& list, int team, UNITINFO* attacker, int32_t squaredReach);
/** Clears delayed_reaction of every living unit of the list. */
void ClearDelayedReactions(const SmartList& list);
/** Whether some unit on the map is firing (orders 3). */
bool AnyUnitFiring();
/** Ends a reaction round: nothing pending, every unit may react again, no movers. */
void EndReactionRound();
/** Forgets the noted movers and the pending flag, leaving the units' delayed reactions: a
 *  loaded game's coverage rebuild spots its units again, which moved nobody. */
void ForgetReactionMovers();
/** A reaction token from another player: the fired flag marks a reaction pending; a newer
 *  count hands the next check to the team it names. */
void ReceiveReactionToken(int team, bool fired, int32_t count);
