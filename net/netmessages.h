/** @file netmessages.h The type byte that opens every library message: one name per row of
 *  the library's message catalogue. The dispatcher (net/netdispatch.cpp) calls a handler per
 *  type and every sender writes its message's type by these names; the numbers are the wire
 *  format's. Types without a row (0, 4 to 15, 18, 19, 29 to 31, 36 to 63, 73 to 79, 82 and
 *  up) are dropped by the dispatcher. */
#pragma once
#include <cstdint>

enum NetMessageType : uint8_t {
    kNetServerRecord = 1,           ///< a lobby server's name, id and address
    kNetGoodbye = 2,                ///< a player of no session leaves the server
    kNetGoodbyeAck = 3,             ///< answers a goodbye
    kNetChannelOpen = 16,           ///< asks a peer for a sequenced channel
    kNetChannelAccept = 17,         ///< answers a channel open
    kNetUserKind0 = 20,             ///< user data of kind 0
    kNetReliable = 21,              ///< a message wrapped for reliable delivery
    kNetReliableAck = 22,           ///< acknowledges a reliable wrapper
    kNetSequenced = 23,             ///< a message on a sequenced channel
    kNetSequencedAck = 24,          ///< acknowledges sequenced data
    kNetUserKind1 = 25,             ///< user data of kinds 1 to 4
    kNetUserKind2 = 26,
    kNetUserKind3 = 27,
    kNetUserKind4 = 28,
    kNetKeepAlive = 32,             ///< a session member's keep-alive
    kNetKeepAliveAnswer = 33,       ///< answers a keep-alive
    kNetServerGreeting = 34,        ///< greets the server player
    kNetServerGreetingAnswer = 35,  ///< answers a greeting
    kNetSessionQuery = 64,          ///< asks for the lobbies or sessions served
    kNetSessionDescription = 65,    ///< describes one session
    kNetCreateRequest = 66,         ///< asks to serve a new lobby or session
    kNetJoinRequest = 67,           ///< asks to join a lobby or session
    kNetJoinReply = 68,             ///< answers a create or join request
    kNetLeaveNotice = 69,           ///< a member leaves a session
    kNetLeaveReply = 70,            ///< answers a leave notice
    kNetHostRequest = 71,           ///< hands the host role to a member
    kNetSessionNotice = 72,         ///< the session ended or its host changed
    kNetPlayerListRequest = 80,     ///< asks for a session's members
    kNetPlayerRecord = 81,          ///< one member of a session, or the end of the list
};
