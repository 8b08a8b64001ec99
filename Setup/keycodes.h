/** @file keycodes.h The library's input codes that the installer's panels and widgets read
 *  (typed characters are their own codes; the named keys below are 256 + their scan code or
 *  the library's Alt codes). */
#pragma once
#include <cstdint>

constexpr int32_t kCodeBackspace = 8;
constexpr int32_t kCodeTab = 9;
constexpr int32_t kCodeEnter = 13;
constexpr int32_t kCodeEsc = 27;
constexpr int32_t kCodeSpace = 32;
constexpr int32_t kCodeAltX = 301;
constexpr int32_t kCodeF5 = 319;
constexpr int32_t kCodeHome = 327;
constexpr int32_t kCodeUp = 328;
constexpr int32_t kCodePageUp = 329;
constexpr int32_t kCodeLeft = 331;
constexpr int32_t kCodeRight = 333;
constexpr int32_t kCodeEnd = 335;
constexpr int32_t kCodeDown = 336;
constexpr int32_t kCodePageDown = 337;
constexpr int32_t kCodeDelete = 339;
constexpr int32_t kCodeAltF4 = 363;
/** No input, and mouse activity only. */
constexpr int32_t kCodeNone = -1;
constexpr int32_t kCodeMouseOnly = -2;
/** Scan codes of the two Shift keys. */
constexpr int kScanLeftShift = 0x2A, kScanRightShift = 0x36;
