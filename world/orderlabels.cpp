// The names a player reads for the 27 unit orders.
#include "world/orderlabels.h"

// Turns an order number into its display text by position in a constant table, so the entries must
// stay in the order of orders.h.
const char* const gOrderNames[kOrderLabelCount] = {
    "Awaiting",       "Transforming", "Moving",       "Firing",          "Building",     "Activate Order",
    "Power On",       "Power Off",    "Exploding",    "Unloading",       "Clearing",     "Landing",
    "Taking Off",     "Loading",      "Repairing",    "Reloading",       "Transferring", "Awaiting",
    "Awaiting",       "Awaiting",     "Awaiting",     "Awaiting",        "Moving",       "Repairing",
    "Transferring",   "Attacking",    "Materials Needed",
};

const char* OrderLabel(int32_t orders) {
    // Negative numbers and 27, kOrderCount, both yield the empty string.
    return orders >= 0 && orders < kOrderLabelCount ? gOrderNames[orders] : "";
}
