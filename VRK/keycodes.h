/** @file keycodes.h The codes inputPoll returns for keys, which every dialog, menu and the
 *  game screen compare against: a typed character is its own code (Enter 13, Esc 27,
 *  Backspace 8, Space 32, a control letter its place in the alphabet), a key without a
 *  character is 256 plus its scan code, and the Ctrl and Alt forms of some keys have codes
 *  of their own. The installer's build keeps its own set in Setup/keycodes.h. */
#pragma once
#include <cstdint>

// Typed characters.
constexpr int32_t kKeyCtrlA = 1, kKeyCtrlC = 3, kKeyCtrlF = 6, kKeyCtrlG = 7, kKeyCtrlH = 8;
constexpr int32_t kKeyCtrlN = 14, kKeyCtrlR = 18, kKeyCtrlS = 19, kKeyCtrlT = 20, kKeyCtrlW = 23;
constexpr int32_t kKeyCtrlX = 24;
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEsc = 27;
constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyPlus = 43, kKeyComma = 44, kKeyMinus = 45, kKeyPeriod = 46;
constexpr int32_t kKeyLess = 60, kKeyEquals = 61, kKeyGreater = 62, kKeyBracket = 91;

// Alt and a letter.
constexpr int32_t kKeyAltP = 281, kKeyAltS = 287, kKeyAltF = 289, kKeyAltL = 294, kKeyAltX = 301;
constexpr int32_t kKeyAltC = 302;

// Keys without a character: 256 plus the scan code.
constexpr int32_t kKeyF1 = 315, kKeyF5 = 319, kKeyF8 = 322, kKeyF10 = 324;
constexpr int32_t kKeyHome = 327, kKeyUp = 328, kKeyPageUp = 329, kKeyLeft = 331, kKeyRight = 333;
constexpr int32_t kKeyEnd = 335, kKeyDown = 336, kKeyPageDown = 337, kKeyInsert = 338, kKeyDelete = 339;

// Ctrl and Alt forms of keys without a character.
constexpr int32_t kKeyCtrlF5 = 354, kKeyCtrlF8 = 357;
constexpr int32_t kKeyCtrlLeft = 371, kKeyCtrlRight = 372, kKeyCtrlUp = 397, kKeyCtrlDown = 401;
constexpr int32_t kKeyCtrlPadPlus = 460, kKeyCtrlPadMinus = 461, kKeyAltPadPlus = 462, kKeyAltPadMinus = 463;
