// Least forms of game-session state that the map view reads before its owners are built:
// plain flags and the placement slot, zero (off, none) until the code that sets them exists.
// The flags are weak, so that the owner's definition replaces them without a clash.
#include "core/smartobject.h"
#include "world/neighbours.h"

[[gnu::weak]] uint8_t gRevealAll = 0;         // the see-all code word will set it
[[gnu::weak]] uint8_t gReducedGraphics = 0;   // the start-up memory check and the settings dialog will set it
SmartPointer gPlacementUnit;  // the game input will hold the unit being placed here (not weak: it is constructed)
