/** @file net.h The network library as the game sees it: tNet, the one interface of the
 *  network object (its operations in slot order), tNetCallback, through which the library
 *  reports players, sessions and connection states back to the game, and theNet, the
 *  game's instance. Every operation may be called from any thread: each instance holds one
 *  lock around every operation and every service pass, so two threads never work inside
 *  the same instance at once. The callback runs on the thread that is inside the library. */
#pragma once
#include <cstdint>
#include <vector>

#include "core/strings.h"

class tPlayer;

/** What the library reports to the game. */
class tNetCallback {
public:
    /** A player joined (5000), left (5001), was kicked (5002) or fell silent (5003). The
     *  description lives only during the call. */
    virtual void mOnPlayerEvent(int32_t event, tPlayer* player) = 0;
    /** A session was created here (5100), ended (5101), changed its description (5102) or
     *  its host (5103). */
    virtual void mOnSessionEvent(int32_t event, iString name, int32_t flags, int32_t handle) = 0;
    /** A transport's receive status, or 6010 when the lobby server has gone silent. */
    virtual void mOnConnectionStatus(int32_t code) = 0;

protected:
    ~tNetCallback() = default;
};

/** The network object. Delivery: 0 unreliable, 1 reliable, 2 sequenced (reliable and in
 *  order per player). Kinds of user message: 0 game data, 1 lobby text to its host, 2 text,
 *  3 to the session's host, 4 to players anywhere. */
class tNet {
public:
    virtual ~tNet();

    /** Receives and dispatches what arrived, sends what is due, keeps peers alive and times
     *  them out, for at least one pass and until ms have passed: 0, or 28 when a packet
     *  came in; 9 no transport; 16 not initialised; 0 at once from inside a pass. */
    virtual int32_t mService(uint32_t ms) = 0;
    /** Starts (1) or stops (0) the thread that services the library every 50 ms: 0, 7000
     *  already running, 7001 not running, 7002 the thread did not start. */
    virtual int32_t mSetServiceThread(int32_t on) = 0;
    /** The oldest received user message: 0 (length 0 when none), or 1025 when it is longer
     *  than the buffer (it stays queued). */
    virtual int32_t mReceive(int32_t* kind, int32_t* session, int32_t* to, int32_t* from,
                             uint8_t* buffer, int32_t bufferSize, int32_t* length) = 0;
    /** Sends a user message to player `to` of the session (0 every member, -1 every member
     *  but `from`): 0 or a status code. */
    virtual int32_t mSend(int32_t kind, int32_t delivery, int32_t session, int32_t to, int32_t from,
                          const uint8_t* data, int32_t length) = 0;
    virtual int32_t mSetCallback(tNetCallback* callback) = 0;
    virtual int32_t mSetAppInfo(const iString& name, int32_t version) = 0;
    /** The local player's name and password; the password stays in memory only. */
    virtual int32_t mSetPlayerInfo(const iString& name, const iString& password) = 0;
    virtual int32_t mRegisterName(const iString& name, int32_t value) = 0;
    /** 0 for mode 0 (no lobby server); 22 for any other mode. */
    virtual int32_t mSetMode(int32_t mode) = 0;
    /** Ends everything: entities, queues, channels, transports and the stream pool. 0. */
    virtual int32_t mShutdown() = 0;
    /** Makes the stream pool, the local player and the transports: 0, or 3. */
    virtual int32_t mInitialize() = 0;

    /** The transports' names in registry order. 0. */
    virtual int32_t mEnumerateTransports(std::vector<iString>& names) = 0;
    /** Opens the transport of exactly that name: 0, 8, 16 (no application name), 11, or the
     *  transport's own open failure. */
    virtual int32_t mEnableTransport(const iString& name) = 0;
    /** Closes the enabled transport: its close result, or 9. */
    virtual int32_t mDisableTransport() = 0;
};

/** The game's network object (made before the program's main function, gone at exit). */
extern tNet* theNet;
