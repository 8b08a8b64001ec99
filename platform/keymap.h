/** @file keymap.h The system's key numbers turned into DirectInput key numbers.
 *  Platform layer only. */
#pragma once
#include <cstdint>

/** The DirectInput key number of an SDL scan code, or 0 when the key has none. */
uint8_t sysKeyFromScancode(int scancode);
