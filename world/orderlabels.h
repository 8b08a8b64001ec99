/** @file orderlabels.h The names a player reads for the 27 unit orders: the unit status
 *  panel's status line and the out-of-sync report show them. Constant data; any thread. */
#pragma once
#include <cstdint>

constexpr int kOrderLabelCount = 27;
/** By order number (0 to 26). */
extern const char* const gOrderNames[kOrderLabelCount];
/** The name of an order; "" for a number outside the table. */
const char* OrderLabel(int32_t orders);
