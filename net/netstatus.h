/** @file netstatus.h The status codes that the network library's operations return and
 *  report to the game (0 is success). */
#pragma once
#include <cstdint>

constexpr int32_t kNetOk = 0;
constexpr int32_t kNetBadAddressKind = 2;    ///< also: no such session to enter, no player to forget
constexpr int32_t kNetNoObject = 3;          ///< an object (or a message stream) could not be had    ///< an address kind the transport cannot send to
constexpr int32_t kNetNoSocketLibrary = 4;   ///< the socket library could not start (not on POSIX)
constexpr int32_t kNetWrongVersion = 5;      ///< the socket library's version (not on POSIX)
constexpr int32_t kNetNoWorker = 7;          ///< the worker thread did not start
constexpr int32_t kNetAlreadyOpen = 8;
constexpr int32_t kNetNotOpen = 9;
constexpr int32_t kNetUnknownTransport = 11;
constexpr int32_t kNetNotInitialised = 16;
constexpr int32_t kNetAddressTooLong = 17;   ///< an address text of 80 characters or more
constexpr int32_t kNetBadArgument = 22;
constexpr int32_t kNetHostNotResolved = 23;
constexpr int32_t kNetUnsupported = 24;
constexpr int32_t kNetSocketFailed = 1020;
constexpr int32_t kNetBindFailed = 1021;
constexpr int32_t kNetOptionFailed = 1023;
constexpr int32_t kNetBufferTooSmall = 1025;
constexpr int32_t kNetReceived = 28;         ///< a service pass received at least one packet
constexpr int32_t kNetNoSession = 1131;
constexpr int32_t kNetNoSuchPlayer = 2110;   ///< or not in the session, or its channel is not open
constexpr int32_t kNetUnknownKind = 2111;
constexpr int32_t kNetTooFewStreams = 3000;
constexpr int32_t kNetBusy = 3001;           ///< a channel is opening or its window is full
constexpr int32_t kNetNotAccepted = 3002;    ///< a channel was not accepted within 5000 ms

// Events reported through the game's callback.
constexpr int32_t kNetPlayerJoined = 5000;
constexpr int32_t kNetPlayerLeft = 5001;
constexpr int32_t kNetPlayerKicked = 5002;
constexpr int32_t kNetPlayerSilent = 5003;
constexpr int32_t kNetSessionCreated = 5100;
constexpr int32_t kNetSessionEnded = 5101;
constexpr int32_t kNetSessionChanged = 5102;
constexpr int32_t kNetHostChanged = 5103;
constexpr int32_t kNetServerSilent = 6010;

// The service thread.
constexpr int32_t kNetThreadRunning = 7000;
constexpr int32_t kNetThreadNotRunning = 7001;
constexpr int32_t kNetThreadFailed = 7002;
