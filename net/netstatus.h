/** @file netstatus.h The status codes that the network library's operations return and
 *  report to the game (0 is success). */
#pragma once
#include <cstdint>

constexpr int32_t kNetOk = 0;
constexpr int32_t kNetBadAddressKind = 2;    ///< an address kind the transport cannot send to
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
