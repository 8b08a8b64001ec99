/** @file netentity.h The network library's records of the multiplayer world: servers of the
 *  directory, players and sessions (lobbies and game sessions, told apart by their flags),
 *  and tPlayer, the description of a player handed to the game. The records belong to one
 *  network object and are used by the thread inside it; the operations on them (ids,
 *  membership, forgetting players, choosing and taking over the host) are members of
 *  tNetImp (netimp.h). The game's descriptions tSession and tPlayer are in net.h. */
#pragma once
#include <cstdint>
#include <vector>

#include "core/strings.h"
#include "net/net.h"
#include "net/netstream.h"

constexpr uint32_t kSessionLobby = 0x40000000u;
constexpr uint32_t kSessionGame = 0x20000000u;
constexpr uint32_t kSessionClosed = 0x1000u;         ///< accepts no joiners
constexpr uint32_t kSessionHidden = 0x4000u;         ///< not listed by queries
constexpr uint32_t kSessionEndsWithHost = 0x8000u;
constexpr uint32_t kSessionOutlivesMembers = 0x800000u;  ///< served: stays when the last member leaves
constexpr uint32_t kSessionKindMask = 0xFFFF0000u;     ///< set by requests, kept by updates
constexpr uint32_t kSessionAttributeMask = 0x0000FFFFu; ///< the game's own bits

constexpr uint16_t kNoChannel = 0xFFFF;
constexpr int32_t kNoSession = -1;
/** Player ids and session handles run from 1 to this. */
constexpr int32_t kMaxEntityId = 0x3FFF;

/** Base of the records: where the entity is reached, when it was last heard, its name. */
class tNetEntity {
public:
    virtual ~tNetEntity();
    tNetAddress fAddress;
    uint32_t fLastHeard = 0;
    iString fName;
};

/** One server of the lobby server's directory. */
class tNetServer : public tNetEntity {
public:
    uint16_t fReserved1 = 0;
    uint16_t fReserved2 = 0;
    int64_t fUniqueId = 0;
};

/** A player known to this machine. */
class tNetPlayer : public tNetEntity {
public:
    int32_t fId = 0;                   ///< 0 until one is given
    int64_t fUniqueId = 0;             ///< its machine's id
    uint16_t fChannel = kNoChannel;    ///< its sequenced channel
    int32_t fIsHost = 0;
    int32_t fIsLocal = 0;
    int32_t fIsKicked = 0;
    int32_t fSessionHandle = kNoSession;
    int32_t fRoundTrip = -1;           ///< ms, -1 until measured
    uint32_t fNextPing = 0;            ///< when the next keep-alive goes
    iString fInfo;                     ///< account text
    int32_t fInfoA = 0;                ///< games begun
    int32_t fInfoB = 0;                ///< games ended

    /** Takes the name, account text and game counts that a request or record of the player
     *  carried, heard at `now`. */
    void heard(const iString& name, const iString& info, int32_t infoA, int32_t infoB, uint32_t now) {
        fName = name;
        fInfo = info;
        fInfoA = infoA;
        fInfoB = infoB;
        fLastHeard = now;
    }
};

/** A lobby or game session. */
class tNetSession : public tNetEntity {
public:
    int32_t fServedHere = 0;
    std::vector<tNetPlayer*> fMembers;  ///< ascending player id; the players belong to fPlayers
    uint16_t fMaxPlayers = 0;
    uint16_t fPlayerCount = 0;
    iString fAppName;
    int32_t fAppVersion = 0;
    uint8_t fData[kSessionDataSize] = {};
    uint16_t fDataLength = 0;
    uint32_t fFlags = 0;
    int32_t fMembersComplete = 0;
    iString fSessionPassword;
    int32_t fNetId = 0;                ///< its handle at the machine that serves it
    int32_t fHandle = 0;               ///< its handle here, the game's key
    int64_t fUniqueId = 0;             ///< the owner's unique id
    int32_t fClockOffset = 0;          ///< local time at which the session's clock read 0
};
