/** @file teamdata.h The team data that the machines of a running network game exchange: a
 *  team's reserve, credit, name and research (9), one unit type's values (10), a start
 *  location with its landing cargo (12) and its withdrawal (42), the game number (13) and
 *  the save request (16); their receivers; the wait for every player's start location; and
 *  the seating of the set-up room's players as the game's teams. The unit-type and team
 *  senders are declared with the world's calls in world/neighbours.h. Main thread. */
#pragma once
#include <cstdint>

class MessageReader;

/** Payload bytes of the team-data messages. */
constexpr int kTeamInfoPayload = 178;
constexpr int kUnitTypeValuesPayload = 38;
constexpr int kStartLocationHeader = 16;
constexpr int kStartCargoEntryBytes = 4;
constexpr int kSaveRequestPayload = 60;
/** The save request's two NUL-terminated fields: the file name at 0, the description at 30. */
constexpr int kSaveRequestField = 30;

/** Sends the team's start location and landing cargo to the other players (12). */
void RMT_SendStartLocation(int team);
/** Waits until every remote player has chosen a start location and applies the distance
 *  rule to all of them (a StartLocationStatus: 0 go, 2 or 3 the local location too close, 5
 *  two remote ones too close, 6 cancelled); on 0 the world's shared random stream is seeded
 *  with the game number. */
int RMT_WaitForStartLocations();
/** The host tells the other players the game number (13). */
void RMT_SendGameNumber(int32_t number);
/** Asks every other player to save the game into the slot the file name names (16): sent
 *  only for a multiplayer slot's own name ("save<N>.mlt"). */
void RMT_SendSaveRequest(const char* fileName, const char* description);
/** A game loaded in place during a network game: nothing is sent (the other machines keep
 *  their worlds; the out-of-sync check shows any difference). */
void RMT_AnnounceLoadedGame();
/** Seats the open set-up menu's players as the game's teams: the local team from the own
 *  slot, remote human teams for the other seated slots, nobody elsewhere, the alien team
 *  the host's. The number of remote human teams (0 without a set-up menu). */
int RMT_SetUpTeams();

/** The slot number of a multiplayer save's file name "save<N>.mlt", or -1 for any other
 *  text (a path, another extension, a slot that does not exist). */
int SaveRequestSlot(const char* fileName);

/** The receivers; the dispatcher has checked the size and that the sender plays the team
 *  (13 only from the host). */
void RMT_OnTeamInfo(int team, MessageReader& payload);
void RMT_OnUnitTypeValues(int team, MessageReader& payload);
void RMT_OnStartLocation(int team, MessageReader& payload);
void RMT_OnStartWithdrawn(int team);
/** Forgets the start locations received before this machine's map was loaded (a new
 *  session's start). */
void RMT_ForgetReceivedStarts();
void RMT_OnGameNumber(MessageReader& payload);
void RMT_OnSaveRequest(const uint8_t* payload, int length);

/** Refusals of team-data messages whose content is out of range; tests read them. */
struct TeamDataDrops {
    int32_t text = 0;    ///< a name or description without its NUL, a file name that is no slot's
    int32_t value = 0;   ///< a unit type, square or count out of range
};
extern TeamDataDrops gTeamDataDrops;
