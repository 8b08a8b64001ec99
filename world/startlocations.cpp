// The teams' start records, written by the game start and read by the world's set-up.
#include "world/neighbours.h"

StartLocation gStartLocations[kStartLocationCount];
